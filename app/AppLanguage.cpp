// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>

// The catalogue is compiled into the static application library; the linker
// drops its resource object unless it is referenced.
static void initTranslationResources()
{
    // Runs when called, not at load time: it registers the "translations" resource, and the
    // ":/i18n/..." paths resolve only after that.
    Q_INIT_RESOURCE(translations);
}

namespace {
// The English catalogue's translator. It is null when none is installed. The application is its
// parent, but uninstall() deletes it and resets the pointer.
QTranslator *g_translator = nullptr;
// Qt's own texts (the standard buttons, the file dialog) in Chinese.
QTranslator *g_qtTranslator = nullptr;
}

QString AppLanguage::settingsKey()
{
    // The key under the "Interface" group of whatever QSettings the caller passes.
    return QStringLiteral("Interface/language");
}

// The match is exact and case-sensitive. "zh" and "en" pick a language; "system", "ZH", an empty
// value or an absent key all give FollowSystem.
AppLanguage::Choice AppLanguage::storedChoice(const QSettings &settings)
{
    const QString value = settings.value(settingsKey()).toString();
    if (value == QLatin1String("zh"))
        return Chinese;
    if (value == QLatin1String("en"))
        return English;
    return FollowSystem;
}

void AppLanguage::storeChoice(QSettings &settings, Choice choice)
{
    switch (choice) {
    case Chinese:
        settings.setValue(settingsKey(), QStringLiteral("zh"));
        break;
    case English:
        settings.setValue(settingsKey(), QStringLiteral("en"));
        break;
    case FollowSystem:
        // FollowSystem is written as "system" rather than removing the key; storedChoice() maps it
        // back to FollowSystem.
        settings.setValue(settingsKey(), QStringLiteral("system"));
        break;
    }
    // Writes the choice to storage now. It only takes effect at the next start, so it must already
    // be on disk then.
    settings.sync();
}

QLocale::Language AppLanguage::resolve(Choice choice, const QLocale &system)
{
    switch (choice) {
    case Chinese:
        return QLocale::Chinese;
    case English:
        return QLocale::English;
    case FollowSystem:
        break;
    }
    // Only the language is compared: a zh_TW or zh_CN locale gives Chinese, while fr_FR or en_US
    // give English.
    return system.language() == QLocale::Chinese ? QLocale::Chinese : QLocale::English;
}

void AppLanguage::initResources()
{
    initTranslationResources();
}

QString AppLanguage::englishCatalogue()
{
    return QStringLiteral(":/i18n/orova_en.qm");
}

bool AppLanguage::install(QCoreApplication *app, QLocale::Language language)
{
    // Removing the previous translators first lets install() be called again, for example to
    // switch language, without stacking catalogues.
    uninstall(app);
    if (language == QLocale::Chinese) {
        // Qt's catalogue comes from Debian's Qt translations; without it
        // Qt's few texts stay English and the program's own are unaffected.
        auto *qt = new QTranslator(app);
        if (qt->load(QStringLiteral("qt_zh_CN"), QLibraryInfo::location(QLibraryInfo::TranslationsPath))
            && app->installTranslator(qt))
            g_qtTranslator = qt;
        else
            delete qt;
        // True even when Qt's catalogue failed to load or install, because the program's own texts
        // are already Chinese.
        return true;
    }
    // Registers the resource before the ":/" path below is loaded.
    initTranslationResources();
    auto *translator = new QTranslator(app);
    if (!translator->load(englishCatalogue()) || !app->installTranslator(translator)) {
        delete translator;
        // The translator is deleted and nothing is kept, so the interface stays in the Chinese
        // source texts.
        return false;
    }
    g_translator = translator;
    return true;
}

void AppLanguage::uninstall(QCoreApplication *app)
{
    // Walks both globals through their addresses, so each one can be reset to null in place. Slots
    // that are already null are skipped, so a call with nothing installed does nothing.
    for (QTranslator **translator : {&g_translator, &g_qtTranslator}) {
        if (!*translator)
            continue;
        app->removeTranslator(*translator);
        delete *translator;
        *translator = nullptr;
    }
}
