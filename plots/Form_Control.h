// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QUndoStack;

namespace Ui {
class Form_Control;
}

// One-row panel under the decay charts of the point view: keeps the point's
// enabled state and (possibly renamed) name until the point is saved, and
// switches the decay chart's line-move mode. It touches no data itself. The
// user's USE switches and renames are pushed on the undo stack when one is set.
class Form_Control : public QWidget
{
    Q_OBJECT

public:
    explicit Form_Control(QWidget *parent = nullptr);
    ~Form_Control() override;

    // State read by the point view when it saves the point.
    bool pointUsed() const { return m_pointUsed; }
    double stationName() const { return m_stationName; }
    bool lineMove() const { return m_lineMove; }
    bool renameEnabled() const { return m_renameEnabled; }

    // Where the user's USE switches and renames go as undoable commands;
    // without a stack they are plain edits.
    void setUndoStack(QUndoStack *stack) { m_undoStack = stack; }
    // Restore a state from the edit history (no new command).
    void setPointUsed(bool used);
    void setStationName(double name);

signals:
    void isThisPointUsed(bool ispointUse);
    void LineSeriesMoveStatusChanged(bool movestatus);
    void ReNameStationStatusChanged(bool renameStatu);

public slots:
    void on_checkBox_clicked();
    void onPointUsedChanged(bool pointUse, double staName);
    void on_checkBox_LineMove_clicked();
    void on_chbox_ChangeName_clicked();
    void on_pushButton_clicked();
    void on_ReNameStatusChanged(bool stationtatus);

private:
    Ui::Form_Control *ui;
    bool m_pointUsed = false;
    bool m_lineMove = false;
    double m_stationName = 0.0;
    bool m_renameEnabled = false;
    QUndoStack *m_undoStack = nullptr;
};
