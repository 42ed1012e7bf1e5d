// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppLanguage.h"
#include "MainWindow.h"

#include <QApplication>
#include <QLocale>
#include <QSettings>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orova"));
    {
        // The language chosen in the 语言 / Language menu, else the system's.
        const QSettings history(QStringLiteral("history.ini"), QSettings::IniFormat);
        AppLanguage::install(&app, AppLanguage::resolve(AppLanguage::storedChoice(history), QLocale::system()));
    }
    int result;
    {
        MainWindow window;
        window.show();
        result = app.exec();
    }
    return result;
}
