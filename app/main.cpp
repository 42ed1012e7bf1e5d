// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppLanguage.h"
#include "HeapTuning.h"
#include "MainWindow.h"

#include <QApplication>
#include <QLocale>
#include <QSettings>

#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

// Start-up measurement (orova-bench): with OROVA_FIRST_PAINT_EXIT set, the
// program prints the monotonic clock at the first paint of its window and
// exits.
class FirstPaintExit : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("first-paint-ns %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char *argv[])
{
    HeapTuning::keepFreedMemoryForReuse();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orova"));
    {
        // The language chosen in the 语言 / Language menu, else the system's.
        const QSettings history(QStringLiteral("history.ini"), QSettings::IniFormat);
        AppLanguage::install(&app, AppLanguage::resolve(AppLanguage::storedChoice(history), QLocale::system()));
    }
    int result;
    {
        // The hidden views and dialogs are built after the window's first
        // paint: the user sees the window sooner.
        MainWindow window(nullptr, MainWindow::HiddenParts::BuildAfterFirstPaint);
        FirstPaintExit probe;
        if (qEnvironmentVariableIsSet("OROVA_FIRST_PAINT_EXIT"))
            app.installEventFilter(&probe);
        window.show();
        result = app.exec();
    }
    return result;
}
