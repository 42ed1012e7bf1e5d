// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundingFileWriter.h"

#include <QSaveFile>

#include <cmath>

// Rebuilds a read sounding file's text with one predicted dbdt value per gate, then saves it.
// text() first checks that the predictions match the soundings and gates and are all finite. It
// then replays file.lines in order and rewrites only lines tied to a gate. write() treats an empty
// result as rejection and saves the text through QSaveFile.
QString SoundingFileWriter::number(double value)
{
    return QString::number(value, 'g', 10);
}

QByteArray SoundingFileWriter::text(const SoundingFile &file, const QVector<QVector<double>> &dbdt)
{
    // Every check returns an empty array, which write() reads as the failure signal.
    if (dbdt.size() != file.soundings.size())
        return {};
    for (int s = 0; s < dbdt.size(); ++s) {
        if (dbdt.at(s).size() != file.soundings.at(s).gateCount())
            return {};
        for (double v : dbdt.at(s)) {
            if (!std::isfinite(v))
                return {};
        }
    }
    // The value is -1 when the file had no dbdt column; then every data line gets its value
    // appended and the header gets ",dbdt", so the new column is last.
    const int column = file.column(QStringLiteral("dbdt"));
    QByteArray out;
    for (int i = 0; i < file.lines.size(); ++i) {
        const SoundingFile::Line &line = file.lines.at(i);
        QString text = line.text;
        // Lines with a negative sounding keep their text; the others name the sounding and gate
        // whose value replaces their dbdt field.
        if (line.sounding >= 0) {
            const QString value = number(dbdt.at(line.sounding).at(line.gate));
            // Rejoining the fields as read keeps every other field's quotes and blanks.
            QStringList fields = line.fields;
            if (column >= 0)
                fields[column] = value;
            else
                fields.append(value);
            text = fields.join(QLatin1Char(','));
        } else if (i == file.headerLine && column < 0) {
            text += QStringLiteral(",dbdt");
        }
        out += text.toUtf8() + '\n';
    }
    return out;
}

bool SoundingFileWriter::write(const QString &fileName, const SoundingFile &file,
                               const QVector<QVector<double>> &dbdt, QString *error)
{
    const QByteArray bytes = text(file, dbdt);
    // Nothing is opened on rejected data, so an existing file is left as it was.
    if (bytes.isEmpty()) {
        *error = QStringLiteral("no finite prediction for every gate; nothing written");
        return false;
    }
    QSaveFile out(fileName);
    // QSaveFile replaces fileName only on commit(), so a failed or short write leaves the old
    // file.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(fileName, out.errorString());
        return false;
    }
    return true;
}
