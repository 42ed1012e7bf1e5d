// SPDX-License-Identifier: GPL-3.0-or-later
// The GIS export's dialog: the prefix and the list of slices are read and
// checked without showing it, a refused OK warns and keeps it open, and the
// menu entry explains instead of asking when the project has no coordinates.
#include "CoordinateActions.h"
#include "Dialog_GisExport.h"
#include "ScriptedUserInteraction.h"
#include "SurveyFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using Values = QVector<double>;

// Checks the export dialog's field checks and its menu entry without showing any dialog modally.
// init() gives each test a fresh temporary folder with an "out" subfolder and a fresh dialog.
// fill() writes the three inputs by object name, and readFields() is then called directly or
// reached through accept(). readFields_data() drives one row per case: an empty expectedPrefix
// marks a refusal, and that row also gives a fragment of the reason and the object name of the
// widget blamed. Messages are caught by a ScriptedUserInteraction made inside the test, so
// counting them shows whether a warning or explanation appeared.
class TestGisExportDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readFields_data();
    void readFields();
    void refusedOkStaysOpen();
    void elevationsNeedStationElevations();
    void noCoordinatesExplained();

private:
    void fill(const QString &prefix, bool elevations, const QString &slices);

    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<Dialog_GisExport> m_dialog;
};

void TestGisExportDialog::init()
{
    // A new folder per test keeps one row's output out of the next. "out" is made so that relative
    // prefixes such as "out/s" point into a folder that exists, while "nowhere" is never made.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("out")));
    m_dialog.reset(new Dialog_GisExport);
}

void TestGisExportDialog::fill(const QString &prefix, bool elevations, const QString &slices)
{
    // An empty prefix stays an empty string instead of being joined to the folder, so the "no
    // prefix" row really sees a blank field.
    m_dialog->setPrefix(prefix.isEmpty() ? QString() : m_dir->filePath(prefix));
    // The widgets are found by object name, so renaming them in the dialog makes these tests
    // dereference a null pointer instead of failing a check.
    m_dialog->findChild<QRadioButton *>(elevations ? "elevationButton" : "depthButton")->setChecked(true);
    m_dialog->findChild<QLineEdit *>("slicesEdit")->setText(slices);
}

void TestGisExportDialog::readFields_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("elevations");
    QTest::addColumn<QString>("slices");
    QTest::addColumn<QString>("expectedPrefix"); // empty: refused
    QTest::addColumn<Values>("expectedValues");
    QTest::addColumn<QString>("problem"); // a fragment of the refusal
    QTest::addColumn<QString>("field");

    QTest::newRow("depths") << "out/survey" << false << "10,30, 60 ,100"
                            << "out/survey" << Values{10, 30, 60, 100} << QString() << QString();
    // The ".gpkg" ending is dropped from the prefix, and the full-width comma and semicolon count
    // as separators, which gives three values.
    QTest::newRow("gpkg name, Chinese commas")
        << "out/survey.gpkg" << false << "5，12.5；40"
        << "out/survey" << Values{5, 12.5, 40} << QString() << QString();
    QTest::newRow("elevations below the datum")
        << "out/s" << true << "250 100 -20.5"
        << "out/s" << Values{250, 100, -20.5} << QString() << QString();
    QTest::newRow("no prefix") << "" << false << "10"
                               << "" << Values{} << "请给出输出文件名"
                               << "prefixEdit";
    QTest::newRow("folder only") << "out/" << false << "10"
                                 << "" << Values{} << "请给出输出文件名"
                                 << "prefixEdit";
    QTest::newRow("missing folder") << "nowhere/s" << false << "10"
                                    << "" << Values{} << "输出文件夹不存在"
                                    << "prefixEdit";
    QTest::newRow("empty list") << "out/s" << false << " , "
                                << "" << Values{} << "请至少给出一个切片"
                                << "slicesEdit";
    QTest::newRow("a word") << "out/s" << false << "10,deep"
                            << "" << Values{} << "“deep”不是数值"
                            << "slicesEdit";
    // A decimal comma is not read as a decimal point: "10,5;2,5" splits into 10, 5, 2, 5, and the
    // second 5 is refused as a repeat instead of becoming 2.5.
    QTest::newRow("decimal comma") << "out/s" << false << "10,5;2,5"
                                   << "" << Values{} << "给出了两次"
                                   << "slicesEdit";
    QTest::newRow("negative depth") << "out/s" << false << "10,-5"
                                    << "" << Values{} << "深度 -5 米小于 0"
                                    << "slicesEdit";
    // Negative values pass when they are elevations, so here the refusal comes from "nan", which
    // is not accepted as a number.
    QTest::newRow("negative elevation is fine, nan is not") << "out/s" << true << "-5,nan"
                                                            << "" << Values{} << "“nan”不是数值"
                                                            << "slicesEdit";
    // Values are compared as numbers, so 10.0 repeats 10, and the message quotes the spelling of
    // the later entry.
    QTest::newRow("twice") << "out/s" << false << "10,30,10.0"
                           << "" << Values{} << "10.0 米给出了两次"
                           << "slicesEdit";
}

