// SPDX-License-Identifier: GPL-3.0-or-later
// The English catalogue: complete for the texts of the program's sources,
// compiled into the program, and spoken by the main window when installed.
#include "AppLanguage.h"
#include "Dialog_Contours.h"
#include "Dialog_GisExport.h"
#include "Dialog_GridSetting.h"
#include "Dialog_InvParameters.h"
#include "Dialog_TimeWindow.h"
#include "MainWindow.h"
#include "ResultExporter.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeView>
#include <QXmlStreamReader>

#include <memory>
#include <QtTest>

#ifndef OROVA_LUPDATE
#error "OROVA_LUPDATE must name the lupdate program"
#endif
#ifndef OROVA_SOURCE_DIR
#error "OROVA_SOURCE_DIR must name the source tree"
#endif

namespace {
// Returns true when any UTF-16 unit lies in 0x4E00–0x9FFF, the CJK Unified Ideographs block.
// Punctuation, Latin text and surrogate halves do not count. It is used to catch a Chinese source
// that was copied unchanged into its translation.
bool hasChinese(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff)
            return true;
    }
    return false;
}
} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void everyTextHasAnEnglishTranslation();
    void languageFollowsTheSystem_data();
    void languageFollowsTheSystem();
    void choiceIsRemembered_data();
    void choiceIsRemembered();
    void mainWindowSpeaksEnglish();
    void rawHeaderInEnglish();
    void dialogTitlesInEnglish_data();
    void dialogTitlesInEnglish();
    void standardButtonsInChinese();
};

// Runs after each test function and removes whatever translators a test installed, so one test's
// language cannot leak into the next.
void TestTranslations::cleanup()
{
    AppLanguage::uninstall(QCoreApplication::instance());
}

// lupdate reads the program's sources into a copy of the catalogue: a text
// that is new there, or whose translation is unfinished or empty, has no
// English yet.
void TestTranslations::everyTextHasAnEnglishTranslation()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir source(QStringLiteral(OROVA_SOURCE_DIR));
    const QString catalogue = dir.filePath(QStringLiteral("orova_en.ts"));
    // lupdate rewrites the copy in the temporary directory, never the catalogue in the source
    // tree.
    QVERIFY(QFile::copy(source.filePath(QStringLiteral("translations/orova_en.ts")), catalogue));
    // QFile::copy keeps the source's permissions. A read-only catalogue would give a read-only
    // copy that lupdate could not rewrite, so owner write is granted.
    QFile::setPermissions(catalogue, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // No location references are written, and messages no longer found in the sources are dropped,
    // so only live texts are judged.
    QStringList arguments{QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-no-obsolete")};
    // Only folders that exist are passed, so a source tree without some of them still runs.
    for (const char *folder : {"app", "plots", "processing", "model", "document", "orm", "inversion", "tools"}) {
        if (source.exists(QLatin1String(folder)))
            arguments << source.filePath(QLatin1String(folder));
    }
    arguments << QStringLiteral("-ts") << catalogue;
    QProcess lupdate;
    lupdate.start(QStringLiteral(OROVA_LUPDATE), arguments);
    // Waits up to 120 s. On a timeout or a failed start, errorString says why.
    QVERIFY2(lupdate.waitForFinished(120000), qPrintable(lupdate.errorString()));
    // A crash or a non-zero exit fails the test and shows lupdate's stderr.
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
             lupdate.readAllStandardError().constData());

    QFile file(catalogue);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString context, sourceText, translation, type;
    int messages = 0;
    QStringList untranslated;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // A context's <name> comes before its messages, so context holds the current context
            // name while its messages are read.
            if (xml.name() == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (xml.name() == QLatin1String("source")) {
                sourceText = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                // The type attribute must be read before readElementText, which moves the reader
                // past the start element that carries it.
                type = xml.attributes().value(QLatin1String("type")).toString();
                // IncludeChildElements accepts translations that have child elements, such as
                // plural forms, instead of raising a read error.
                translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            ++messages;
            // A text counts as missing when it is marked unfinished, when the translation is
            // blank, or when a Chinese source was copied unchanged.
            const bool missing = type == QLatin1String("unfinished") || translation.trimmed().isEmpty()
                || (hasChinese(sourceText) && translation == sourceText);
            if (missing && type != QLatin1String("vanished") && type != QLatin1String("obsolete"))
                untranslated << QStringLiteral("  [%1] %2").arg(context, sourceText);
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // Requiring more than 100 messages stops an empty or wrong file from passing with no failures.
    QVERIFY(messages > 100);
    QVERIFY2(untranslated.isEmpty(),
             qPrintable(QStringLiteral("%1 text(s) without a finished English translation; run "
                                       "scripts/update-translations.sh and translate them in "
                                       "translations/orova_en.ts:\n%2")
                            .arg(untranslated.size())
                            .arg(untranslated.join(QLatin1Char('\n')))));
}

void TestTranslations::languageFollowsTheSystem_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("language");

    // Only Chinese locales resolve to Chinese. Every other locale, the C locale included, falls
    // back to English.
    QTest::newRow("zh_CN") << "zh_CN" << int(QLocale::Chinese);
    QTest::newRow("zh_TW") << "zh_TW" << int(QLocale::Chinese);
    QTest::newRow("en_US") << "en_US" << int(QLocale::English);
    QTest::newRow("de_DE") << "de_DE" << int(QLocale::English);
    QTest::newRow("ru_RU") << "ru_RU" << int(QLocale::English);
    QTest::newRow("C") << "C" << int(QLocale::English);
}

void TestTranslations::languageFollowsTheSystem()
{
    QFETCH(QString, locale);
    QFETCH(int, language);
    // resolve's QLocale::Language result is compared as an int because the data column is an int.
    QCOMPARE(int(AppLanguage::resolve(AppLanguage::FollowSystem, QLocale(locale))), language);
    // A choice in the menu wins over the system.
    QCOMPARE(AppLanguage::resolve(AppLanguage::Chinese, QLocale(locale)), QLocale::Chinese);
    QCOMPARE(AppLanguage::resolve(AppLanguage::English, QLocale(locale)), QLocale::English);
}

void TestTranslations::choiceIsRemembered_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("choice");

    // Only "zh" and "en" select a language. A missing key, "system", unknown text and a non-text
    // value all read back as FollowSystem.
    QTest::newRow("absent") << QVariant() << int(AppLanguage::FollowSystem);
    QTest::newRow("zh") << QVariant(QStringLiteral("zh")) << int(AppLanguage::Chinese);
    QTest::newRow("en") << QVariant(QStringLiteral("en")) << int(AppLanguage::English);
    QTest::newRow("system") << QVariant(QStringLiteral("system")) << int(AppLanguage::FollowSystem);
    QTest::newRow("foreign text") << QVariant(QStringLiteral("klingon")) << int(AppLanguage::FollowSystem);
    QTest::newRow("number") << QVariant(3) << int(AppLanguage::FollowSystem);
}

