// SPDX-License-Identifier: GPL-3.0-or-later
// The physical inversion's settings: their keys in parameters.ini beside the
// transforms' keys, and the dialog that refuses meaningless values.
#include "Dialog_PhysicalInversion.h"
#include "ParameterSettings.h"
#include "PhysicalInversionIni.h"
#include "ScriptedUserInteraction.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest/QtTest>

// Each test gets a new temporary directory for parameters.ini. The directory is not made current,
// so every path is built through iniPath().
class TestPhysicalInversionSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void absentKeysTakeDefaults();
    void roundTripKeepsTransformKeys();
    void meaninglessFileValuesFallBack();
    void dialogPrefillsStoredGeometry();
    void dialogNotesMissingGeometry();
    void dialogRefuses_data();
    void dialogRefuses();
    void dialogAcceptsAndKeepsStoredGeometryOpen();
    void dialogTurnOff();
    void validateNamesTheField_data();
    void validateNamesTheField();
    void jsonOfOlderModelsIsAStep();

private:
    QString iniPath() const { return m_dir->filePath(QStringLiteral("parameters.ini")); }
    // Returns a dialog with default settings and the given stored loop geometry. The caller takes
    // ownership.
    Dialog_PhysicalInversion *dialogWith(const StoredLoopGeometry &stored);
    // Clicks OK directly instead of running exec(), so the dialog's result() and visibility can be
    // read right after.
    void confirm(Dialog_PhysicalInversion *dialog);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPhysicalInversionSettings::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestPhysicalInversionSettings::absentKeysTakeDefaults()
{
    // Only a transform key is in the file, so every physical setting must take its default value.
    QSettings ini(iniPath(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("MinTopo"), 300.0);
    const PhysicalInversionSettings loaded = PhysicalInversionIni::load(ini);
    const PhysicalInversionSettings defaults;
    // Compared through toJson, so every serialised field takes part.
    QCOMPARE(loaded.toJson(), defaults.toJson());
    QVERIFY(loaded.validate().isEmpty());
}

void TestPhysicalInversionSettings::roundTripKeepsTransformKeys()
{
    const QStringList transformKeys = {QStringLiteral("ConstraintParam"), QStringLiteral("SmoothParam"),
                                       QStringLiteral("BaseResistivity"), QStringLiteral("MinTopo"),
                                       QStringLiteral("startTime"),       QStringLiteral("endTime")};
    {
        QSettings ini(iniPath(), QSettings::IniFormat);
        // v grows by 10 before each write, so the six keys get 11.5, 21.5, 31.5, 41.5, 51.5 and
        // 61.5 in list order.
        double v = 1.5;
        for (const QString &k : transformKeys)
            ini.setValue(k, v += 10.0);
    }
    QMap<QString, QVariant> before;
    InvParam transformsBefore;
    {
        QSettings ini(iniPath(), QSettings::IniFormat);
        for (const QString &k : transformKeys)
            before.insert(k, ini.value(k));
        // The same file read as transform parameters, used after the save to check that those
        // values survived.
        transformsBefore = ParameterSettings::load(ini);
    }

    PhysicalInversionSettings chosen;
    chosen.loopSideM = 100.0;
    chosen.loopWidthM = 80.0;
    chosen.turns = 2.0;
    chosen.rxAreaM2 = 1234.5;
    chosen.gain = 10.0;
    chosen.layers = 25;
    chosen.maxDepthM = 450.0;
    chosen.noiseFloor = 0.05;
    chosen.lateral = false;
    chosen.lateralStrength = 3.25;
    chosen.startTimeUs = 120.0;
    chosen.endTimeUs = 8000.0;
    chosen.turnOff = PhysicalInversionSettings::TurnOff::Ramp;
    chosen.rampUs = 35.0;
    chosen.baseFrequencyHz = 25.0;
    chosen.lowpassHz = 3e5;
    chosen.robust = true;
    chosen.robustAfterEdit = false;
    {
        QSettings ini(iniPath(), QSettings::IniFormat);
        // The block destroys the QSettings object, so the save reaches the file before it is
        // reopened.
        PhysicalInversionIni::save(ini, chosen);
    }

    QSettings ini(iniPath(), QSettings::IniFormat);
    QCOMPARE(PhysicalInversionIni::load(ini).toJson(), chosen.toJson());
    QVERIFY(PhysicalInversionIni::load(ini).robust);
    QVERIFY(!PhysicalInversionIni::load(ini).robustAfterEdit);
    // The transforms' keys keep their values, and no new key lands beside them.
    for (const QString &k : transformKeys)
        QCOMPARE(ini.value(k), before.value(k));
    const InvParam transformsAfter = ParameterSettings::load(ini);
    QCOMPARE(transformsAfter.MinTopo, transformsBefore.MinTopo);
    QCOMPARE(transformsAfter.startTime, transformsBefore.startTime);
    QCOMPARE(transformsAfter.endTime, transformsBefore.endTime);
    QCOMPARE(transformsAfter.BaseResistivity, transformsBefore.BaseResistivity);
    // Only the six transform keys sit at the top level. Everything the physical save writes goes
    // under the PhysicalInversion group.
    QStringList topLevel = ini.childKeys();
    topLevel.sort();
    QStringList expected = transformKeys;
    expected.sort();
    QCOMPARE(topLevel, expected);
    QCOMPARE(ini.childGroups(), QStringList{QStringLiteral("PhysicalInversion")});
}

void TestPhysicalInversionSettings::meaninglessFileValuesFallBack()
{
    QSettings ini(iniPath(), QSettings::IniFormat);
    // A noise floor far out of range and a layer count that is not a number. Loading must still
    // give settings that pass validate().
    ini.setValue(QStringLiteral("PhysicalInversion/NoiseFloor"), 7.0); // 700 %
    ini.setValue(QStringLiteral("PhysicalInversion/Layers"), QStringLiteral("many"));
    const PhysicalInversionSettings loaded = PhysicalInversionIni::load(ini);
    QVERIFY(loaded.validate().isEmpty());
    // The out-of-range noise floor falls back to the default value.
    QCOMPARE(loaded.noiseFloor, PhysicalInversionSettings().noiseFloor);
}

Dialog_PhysicalInversion *TestPhysicalInversionSettings::dialogWith(const StoredLoopGeometry &stored)
{
    auto *dialog = new Dialog_PhysicalInversion;
    // The first argument gives the editable defaults, and the second is the geometry already
    // stored, which the dialog shows in its fields.
    dialog->setSettings(PhysicalInversionSettings(), stored);
    return dialog;
}

void TestPhysicalInversionSettings::confirm(Dialog_PhysicalInversion *dialog)
{
    dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
}

namespace {

// Every value is positive and a source is named. With this geometry the dialog shows no
// missing-geometry note.
StoredLoopGeometry fullGeometry()
{
    StoredLoopGeometry g;
    g.loopSideM = 100.0;
    g.loopWidthM = 100.0;
    g.turns = 1.0;
    g.rxAreaM2 = 5000.0;
    g.gain = 8.0;
    g.source = QStringLiteral("work set 1");
    return g;
}

} // namespace

void TestPhysicalInversionSettings::dialogPrefillsStoredGeometry()
{
    std::unique_ptr<Dialog_PhysicalInversion> dialog(dialogWith(fullGeometry()));
    // Whole numbers are shown without decimals, for example 100 rather than 100.0.
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_LoopSide"))->text(), QStringLiteral("100"));
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_RxArea"))->text(), QStringLiteral("5000"));
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_Gain"))->text(), QStringLiteral("8"));
    QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("label_GeometryNote"))->text().isEmpty());
}

