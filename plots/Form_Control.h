// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QUndoStack;
class StationState;

namespace Ui {
class Form_Control;
}

// One-row panel under the decay charts of the point view: draws the shown
// station's USE and name from its StationState (the document's, once set)
// and sends the user's switches and renames to it, as undoable commands when
// a stack is set; switches the decay chart's line-move mode. It touches no
// data itself.
class Form_Control : public QWidget
{
    Q_OBJECT

public:
    explicit Form_Control(QWidget *parent = nullptr);
    ~Form_Control() override;

    // State read by the point view when it saves the point.
    bool pointUsed() const;
    double stationName() const;
    bool lineMove() const { return m_lineMove; }
    bool renameEnabled() const { return m_renameEnabled; }

    // Where the user's USE switches and renames go as undoable commands;
    // without a stack they are plain edits.
    void setUndoStack(QUndoStack *stack) { m_undoStack = stack; }
    // The station state to draw and edit; until it is set the panel keeps
    // one of its own.
    void setStationState(StationState *state);
    StationState *stationState() const { return m_state; }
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
    void followState();

    Ui::Form_Control *ui;
    StationState *m_state;
    // The user's own rename: the line edit keeps the text as typed.
    bool m_renaming = false;
    bool m_lineMove = false;
    bool m_renameEnabled = false;
    QUndoStack *m_undoStack = nullptr;
};
