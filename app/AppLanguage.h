// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;
class QSettings;

// The language of the user interface. The source texts are Chinese; any other
// language is English from the compiled catalogue embedded in the program.
// The user's choice is kept in the settings file ("history.ini") and takes
// effect when the program starts.
class AppLanguage
{
public:
    enum Choice { FollowSystem, Chinese, English };

    // Settings key of the choice: "system", "zh" or "en"; anything else
    // (absent, misspelt, from another program) follows the system.
    static QString settingsKey();
    static Choice storedChoice(const QSettings &settings);
    static void storeChoice(QSettings &settings, Choice choice);

    // The language the interface speaks for a choice: Chinese for a Chinese
    // system locale (any script or country), English for every other one.
    static QLocale::Language resolve(Choice choice, const QLocale &system);

    // Installs the translator for language on the application and returns
    // whether the interface now speaks that language. English comes from the
    // catalogue linked into the program; Chinese is the source language, and
    // only Qt's own texts (standard buttons, file dialogs) need Qt's catalogue.
    static bool install(QCoreApplication *app, QLocale::Language language);
    // Removes a translator installed by install(), e.g. between tests.
    static void uninstall(QCoreApplication *app);

    // Resource path of the English catalogue (initResources() makes it
    // available to a loader other than install()).
    static QString englishCatalogue();
    static void initResources();
};