void TestPhysicalInversionSettings::dialogNotesMissingGeometry()
{
    StoredLoopGeometry g = fullGeometry();
    // Zero turns and a negative receiver area count as missing. The note names SendCoil_Turns and
    // RecvCoil_Size but not SendCoil_Len, whose side value is present.
    g.turns = 0.0;
    g.rxAreaM2 = -1.0;
    std::unique_ptr<Dialog_PhysicalInversion> dialog(dialogWith(g));
    const QString note = dialog->findChild<QLabel *>(QStringLiteral("label_GeometryNote"))->text();
    QVERIFY2(note.contains(QStringLiteral("SendCoil_Turns")) && note.contains(QStringLiteral("RecvCoil_Size")),
             qPrintable(note));
    QVERIFY(!note.contains(QStringLiteral("SendCoil_Len")));
}

void TestPhysicalInversionSettings::dialogRefuses_data()
{
    // Each row names the edited field, the text typed into it, and the label whose text the
    // warning must contain.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");

    QTest::newRow("side zero") << "lineEdit_LoopSide" << "0" << "label_LoopSide";
    QTest::newRow("turns not a number") << "lineEdit_Turns" << "abc" << "label_Turns";
    QTest::newRow("noise floor 0") << "lineEdit_NoiseFloor" << "0" << "label_NoiseFloor";
    QTest::newRow("noise floor 100 %") << "lineEdit_NoiseFloor" << "100" << "label_NoiseFloor";
    QTest::newRow("decimal comma") << "lineEdit_MaxDepth" << "3,5" << "label_MaxDepth";
    QTest::newRow("max depth too shallow") << "lineEdit_MaxDepth" << "5" << "label_MaxDepth";
    // The test sets the start time to 100 first, so an end time of 50 lies before it.
    QTest::newRow("end before start") << "lineEdit_EndTime" << "50" << "label_EndTime";
    QTest::newRow("ramp too long") << "lineEdit_RampUs" << "20000" << "label_RampUs";
    QTest::newRow("base frequency too high") << "lineEdit_BaseFrequency" << "20000" << "label_BaseFrequency";
    QTest::newRow("low-pass not a number") << "lineEdit_Lowpass" << "x" << "label_Lowpass";
}

