// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of the main window that its first paint does not show (the point
// and line views, the recordings panel, the settings dialogs, the read-outs
// and the wiring of all of them), built after the visible window.
#include "MainWindow.h"

#include "WindowLayout.h"

#include <QApplication>
#include <QEvent>
#include <QSettings>
#include <QTimer>
#include <QWidget>

namespace {

// Watches the program's events until the hidden parts exist: the window's
// first paint queues their construction, and input that arrives before it
// has run (a click, a key, a shortcut, a close) builds them first, so that
// no action of the user finds them missing.
class HiddenPartsTrigger : public QObject
{
public:
    explicit HiddenPartsTrigger(MainWindow *window)
        : QObject(window)
        , m_window(window)
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Paint:
            if (!m_queued && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == m_window) {
                m_queued = true;
                QTimer::singleShot(0, m_window, [window = m_window] { window->buildHiddenParts(); });
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::Drop:
        case QEvent::Close:
            m_window->buildHiddenParts();
            break;
        default:
            break;
        }
        return false;
    }

private:
    MainWindow *m_window;
    bool m_queued = false;
};

} // namespace

void MainWindow::buildHiddenPartsAfterFirstPaint()
{
    m_hiddenPartsTrigger = new HiddenPartsTrigger(this);
}

void MainWindow::buildHiddenParts()
{
    if (m_hiddenPartsBuilt)
        return;
    m_hiddenPartsBuilt = true;
    if (m_hiddenPartsTrigger) {
        // Called from inside its event filter: it goes once that returns.
        qApp->removeEventFilter(m_hiddenPartsTrigger);
        m_hiddenPartsTrigger->deleteLater();
        m_hiddenPartsTrigger = nullptr;
    }
    // The order of the connections below is the order in which the
    // coordinator's signals reach their receivers.
    createHiddenViews();
    connectViews();
    connectPhysicalInversion();
    createRecordingsPanel();
    createReadouts();
    // Their splitters did not exist when the remembered layout was applied.
    WindowLayout::restoreSplitters(*this, *m_historySettings);
}