void TestTranslations::choiceIsRemembered()
{
    QFETCH(QVariant, stored);
    QFETCH(int, choice);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.ini"));
    {
        QSettings settings(path, QSettings::IniFormat);
        if (stored.isValid())
            settings.setValue(AppLanguage::settingsKey(), stored);
    }
    QSettings settings(path, QSettings::IniFormat);
    QCOMPARE(int(AppLanguage::storedChoice(settings)), choice);
    AppLanguage::storeChoice(settings, AppLanguage::English);
    // A fresh QSettings on the same file shows that storeChoice saves the value in a form that
    // storedChoice reads back.
    QCOMPARE(AppLanguage::storedChoice(QSettings(path, QSettings::IniFormat)), AppLanguage::English);
}

void TestTranslations::mainWindowSpeaksEnglish()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // The window is built with a temporary directory as the current directory. The previous
    // directory is restored after the window is destroyed at the end of the block.
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY(AppLanguage::install(QCoreApplication::instance(), QLocale::English));
    {
        MainWindow window;
        // "[*]" is Qt's placeholder for the modified marker in the title, so it is removed before
        // comparing.
        QCOMPARE(window.windowTitle().remove(QStringLiteral("[*]")), QStringLiteral("Tellurix OROVA-18 Data Process System"));
        QStringList menus;
        for (QAction *menu : window.menuBar()->actions())
            menus << menu->text();
        QVERIFY2(menus.startsWith(QStringLiteral("Project")), qPrintable(menus.join(QLatin1Char(','))));
        QVERIFY(menus.contains(QStringLiteral("Settings")));
        QVERIFY(menus.contains(QStringLiteral("View")));
        // The language menu is last, and its label stays bilingual even in English.
        QCOMPARE(menus.last(), QStringLiteral("Language / 语言"));
        QCOMPARE(window.findChild<QAction *>("actionOpen")->text(), QStringLiteral("Open project"));
        QCOMPARE(window.findChild<QAction *>("actionTrace_Setting")->text(), QStringLiteral("Time window settings"));
        QCOMPARE(window.findChild<QAction *>("actionDisplayContours")->text(), QStringLiteral("Show contour map"));
        QCOMPARE(window.findChild<QMenu *>("menuRecentProjects")->title(), QStringLiteral("Recent projects"));
        // The only QTreeView is the project tree; its model's header must be translated too.
        auto *tree = window.findChild<QTreeView *>();
        QVERIFY(tree);
        QCOMPARE(tree->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Project"));
    }
    QDir::setCurrent(previous);
}