void TestPhysicalInversionSettings::dialogRefuses()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, label);
    ScriptedUserInteraction user;
    std::unique_ptr<Dialog_PhysicalInversion> dialog(dialogWith(fullGeometry()));
    // Gives the end-time row a start time to compare against.
    dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_StartTime"))->setText(QStringLiteral("100"));
    // The settings before the bad edit. A refused confirm must leave them exactly as they were.
    const PhysicalInversionSettings before = dialog->settings();
    // Text set directly, as a paste would, past the validator.
    dialog->findChild<QLineEdit *>(field)->setText(text);
    // Shown, so the test can check the dialog stays open after the refused confirm.
    dialog->show();
    confirm(dialog.get());
    QCOMPARE(user.messages.size(), 1);
    QCOMPARE(user.messages.first().kind, QStringLiteral("warning"));
    const QString name = dialog->findChild<QLabel *>(label)->text();
    // The warning names the field by its label text, as the user sees it.
    QVERIFY2(user.messages.first().text.contains(name), qPrintable(user.messages.first().text));
    QVERIFY(dialog->isVisible());
    // 0 is neither Accepted nor a new result, because the refused confirm did not close the
    // dialog.
    QCOMPARE(dialog->result(), 0);
    QCOMPARE(dialog->settings().toJson(), before.toJson());
}

void TestPhysicalInversionSettings::dialogAcceptsAndKeepsStoredGeometryOpen()
{
    // Constructed only to collect messages. An accepted confirm must produce none.
    ScriptedUserInteraction user;
    std::unique_ptr<Dialog_PhysicalInversion> dialog(dialogWith(fullGeometry()));
    dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_LoopWidth"))->setText(QStringLiteral("50"));
    dialog->findChild<QSpinBox *>(QStringLiteral("spinBox_Layers"))->setValue(20);
    dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_NoiseFloor"))->setText(QStringLiteral("5"));
    // Choosing radioButton_Single turns lateral off, as checked below.
    dialog->findChild<QRadioButton *>(QStringLiteral("radioButton_Single"))->setChecked(true);
    dialog->show();
    confirm(dialog.get());
    QVERIFY(user.messages.isEmpty());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    const PhysicalInversionSettings s = dialog->settings();
    // Unchanged stored values stay overrides of 0: every work set keeps its own.
    QCOMPARE(s.loopSideM, 0.0);
    QCOMPARE(s.rxAreaM2, 0.0);
    QCOMPARE(s.loopWidthM, 50.0);
    QCOMPARE(s.layers, 20);
    // The field is in percent, so the typed 5 becomes 0.05.
    QCOMPARE(s.noiseFloor, 0.05);
    QCOMPARE(s.lateral, false);
}


void TestPhysicalInversionSettings::dialogTurnOff()
{
    ScriptedUserInteraction user;
    std::unique_ptr<Dialog_PhysicalInversion> dialog(dialogWith(fullGeometry()));
    auto *choice = dialog->findChild<QComboBox *>(QStringLiteral("comboBox_TurnOff"));
    auto *ramp = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_RampUs"));
    auto *base = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_BaseFrequency"));
    // A new dialog starts with the Recorded turn-off.
    QCOMPARE(choice->currentIndex(), int(PhysicalInversionSettings::TurnOff::Recorded));
    dialog->show();

    // A linear ramp of 0 us, then one longer than the quarter period of 25 Hz.
    choice->setCurrentIndex(int(PhysicalInversionSettings::TurnOff::Ramp));
    ramp->setText(QStringLiteral("0"));
    confirm(dialog.get());
    // At 50 Hz the quarter period is 1/(4·50) s = 5000 us, so a 9000 us ramp is refused just like
    // the 0 us ramp before it.
    ramp->setText(QStringLiteral("9000"));
    base->setText(QStringLiteral("50"));
    confirm(dialog.get());
    QCOMPARE(dialog->result(), 0);
    QCOMPARE(user.messages.size(), 2);
    const QString label = dialog->findChild<QLabel *>(QStringLiteral("label_RampUs"))->text();
    for (const auto &message : user.messages)
        QVERIFY2(message.text.contains(label), qPrintable(message.text));

    // A 40 us ramp fits inside 5000 us. The typed low-pass 300000 is stored as 3e5.
    ramp->setText(QStringLiteral("40"));
    dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_Lowpass"))->setText(QStringLiteral("300000"));
    confirm(dialog.get());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    const PhysicalInversionSettings s = dialog->settings();
    QCOMPARE(int(s.turnOff), int(PhysicalInversionSettings::TurnOff::Ramp));
    QCOMPARE(s.rampUs, 40.0);
    QCOMPARE(s.baseFrequencyHz, 50.0);
    QCOMPARE(s.lowpassHz, 3e5);
}

