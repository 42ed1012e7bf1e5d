// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class ValueReadout;
class QWidget;

// Follows the mouse over a view's read-out widget and reports the view's
// text for each position; leaving the widget reports an empty text. It lives
// as a child of that widget, so it goes with it.
class ReadoutTracker : public QObject
{
    Q_OBJECT

public:
    explicit ReadoutTracker(ValueReadout *readout);

    QString lastText() const { return m_lastText; }

signals:
    // Empty: nothing to show (the status bar clears its message).
    void readoutChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void report(const QString &text);

    ValueReadout *m_readout;
    QWidget *m_widget;
    QString m_lastText;
};