// The raw profile's header speaks the interface's language; in Chinese it is
// the header as it always was.
void TestTranslations::rawHeaderInEnglish()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ResultExporter::ExportData data;
    data.pointNameList = {100.0, 120.0};
    data.recvTimeArray = {87.0};
    data.recvDataMatrix = {{1e-3, 2e-3}};
    // Writes the data to the given .raw.dat name and returns the file's first line, trimmed. It
    // returns an empty array when the write or the read-back fails.
    const auto header = [&](const QString &name) {
        const QString file = dir.filePath(name);
        if (ResultExporter::write(file, data).status != ResultExporter::Written)
            return QByteArray();
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed() : QByteArray();
    };
    QVERIFY(AppLanguage::install(QCoreApplication::instance(), QLocale::English));
    QCOMPARE(header(QStringLiteral("en.raw.dat")), QByteArray("Time(us)\\Station(m),100,120"));
    AppLanguage::uninstall(QCoreApplication::instance());
    // With no translator installed, the header is the Chinese source label, encoded as UTF-8.
    QCOMPARE(header(QStringLiteral("zh.raw.dat")), QStringLiteral("时间(us)\\点号(m),100,120").toUtf8());
}

void TestTranslations::dialogTitlesInEnglish_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("english");
    QTest::newRow("time window") << "time window" << "时窗设置" << "Time window settings";
    QTest::newRow("line parameters") << "line parameters" << "反演参数" << "Inversion parameters";
    QTest::newRow("contour map") << "contour map" << "等值线图" << "Contour map";
    QTest::newRow("grid") << "grid" << "网格设置" << "Gridding settings";
}

void TestTranslations::dialogTitlesInEnglish()
{
    QFETCH(QString, dialog);
    QFETCH(QString, chinese);
    QFETCH(QString, english);
    // Each call builds a fresh dialog, so its title comes from whatever language is installed at
    // construction time. Any name not listed falls through to Dialog_GridSetting.
    const auto title = [&dialog]() -> QString {
        std::unique_ptr<QDialog> d;
        if (dialog == QLatin1String("time window"))
            d = std::make_unique<Dialog_TimeWindow>();
        else if (dialog == QLatin1String("line parameters"))
            d = std::make_unique<Dialog_InvParameters>();
        else if (dialog == QLatin1String("contour map"))
            d = std::make_unique<Dialog_Contours>();
        else
            d = std::make_unique<Dialog_GridSetting>();
        return d->windowTitle();
    };
    QVERIFY(AppLanguage::install(QCoreApplication::instance(), QLocale::English));
    QCOMPARE(title(), english);
    AppLanguage::uninstall(QCoreApplication::instance());
    // Chinese is the source: without the catalogue the texts are as written.
    QCOMPARE(title(), chinese);
}

// Qt's own texts follow the interface's language: a Chinese dialog's OK and
// Cancel are not left in English.
void TestTranslations::standardButtonsInChinese()
{
    // Collects the text of every button in every QDialogButtonBox of a freshly built
    // Dialog_GisExport.
    const auto buttons = [] {
        Dialog_GisExport dialog;
        QStringList texts;
        for (const QDialogButtonBox *box : dialog.findChildren<QDialogButtonBox *>()) {
            for (QAbstractButton *button : box->buttons())
                texts << button->text();
        }
        return texts;
    };
    QVERIFY(AppLanguage::install(QCoreApplication::instance(), QLocale::Chinese));
    const QStringList chinese = buttons();
    // English is installed straight over Chinese with no uninstall in between, so install must
    // replace the earlier translators for the English texts to appear.
    QVERIFY(AppLanguage::install(QCoreApplication::instance(), QLocale::English));
    const QStringList english = buttons();
    AppLanguage::uninstall(QCoreApplication::instance());

    QVERIFY2(english.contains(QStringLiteral("OK")) && english.contains(QStringLiteral("Cancel")),
             qPrintable(english.join(QLatin1Char(','))));
    QVERIFY2(chinese.contains(QStringLiteral("确定")) && chinese.contains(QStringLiteral("取消")),
             qPrintable(chinese.join(QLatin1Char(','))));
}

// QTEST_MAIN creates a QApplication, which the windows and dialogs built here need.
QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
