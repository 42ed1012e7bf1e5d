// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalTranslator.h"

#include "AppLanguage.h"

TerminalTranslator::TerminalTranslator(QObject *parent)
    : QTranslator(parent)
{
}

// The application's resources are registered before the English catalogue is looked up in them;
// false means that catalogue did not load.
bool TerminalTranslator::load()
{
    AppLanguage::initResources();
    return m_english.load(AppLanguage::englishCatalogue());
}

QString TerminalTranslator::translate(const char *context, const char *sourceText, const char *disambiguation,
                                      int n) const
{
    // An empty string counts as untranslated, so messages of unlisted contexts fall through to the
    // next installed translator or their source text.
    if (!contexts().contains(QLatin1String(context)))
        return QString();
    return m_english.translate(context, sourceText, disambiguation, n);
}

const QStringList &TerminalTranslator::contexts()
{
    // Built once on the first call and shared by every translate() call.
    static const QStringList names = {
        QStringLiteral("CoordinateSystem"),     QStringLiteral("CoordinateTerrain"),
        QStringLiteral("GdalLibrary"),          QStringLiteral("GeoPackageExport"),
        QStringLiteral("GeoTiffExport"),
        QStringLiteral("GisExport"),            QStringLiteral("MapSlice"),
        QStringLiteral("MapStations"),          QStringLiteral("StationCoordinateCsv"),
        QStringLiteral("StationCoordinateStore"), QStringLiteral("SurveyMap"),
        QStringLiteral("SurveyStations"),       QStringLiteral("VtkColumnsExport")};
    return names;
}
