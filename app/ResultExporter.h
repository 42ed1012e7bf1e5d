// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DataType_ResultData.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QVector>

// Writes the results of the last inverted line as comma-separated text: the
// per-station inversion (*1d.dat), the gridded inversion (*2d.dat) or the raw
// channel profile (*raw.dat). The file name alone picks the format. GUI-free,
// so the main window's export action and the batch tool share it.
class ResultExporter
{
    Q_DECLARE_TR_FUNCTIONS(ResultExporter)

public:
    // What a line double-click delivers for export.
    struct ExportData
    {
        QList<DataType_ResultData> lineInvDataList;   // one record per station
        QList<DataType_ResultData> lineInv2dDataList; // one record per grid column
        QVector<QVector<double> > recvDataMatrix;     // [channel][station], absolute values
        QVector<double> recvTimeArray;                // channel times in microseconds
        QVector<double> pointNameList;                // station numbers, one per matrix column
    };

    enum Format {
        NoFormat, // the name ends in nothing we write: the file is left empty
        OneDimensional,
        TwoDimensional,
        RawSection
    };

    enum Status {
        Written,      // message holds the success text
        NotWritten,   // unknown ending: the file was truncated, nothing written, no message
        CannotOpen,   // message holds "导出文件不能打开"
        WriteFailed   // the data did not reach the file completely
    };

    struct Outcome
    {
        Status status = NotWritten;
        QString message;
    };

    // Format chosen by the complete suffix of the file name (everything after
    // the first dot), case-sensitively: contains "1d.dat", else contains
    // "2d.dat", else equals "raw.dat".
    static Format formatFor(const QString &fileName);

    // Opens the file (truncating it) and writes the format its name selects.
    static Outcome write(const QString &fileName, const ExportData &data);

    // The dialog title the window uses for the cannot-open message.
    static QString title();
};