void TestGisExportDialog::readFields()
{
    QFETCH(QString, prefix);
    QFETCH(bool, elevations);
    QFETCH(QString, slices);
    QFETCH(QString, expectedPrefix);
    QFETCH(Values, expectedValues);
    QFETCH(QString, problem);
    QFETCH(QString, field);

    fill(prefix, elevations, slices);
    Dialog_GisExport::Request request;
    // A sentinel prefix shows that a refused read leaves the request as it was.
    request.prefix = QStringLiteral("untouched");
    QString reason;
    // On refusal, wrong receives the widget the problem concerns; the test identifies it by object
    // name.
    QWidget *wrong = nullptr;
    const bool ok = m_dialog->readFields(&request, &reason, &wrong);
    if (expectedPrefix.isEmpty()) {
        QVERIFY(!ok);
        QVERIFY2(reason.contains(problem), qPrintable(reason));
        QVERIFY(wrong);
        QCOMPARE(wrong->objectName(), field);
        QCOMPARE(request.prefix, QStringLiteral("untouched"));
        return;
    }
    QVERIFY2(ok, qPrintable(reason));
    // On success the prefix is stored as an absolute path, so the expected relative prefix is
    // resolved against the temporary folder before comparing.
    QCOMPARE(request.prefix, QFileInfo(m_dir->filePath(expectedPrefix)).absoluteFilePath());
    QCOMPARE(request.options.slices.size(), expectedValues.size());
    for (int i = 0; i < expectedValues.size(); ++i) {
        QCOMPARE(request.options.slices.at(i).valueM, expectedValues.at(i));
        // Every slice takes its reference from the radio button: elevation mode gives Elevation,
        // and depth mode gives BelowSurface.
        QCOMPARE(request.options.slices.at(i).reference,
                 elevations ? MapSlice::Elevation : MapSlice::BelowSurface);
    }
}

void TestGisExportDialog::refusedOkStaysOpen()
{
    ScriptedUserInteraction user;
    fill(QStringLiteral("out/s"), false, QStringLiteral("10,x"));
    m_dialog->show();
    // accept() is called on a shown but non-modal dialog, so a refused OK can be observed without
    // a blocking exec().
    m_dialog->accept();
    // With "x" in the list, accept() refuses: the dialog stays visible, its result stays Rejected,
    // and one warning names the bad entry.
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    QCOMPARE(user.messages.size(), 1);
    QCOMPARE(user.messages.at(0).kind, QStringLiteral("warning"));
    QVERIFY(user.messages.at(0).text.contains(QStringLiteral("“x”不是数值")));

    // After the list is corrected, the same dialog accepts, closes and holds one slice; the
    // message count stays at 1, so success adds no message.
    m_dialog->findChild<QLineEdit *>("slicesEdit")->setText(QStringLiteral("10"));
    m_dialog->accept();
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QCOMPARE(m_dialog->request().options.slices.size(), 1);
    QCOMPARE(user.messages.size(), 1);
}

void TestGisExportDialog::elevationsNeedStationElevations()
{
    auto *elevation = m_dialog->findChild<QRadioButton *>("elevationButton");
    elevation->setChecked(true);
    // Switching elevations off also unchecks the elevation button and gives it a tooltip;
    // switching them back on is only checked to re-enable it.
    m_dialog->setElevationsAvailable(false);
    QVERIFY(!elevation->isEnabled());
    QVERIFY(!elevation->isChecked());
    QVERIFY(!elevation->toolTip().isEmpty());
    m_dialog->setElevationsAvailable(true);
    QVERIFY(elevation->isEnabled());
}

// No dialog is shown (exec() would block the test): one message says why and
// what to do, and nothing is written.
void TestGisExportDialog::noCoordinatesExplained()
{
    SurveyFixture survey;
    QVERIFY(survey.isReady());
    // The fixture gets one line with one point at 100 but no coordinates, which is the state the
    // menu entry has to explain.
    survey.addPoint(survey.addLine(1), 100);
    ScriptedUserInteraction user;
    QWidget window;
    CoordinateActions actions(
        &window, [&] { return survey.kivo(); }, [] { return 0; });
    actions.setProjectOpen(true);
    // The action is already enabled once a project is open; the missing coordinates only surface
    // when it is triggered.
    QVERIFY(actions.gisAction()->isEnabled());
    actions.gisAction()->trigger();
    QCOMPARE(user.messages.size(), 1);
    QCOMPARE(user.messages.at(0).kind, QStringLiteral("information"));
    QVERIFY(user.messages.at(0).text.contains(QStringLiteral("没有测点坐标")));
    QVERIFY(user.messages.at(0).text.contains(QStringLiteral("导入测点坐标")));
    // The only export dialog allowed among the top-level widgets is the one init() made, so
    // triggering the action opened none of its own.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<Dialog_GisExport *>(w) || w == m_dialog.data());
}

QTEST_MAIN(TestGisExportDialog)
#include "tst_gisexportdialog.moc"