void TestPhysicalInversionSettings::validateNamesTheField_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<double>("rampUs");
    QTest::addColumn<double>("baseFrequencyHz");
    QTest::addColumn<double>("lowpassHz");
    // A fragment the reason returned by validate() must contain. An empty fragment means the
    // settings must be valid.
    QTest::addColumn<QString>("words"); // empty: valid
    const int recorded = int(PhysicalInversionSettings::TurnOff::Recorded);
    const int ramp = int(PhysicalInversionSettings::TurnOff::Ramp);
    const int step = int(PhysicalInversionSettings::TurnOff::Step);
    // With the Recorded turn-off, a zero ramp, zero base frequency and zero low-pass all pass
    // validation.
    QTest::newRow("defaults") << recorded << 0.0 << 0.0 << 0.0 << QString();
    // A negative ramp is refused even when the ramp is not the chosen turn-off.
    QTest::newRow("negative ramp") << recorded << -1.0 << 0.0 << 0.0 << QStringLiteral("turn-off ramp");
    QTest::newRow("linear ramp of 0") << ramp << 0.0 << 0.0 << 0.0 << QStringLiteral("ramp length");
    QTest::newRow("base frequency NaN") << recorded << 0.0 << qQNaN() << 0.0 << QStringLiteral("base frequency");
    // At 100 Hz the quarter period is 2500 us, so a 3000 us ramp exceeds it.
    QTest::newRow("ramp past the quarter period") << ramp << 3000.0 << 100.0 << 0.0 << QStringLiteral("quarter period");
    // A step turn-off never checks the ramp against the period, so the same numbers pass.
    QTest::newRow("a step fits any period") << step << 3000.0 << 100.0 << 0.0 << QString();
    QTest::newRow("negative low-pass") << recorded << 0.0 << 0.0 << -5.0 << QStringLiteral("low-pass");
}

void TestPhysicalInversionSettings::validateNamesTheField()
{
    QFETCH(int, choice);
    QFETCH(double, rampUs);
    QFETCH(double, baseFrequencyHz);
    QFETCH(double, lowpassHz);
    QFETCH(QString, words);
    PhysicalInversionSettings s;
    // The int column is turned back into the enum it came from in the data function.
    s.turnOff = PhysicalInversionSettings::TurnOff(choice);
    s.rampUs = rampUs;
    s.baseFrequencyHz = baseFrequencyHz;
    s.lowpassHz = lowpassHz;
    // validate() returns an empty string for valid settings, and otherwise a reason that names the
    // field at fault.
    const QString reason = s.validate();
    if (words.isEmpty())
        QVERIFY2(reason.isEmpty(), qPrintable(reason));
    else
        QVERIFY2(reason.contains(words), qPrintable(reason));
}

void TestPhysicalInversionSettings::jsonOfOlderModelsIsAStep()
{
    // Written before the turn-off was a setting: those models assumed a step.
    const PhysicalInversionSettings old = PhysicalInversionSettings::fromJson(QStringLiteral("{\"layers\":12}"));
    QCOMPARE(old.layers, 12);
    QCOMPARE(int(old.turnOff), int(PhysicalInversionSettings::TurnOff::Step));
    QCOMPARE(old.baseFrequencyHz, 0.0);
    // A current default record keeps the Recorded turn-off through a JSON round trip, along with
    // the ramp and low-pass set here.
    PhysicalInversionSettings now;
    now.rampUs = 22.0;
    now.lowpassHz = 1e5;
    const PhysicalInversionSettings back = PhysicalInversionSettings::fromJson(now.toJson());
    QCOMPARE(back.toJson(), now.toJson());
    QCOMPARE(int(back.turnOff), int(PhysicalInversionSettings::TurnOff::Recorded));
}

QTEST_MAIN(TestPhysicalInversionSettings)
#include "tst_physicalinversionsettings.moc"
