// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up floor of the workstation's first window: a program linking
// only Qt Widgets that shows a window with a label and, at its first paint,
// prints the monotonic clock (nanoseconds) and exits. The workstation does
// the same with OROVA_FIRST_PAINT_EXIT set.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

class FirstPaint : public QObject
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
    QApplication app(argc, argv);
    QMainWindow window;
    auto *label = new QLabel(QStringLiteral("OROVA"), &window);
    window.setCentralWidget(label);
    window.resize(800, 600);
    FirstPaint probe;
    app.installEventFilter(&probe);
    window.show();
    return app.exec();
}
