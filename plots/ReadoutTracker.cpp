// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReadoutTracker.h"

#include "ValueReadout.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

// The tracker becomes a child of the read-out widget, so it is destroyed with it. The filter later
// matches events against m_widget, so it only works when both readoutWidget() calls return this
// same widget.
ReadoutTracker::ReadoutTracker(ValueReadout *readout)
    : QObject(readout->readoutWidget())
    , m_readout(readout)
    , m_widget(readout->readoutWidget())
{
    setObjectName(QStringLiteral("ReadoutTracker"));
    // Without mouse tracking, MouseMove would arrive only while a button is held.
    m_widget->setMouseTracking(true);
    m_widget->installEventFilter(this);
}

bool ReadoutTracker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget) {
        switch (event->type()) {
        case QEvent::MouseMove:
            report(m_readout->readoutAt(static_cast<QMouseEvent *>(event)->pos()));
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            report(QString());
            break;
        default:
            break;
        }
    }
    // The base filter returns false, so the widget still receives every event the tracker looks
    // at.
    return QObject::eventFilter(watched, event);
}

void ReadoutTracker::report(const QString &text)
{
    // A run of moves giving the same text, or a Hide after a Leave, emits only once.
    if (text == m_lastText)
        return;
    m_lastText = text;
    emit readoutChanged(text);
}
