// SPDX-License-Identifier: GPL-3.0-or-later
// orova-screenshots [DIR]: pictures of the point view, the line view and the
// contour map of a generated survey, written into DIR (default "docs").
#include "ScreenshotSession.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // The pictures are made without a display unless one is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The offscreen platform's 12 pt default is larger than a desktop's;
    // the pictures use a usual desktop size with a font that covers Chinese.
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
    QTextStream err(stderr);

    const QStringList args = QApplication::arguments().mid(1);
    if (args.size() > 1 || (!args.isEmpty() && args.first().startsWith(QLatin1Char('-')))) {
        err << "usage: orova-screenshots [DIR]\n"
               "Writes point-view.png, line-view.png and contour-map.png of a generated survey into DIR "
               "(default: docs).\n";
        return 2;
    }
    // Absolute before the session moves into its own working directory.
    const QString dir = QDir(args.isEmpty() ? QStringLiteral("docs") : args.first()).absolutePath();

    ScreenshotSession session;
    ScreenshotSession::Pictures pictures;
    if (!session.render(&pictures) || !session.save(pictures, dir)) {
        err << "orova-screenshots: " << session.errorString() << "\n";
        return 1;
    }
    QTextStream(stdout) << "written to " << QDir::toNativeSeparators(dir) << "\n";
    return 0;
}
