// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialog_InvParameters.h"
#include "ScriptedUserInteraction.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Lets QTest data columns and QFETCH carry a QVector<QPointF>, which readTopography_data uses.
Q_DECLARE_METATYPE(QVector<QPointF>)

namespace {

// A record every field of which the dialog takes.
InvParam usableParam()
{
    // Positive constraint and base values, a non-negative smoothing value, and an end time after
    // the start time. A start time of 80 is also late enough for okLevelling to force levelling
    // off.
    InvParam p;
    p.ConstraintParam = 1.0;
    p.SmoothParam = 0.5;
    p.BaseResistivity = 100.0;
    p.MinTopo = 200.0;
    p.startTime = 80.0;
    p.endTime = 10000.0;
    return p;
}

// An unopenable file reads as an empty array, so a before-and-after comparison treats a missing
// file as empty.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Every test runs in its own temporary working directory, where the dialog
// finds and writes "parameters.ini" and "history.ini".
class TestInvParametersDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void form();
    void prefilledFromParametersFile();
    void okStoresAndEmits();
    void okLevelling_data();
    void okLevelling();
    void okTargetDepth_data();
    void okTargetDepth();
    void badEntriesAreRefused_data();
    void badEntriesAreRefused();
    void hintRangesStayAllowed_data();
    void hintRangesStayAllowed();
    void cancelStoresAndEmitsNothing();
    void paramSettingShowsRecord();
    void paramSettingKeepsOwnFields();
    void paramSettingOutOfRangeIndexes();
    void checkBoxSwitchesLevellingCombo();

    void readTopography_data();
    void readTopography();
    void browseTopographyWithDuplicates();
    void browseTopographyCancelled();
    void browseTopographyUnreadable();
    void typedTopography_data();
    void typedTopography();
    void topographyRememberedPerProject();
    void terrainFromStationElevations();

private:
    template<typename T> T *child(const char *name) const
    {
        T *w = m_dialog->findChild<T *>(name);
        if (!w)
            qFatal("missing child %s", name);
        return w;
    }
    // Writes a file into the temporary directory and returns its absolute path, which tests can
    // queue as a file-chooser answer.
    QString writeFile(const QString &name, const QByteArray &content) const;

    // Owned here. m_previousDir stores the working directory to return to before the temporary
    // directory is removed.
    QTemporaryDir *m_dir = nullptr;
    QString m_previousDir;
    Dialog_InvParameters *m_dialog = nullptr;
    // Created before the dialog, so every file chooser and message box the dialog opens is
    // answered or recorded by this object.
    ScriptedUserInteraction *m_user = nullptr;
};

// The order matters. The working directory changes first because the dialog's constructor already
// reads its settings files from there. The scripted interaction exists before the dialog can use
// it.
void TestInvParametersDialog::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_user = new ScriptedUserInteraction;
    m_dialog = new Dialog_InvParameters(nullptr);
}

// The dialog goes first, while the temporary directory is still current, since its settings are
// written when it is destroyed. The working directory is restored before the temporary directory
// is deleted.
void TestInvParametersDialog::cleanup()
{
    delete m_dialog;
    m_dialog = nullptr;
    delete m_user;
    m_user = nullptr;
    QDir::setCurrent(m_previousDir);
    delete m_dir;
    m_dir = nullptr;
}

QString TestInvParametersDialog::writeFile(const QString &name, const QByteArray &content) const
{
    const QString path = m_dir->filePath(name);
    QFile f(path);
    // A short or failed write aborts the run, because every test that uses this file depends on
    // its exact content.
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Checks the designed form: titles, the entries of both combo boxes, the unchecked levelling box,
// the open station range "-1.0", and the button texts.
void TestInvParametersDialog::form()
{
    QCOMPARE(m_dialog->objectName(), QStringLiteral("Dialog_InvParameters"));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("反演参数"));
    QCOMPARE(m_dialog->size(), QSize(336, 361));

    auto *method = child<QComboBox>("comboBox");
    QCOMPARE(method->count(), 3);
    QCOMPARE(method->itemText(0), QStringLiteral("视电阻率法"));
    QCOMPARE(method->itemText(1), QStringLiteral("坑道掌子面瞬态弛豫反演法"));
    QCOMPARE(method->itemText(2), QStringLiteral("瞬态弛豫反演法"));
    auto *levelling = child<QComboBox>("tiaopingmethodcomboBox");
    QCOMPARE(levelling->count(), 3);
    QCOMPARE(levelling->itemText(0), QStringLiteral("akima回归处理"));
    QCOMPARE(levelling->itemText(1), QStringLiteral("线性回归处理"));
    QCOMPARE(levelling->itemText(2), QStringLiteral("样条回归处理"));
    QCOMPARE(levelling->currentIndex(), 0);
    QVERIFY(!child<QCheckBox>("checkBox")->isChecked());
    QCOMPARE(child<QCheckBox>("checkBox")->text(), QStringLiteral("是否使用"));

    QVERIFY(child<QLineEdit>("starttimeEdit")->isEnabled());
    QCOMPARE(child<QLineEdit>("lineEdit_startPoint")->text(), QStringLiteral("-1.0"));
    QCOMPARE(child<QLineEdit>("lineEdit_endPoint")->text(), QStringLiteral("-1.0"));
    QCOMPARE(child<QLineEdit>("lineEdit")->alignment(), Qt::AlignCenter);
    QCOMPARE(child<QPushButton>("TopoButton")->text(), QStringLiteral("浏览"));
    QCOMPARE(child<QPushButton>("OKButton")->text(), QStringLiteral("确定"));
    QCOMPARE(child<QPushButton>("CancelButton")->text(), QStringLiteral("取消"));

    // Without a settings file the numeric fields start empty, and the own
    // record is all zero except the open station range.
    QCOMPARE(child<QLineEdit>("lineEdit")->text(), QString());
    // The record the dialog holds before any OK or owner record.
    const InvParam p = m_dialog->param();
    QCOMPARE(p.InvMethod, TransformMethod::ApparentResistivity);
    QCOMPARE(p.startPoint, -1.0);
    QCOMPARE(p.endPoint, -1.0);
    QVERIFY(!p.TopoUsed);
    // Constructing the dialog reads settings but never creates parameters.ini.
    QVERIFY(!QFile::exists(m_dir->filePath("parameters.ini")));
}

// The default dialog has already read the directory, so it is deleted and rebuilt after the file
// is written. Values appear as written, even the non-numeric endTime, because the constructor
// fills text without checking it.
void TestInvParametersDialog::prefilledFromParametersFile()
{
    delete m_dialog;
    writeFile("parameters.ini", "[General]\nConstraintParam=1.5\nSmoothParam=0.3\nMinTopo=120\n"
                                "BaseResistivity=50\nstartTime=80\nendTime=abc\n");
    m_dialog = new Dialog_InvParameters(nullptr);
    QCOMPARE(child<QLineEdit>("lineEdit")->text(), QStringLiteral("1.5"));
    QCOMPARE(child<QLineEdit>("lineEdit_2")->text(), QStringLiteral("0.3"));
    QCOMPARE(child<QLineEdit>("lineEdit_4")->text(), QStringLiteral("120"));
    QCOMPARE(child<QLineEdit>("baseReslineEdit_7")->text(), QStringLiteral("50"));
    QCOMPARE(child<QLineEdit>("starttimeEdit")->text(), QStringLiteral("80"));
    QCOMPARE(child<QLineEdit>("endTimeEdit")->text(), QStringLiteral("abc"));
}

void TestInvParametersDialog::okStoresAndEmits()
{
    child<QLineEdit>("lineEdit")->setText("1.2");
    child<QLineEdit>("lineEdit_2")->setText("0.5");
    child<QLineEdit>("baseReslineEdit_7")->setText("100");
    child<QLineEdit>("lineEdit_4")->setText("300");
    child<QLineEdit>("starttimeEdit")->setText("70");
    child<QLineEdit>("endTimeEdit")->setText("5000");
    child<QLineEdit>("lineEdit_startPoint")->setText("100");
    child<QLineEdit>("lineEdit_endPoint")->setText("400");
    // Index 1 corresponds to TransformMethod::TunnelFace in the emitted record.
    child<QComboBox>("comboBox")->setCurrentIndex(1);

    QSignalSpy spy(m_dialog, &Dialog_InvParameters::ParametersChanged);
    m_dialog->show();
    QTest::mouseClick(child<QPushButton>("OKButton"), Qt::LeftButton);

    QCOMPARE(spy.count(), 1);
    const InvParam p = spy.at(0).at(0).value<InvParam>();
    QCOMPARE(p.ConstraintParam, 1.2);
    QCOMPARE(p.SmoothParam, 0.5);
    QCOMPARE(p.BaseResistivity, 100.0);
    QCOMPARE(p.MinTopo, 300.0);
    QCOMPARE(p.startTime, 70.0);
    QCOMPARE(p.endTime, 5000.0);
    QCOMPARE(p.InvMethod, TransformMethod::TunnelFace);
    QCOMPARE(p.startPoint, 100.0);
    QCOMPARE(p.endPoint, 400.0);
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QVERIFY(!m_dialog->isVisible());

    // Written at once, readable by any other settings object.
    QSettings ini(m_dir->filePath("parameters.ini"), QSettings::IniFormat);
    QCOMPARE(ini.value("ConstraintParam").toDouble(), 1.2);
    QCOMPARE(ini.value("SmoothParam").toDouble(), 0.5);
    QCOMPARE(ini.value("BaseResistivity").toDouble(), 100.0);
    QCOMPARE(ini.value("MinTopo").toDouble(), 300.0);
    QCOMPARE(ini.value("startTime").toDouble(), 70.0);
    QCOMPARE(ini.value("endTime").toDouble(), 5000.0);
    QCOMPARE(ini.value("TerrainSource").toString(), QStringLiteral("file"));
    // Seven keys: the six numeric fields plus TerrainSource. The station range is emitted but not
    // stored.
    QCOMPARE(ini.allKeys().size(), 7);
}

// Start times 1.6 and 0 take levelling from the check box and the combo. Start times 1.7 and 80
// force LevelingUsed off and keep the incoming method 2, whatever the combo shows. For example,
// 1.7 checked with combo 0 gives unused, method 2.
void TestInvParametersDialog::okLevelling_data()
{
    QTest::addColumn<QString>("startTime");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("comboIndex");
    QTest::addColumn<bool>("expectedUsed");
    QTest::addColumn<int>("expectedMethod");

    // The record enters with LevelingMethod 2; a late start time keeps it.
    QTest::newRow("80 us forces off") << "80" << true << 1 << false << 2;
    QTest::newRow("1.6 takes the check box") << "1.6" << true << 1 << true << 1;
    QTest::newRow("1.6 unchecked") << "1.6" << false << 0 << false << 0;
    QTest::newRow("1.7 forces off") << "1.7" << true << 0 << false << 2;
    QTest::newRow("0 takes the check box") << "0" << true << 1 << true << 1;
}

void TestInvParametersDialog::okLevelling()
{
    QFETCH(QString, startTime);
    QFETCH(bool, checked);
    QFETCH(int, comboIndex);
    QFETCH(bool, expectedUsed);
    QFETCH(int, expectedMethod);

    // The owner's record fills every field with usable values and sets the incoming LevelingMethod
    // that the late-start rows expect to survive.
    InvParam in = usableParam();
    in.LevelingMethod = 2;
    m_dialog->onParamSettingChanged(in);
    child<QLineEdit>("starttimeEdit")->setText(startTime);
    child<QCheckBox>("checkBox")->setChecked(checked);
    child<QComboBox>("tiaopingmethodcomboBox")->setCurrentIndex(comboIndex);

    QSignalSpy spy(m_dialog, &Dialog_InvParameters::ParametersChanged);
    // click() emits clicked without the dialog ever being shown.
    child<QPushButton>("OKButton")->click();
    QCOMPARE(spy.count(), 1);
    const InvParam p = spy.at(0).at(0).value<InvParam>();
    QCOMPARE(p.LevelingUsed, expectedUsed);
    QCOMPARE(p.LevelingMethod, expectedMethod);
}

// The value typed into lineEdit_4 becomes MinTopo. Exponent notation is accepted, and zero is
// allowed.
void TestInvParametersDialog::okTargetDepth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    // A negative depth is refused (see badEntriesAreRefused).
    QTest::newRow("positive kept as is") << "40.5" << 40.5;
    QTest::newRow("exponent") << "1.5e2" << 150.0;
    QTest::newRow("zero") << "0" << 0.0;
}

void TestInvParametersDialog::okTargetDepth()
{
    QFETCH(QString, text);
    QFETCH(double, expected);

    m_dialog->onParamSettingChanged(usableParam());
    child<QLineEdit>("lineEdit_4")->setText(text);
    QSignalSpy spy(m_dialog, &Dialog_InvParameters::ParametersChanged);
    child<QPushButton>("OKButton")->click();
    QCOMPARE(spy.count(), 1);
    // The emitted record and parameters.ini must agree on the stored depth.
    QCOMPARE(spy.at(0).at(0).value<InvParam>().MinTopo, expected);
    QSettings ini(m_dir->filePath("parameters.ini"), QSettings::IniFormat);
    QCOMPARE(ini.value("MinTopo").toDouble(), expected);
}

// Typed rows pass through the line edit key by key, where its input checking applies. Pasted rows
// use setText, which places the whole text without that per-key checking.
void TestInvParametersDialog::badEntriesAreRefused_data()
{
    QTest::addColumn<QString>("field");  // object name of the line edit
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("typed");     // typed key by key, or pasted whole
    QTest::addColumn<QString>("named");  // the field's name in the message

    QTest::newRow("letters typed into 约束系数") << "lineEdit" << "abc" << true << "约束系数";
    QTest::newRow("letters pasted into 约束系数") << "lineEdit" << "abc" << false << "约束系数";
    QTest::newRow("约束系数 0") << "lineEdit" << "0" << true << "约束系数";
    QTest::newRow("约束系数 negative") << "lineEdit" << "-0.5" << true << "约束系数";
    QTest::newRow("decimal comma") << "lineEdit" << "1,5" << false << "约束系数";
    QTest::newRow("only a sign") << "lineEdit" << "-" << true << "约束系数";
    QTest::newRow("反演系数 negative") << "lineEdit_2" << "-0.1" << true << "反演系数";
    QTest::newRow("反演系数 empty") << "lineEdit_2" << "" << true << "反演系数";
    QTest::newRow("基准阻值 0") << "baseReslineEdit_7" << "0" << true << "基准阻值";
    QTest::newRow("基准阻值 negative") << "baseReslineEdit_7" << "-50" << true << "基准阻值";
    QTest::newRow("目标深度 negative") << "lineEdit_4" << "-35.8" << true << "目标深度";
    QTest::newRow("开始时间 negative") << "starttimeEdit" << "-1" << true << "开始时间";
    QTest::newRow("结束时间 negative") << "endTimeEdit" << "-5" << true << "结束时间";
    // 50 is earlier than the start time of 80 that usableParam puts in starttimeEdit.
    QTest::newRow("结束时间 before 开始时间") << "endTimeEdit" << "50" << true << "结束时间";
    QTest::newRow("infinite 结束时间") << "endTimeEdit" << "inf" << false << "结束时间";
    QTest::newRow("letters in 开始点号") << "lineEdit_startPoint" << "x" << false << "开始点号";
}

// Refused entries leave the dialog open, send nothing and never reach the
// settings file; the message names the field.
void TestInvParametersDialog::badEntriesAreRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, entry);
    QFETCH(bool, typed);
    QFETCH(QString, named);

    // A known parameters.ini is snapshotted byte for byte, so the final comparison proves a
    // refusal changes nothing on disk.
    writeFile("parameters.ini", "[General]\nConstraintParam=1\nSmoothParam=0.5\nBaseResistivity=100\n"
                                "MinTopo=200\nstartTime=80\nendTime=10000\n");
    const QByteArray before = fileBytes(m_dir->filePath("parameters.ini"));
    // Every other field holds a usable value, so the edited field is the only one that can be
    // refused.
    m_dialog->onParamSettingChanged(usableParam());
    // The temporary from qPrintable lives until the end of this full expression, which covers the
    // child lookup.
    auto *edit = child<QLineEdit>(qPrintable(field));
    // Clears the field so typed keys do not append to the old text.
    edit->clear();
    if (typed)
        QTest::keyClicks(edit, entry);
    else
        edit->setText(entry);
    // Letters never get into a field by the keyboard.
    if (typed && entry == QLatin1String("abc"))
        QCOMPARE(edit->text(), QString());

    QSignalSpy spy(m_dialog, &Dialog_InvParameters::ParametersChanged);
    m_dialog->show();
    QTest::mouseClick(child<QPushButton>("OKButton"), Qt::LeftButton);

    QCOMPARE(spy.count(), 0);
    QVERIFY(m_dialog->isVisible());
    QVERIFY(m_dialog->result() != QDialog::Accepted);
    QCOMPARE(m_user->messages.size(), 1);
    QCOMPARE(m_user->messages.first().kind, QStringLiteral("warning"));
    QVERIFY2(m_user->messages.first().text.contains(named), qPrintable(m_user->messages.first().text));
    // The dialog's record still holds usableParam's ConstraintParam of 1.0, untouched by the
    // refused entry.
    QCOMPARE(m_dialog->param().ConstraintParam, 1.0);
    delete m_dialog; // a settings object writes what it holds when it goes
    m_dialog = nullptr;
    QCOMPARE(fileBytes(m_dir->filePath("parameters.ini")), before);
}

// Values just outside the hints shown beside the fields are accepted, emitted, and stored.
// Smoothing 0 is accepted even though a constraint of 0 is refused.
void TestInvParametersDialog::hintRangesStayAllowed_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("stored");

    // The hints beside the fields are advice: 约束系数 0.2 - 5, 反演系数 0.05 - 2.0.
    QTest::newRow("约束系数 below its hint") << "lineEdit" << "0.1" << "ConstraintParam" << 0.1;
    QTest::newRow("约束系数 above its hint") << "lineEdit" << "8" << "ConstraintParam" << 8.0;
    QTest::newRow("反演系数 0") << "lineEdit_2" << "0" << "SmoothParam" << 0.0;
    QTest::newRow("反演系数 above its hint") << "lineEdit_2" << "3.5" << "SmoothParam" << 3.5;
    // A start time of 0 checked against usableParam's end time of 10000.
    QTest::newRow("开始时间 0, any 结束时间") << "starttimeEdit" << "0" << "startTime" << 0.0;
}

void TestInvParametersDialog::hintRangesStayAllowed()
{
    QFETCH(QString, field);
    QFETCH(QString, entry);
    QFETCH(QString, key);
    QFETCH(double, stored);

    // Each row changes one field of an otherwise usable record and expects OK to emit once with no
    // warning.
    m_dialog->onParamSettingChanged(usableParam());
    auto *edit = child<QLineEdit>(qPrintable(field));
    edit->clear();
    QTest::keyClicks(edit, entry);
    QSignalSpy spy(m_dialog, &Dialog_InvParameters::ParametersChanged);
    m_dialog->show();
    QTest::mouseClick(child<QPushButton>("OKButton"), Qt::LeftButton);

    QCOMPARE(spy.count(), 1);
    QVERIFY(m_user->messages.isEmpty());
    QVERIFY(!m_dialog->isVisible());
    QSettings ini(m_dir->filePath("parameters.ini"), QSettings::IniFormat);
    QCOMPARE(ini.value(key).toDouble(), stored);
}

// Reads a topography file through Browse and then cancels. There is no emission and no
// parameters.ini, but the browsed points stay in the dialog's record.
void TestInvParametersDialog::cancelStoresAndEmitsNothing()
{
    const QString topo = writeFile("topo.dat", "10,1\n20,2\n");
    // Consumed by the TopoButton click below as the chooser's answer.
    m_user->openAnswers.enqueue(topo);
    child<QLineEdit>("lineEdit")->setText("9");

    QSignalSpy spy(m_dialog, &Dialog_InvParameters::ParametersChanged);
    m_dialog->show();
    child<QPushButton>("TopoButton")->click();
    QTest::mouseClick(child<QPushButton>("CancelButton"), Qt::LeftButton);

    QCOMPARE(spy.count(), 0);
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    QVERIFY(!m_dialog->isVisible());
    QVERIFY(!QFile::exists(m_dir->filePath("parameters.ini")));
    // The topography read during this opening stays with the dialog's record.
    QVERIFY(m_dialog->param().TopoUsed);
    QCOMPARE(m_dialog->param().TopoPoints.size(), 2);
}

// Numbers show with six significant digits: 1.23456789 becomes "1.23457" and 1234567 becomes
// "1.23457e+06". TunnelFace selects index 1, LevelingUsed checks the box and enables the combo,
// and LevelingMethod 2 selects combo index 2.
void TestInvParametersDialog::paramSettingShowsRecord()
{
    InvParam in;
    in.ConstraintParam = 1.23456789;
    in.SmoothParam = 0.5;
    in.MinTopo = 1234567;
    in.BaseResistivity = 100;
    in.startTime = 80;
    in.endTime = 10000;
    in.TopoFile = "terrain.dat";
    in.InvMethod = TransformMethod::TunnelFace;
    in.LevelingUsed = true;
    in.LevelingMethod = 2;
    m_dialog->onParamSettingChanged(in);

    QCOMPARE(child<QLineEdit>("lineEdit")->text(), QStringLiteral("1.23457"));
    QCOMPARE(child<QLineEdit>("lineEdit_2")->text(), QStringLiteral("0.5"));
    QCOMPARE(child<QLineEdit>("lineEdit_4")->text(), QStringLiteral("1.23457e+06"));
    QCOMPARE(child<QLineEdit>("baseReslineEdit_7")->text(), QStringLiteral("100"));
    QCOMPARE(child<QLineEdit>("starttimeEdit")->text(), QStringLiteral("80"));
    QCOMPARE(child<QLineEdit>("endTimeEdit")->text(), QStringLiteral("10000"));
    QCOMPARE(child<QLineEdit>("lineEdit_3")->text(), QStringLiteral("terrain.dat"));
    QCOMPARE(child<QComboBox>("comboBox")->currentIndex(), 1);
    QVERIFY(child<QCheckBox>("checkBox")->isChecked());
    QVERIFY(child<QComboBox>("tiaopingmethodcomboBox")->isEnabled());
    QCOMPARE(child<QComboBox>("tiaopingmethodcomboBox")->currentIndex(), 2);

    // A record with LevelingUsed false unchecks the box and disables the combo again.
    in.LevelingUsed = false;
    m_dialog->onParamSettingChanged(in);
    QVERIFY(!child<QCheckBox>("checkBox")->isChecked());
    QVERIFY(!child<QComboBox>("tiaopingmethodcomboBox")->isEnabled());
}

// An owner's record does not overwrite CurOffTime or the station range, which keep their zero and
// -1 defaults. It does bring TopoUsed and TopoPoints.
void TestInvParametersDialog::paramSettingKeepsOwnFields()
{
    InvParam in;
    in.CurOffTime = 42.0;
    in.startPoint = 5;
    in.endPoint = 9;
    in.TopoUsed = true;
    in.TopoPoints = {QPointF(1, 2)};
    child<QLineEdit>("lineEdit_startPoint")->setText("7");
    m_dialog->onParamSettingChanged(in);

    const InvParam p = m_dialog->param();
    QCOMPARE(p.CurOffTime, 0.0);
    QCOMPARE(p.startPoint, -1.0);
    QCOMPARE(p.endPoint, -1.0);
    QVERIFY(p.TopoUsed);
    QCOMPARE(p.TopoPoints.size(), 1);
    // The station range edits keep their text.
    QCOMPARE(child<QLineEdit>("lineEdit_startPoint")->text(), QStringLiteral("7"));
}

// Valid indexes are set first: method index 2 and levelling index 1. A later record with method 5
// and levelling -1 leaves both combos where they were.
void TestInvParametersDialog::paramSettingOutOfRangeIndexes()
{
    InvParam in = usableParam();
    in.InvMethod = TransformMethod::TransientRelaxation;
    in.LevelingMethod = 1;
    m_dialog->onParamSettingChanged(in);
    in.InvMethod = static_cast<TransformMethod>(5);
    in.LevelingMethod = -1;
    m_dialog->onParamSettingChanged(in);
    QCOMPARE(child<QComboBox>("comboBox")->currentIndex(), 2);
    QCOMPARE(child<QComboBox>("tiaopingmethodcomboBox")->currentIndex(), 1);

    // OK takes the method from the combo box, not the out-of-range value.
    QSignalSpy spy(m_dialog, &Dialog_InvParameters::ParametersChanged);
    child<QPushButton>("OKButton")->click();
    QCOMPARE(spy.at(0).at(0).value<InvParam>().InvMethod, TransformMethod::TransientRelaxation);
}

// Each click on the check box toggles it and enables or disables the levelling combo to match.
void TestInvParametersDialog::checkBoxSwitchesLevellingCombo()
{
    m_dialog->show();
    auto *box = child<QCheckBox>("checkBox");
    auto *combo = child<QComboBox>("tiaopingmethodcomboBox");
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(box->isChecked());
    QVERIFY(combo->isEnabled());
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(!box->isChecked());
    QVERIFY(!combo->isEnabled());
}

// Rows cover the separators comma, space, semicolon, tab, '|' and '*'. Lines with one number, and
// blank lines, are skipped. Fields after the second are ignored. A non-numeric field reads 0, so
// "abc,5" gives (0,5). Lines with nan or inf are dropped. Points are sorted by mileage, and equal
// mileages keep their file order.
void TestInvParametersDialog::readTopography_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QVector<QPointF>>("expected");

    QTest::newRow("mixed separators")
        << QByteArray("100,12.5\n100 12.7\n150;13.0\n")
        << QVector<QPointF>{{100, 12.5}, {100, 12.7}, {150, 13.0}};
    QTest::newRow("sorted by mileage, equal mileages in file order")
        << QByteArray("300\t3\n100|1\n200*2\n100 1.5\n")
        << QVector<QPointF>{{100, 1}, {100, 1.5}, {200, 2}, {300, 3}};
    QTest::newRow("single numbers and blank lines skipped")
        << QByteArray("100\n\n  \n200,20\n") << QVector<QPointF>{{200, 20}};
    QTest::newRow("extra fields ignored, non-numeric reads 0")
        << QByteArray("10,1,99,7\nabc,5\n") << QVector<QPointF>{{0, 5}, {10, 1}};
    QTest::newRow("windows line ends and exponent")
        << QByteArray("1.5e+02,3\r\n50,4\r\n") << QVector<QPointF>{{50, 4}, {150, 3}};
    QTest::newRow("non-finite numbers skipped")
        << QByteArray("nan,1\n10,inf\n20,2\n") << QVector<QPointF>{{20, 2}};
    QTest::newRow("empty") << QByteArray() << QVector<QPointF>{};
}

// The static reader works on any open QIODevice. Opening with QIODevice::Text turns "\r\n" into
// "\n" before parsing.
void TestInvParametersDialog::readTopography()
{
    QFETCH(QByteArray, content);
    QFETCH(QVector<QPointF>, expected);
    QBuffer buffer(&content);
    QVERIFY(buffer.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(Dialog_InvParameters::readTopography(&buffer), expected);
}

// history.ini's historypath becomes the file chooser's starting directory. A fresh dialog is
// needed because history.ini is read at construction.
void TestInvParametersDialog::browseTopographyWithDuplicates()
{
    QSettings history(m_dir->filePath("history.ini"), QSettings::IniFormat);
    history.setValue("historypath", m_dir->filePath("survey.OROVA"));
    history.sync();
    delete m_dialog; // reads history.ini afresh
    m_dialog = new Dialog_InvParameters(nullptr);

    // Mileage 150 appears three times and 100 twice, and the lone "7" line is skipped. Five points
    // remain, sorted by mileage.
    const QString topo = writeFile("topo.dat", "150;13.0\n100,12.5\n100 12.7\n7\n150,14\n150,15\n");
    m_user->openAnswers.enqueue(topo);
    child<QPushButton>("TopoButton")->click();

    QCOMPARE(m_user->openRequests.size(), 1);
    QCOMPARE(m_user->openRequests.at(0).caption, QStringLiteral("打开文件"));
    QCOMPARE(m_user->openRequests.at(0).dir, m_dir->filePath("survey.OROVA"));
    QCOMPARE(m_user->openRequests.at(0).filter, QStringLiteral("高程文件 (*.dat)"));

    const InvParam p = m_dialog->param();
    QVERIFY(p.TopoUsed);
    QCOMPARE(p.TopoFile, topo);
    QCOMPARE(child<QLineEdit>("lineEdit_3")->text(), topo);
    const QVector<QPointF> expected{{100, 12.5}, {100, 12.7}, {150, 13}, {150, 14}, {150, 15}};
    QCOMPARE(p.TopoPoints, expected);

    // Each duplicated mileage is reported once; the points stay as read.
    QCOMPARE(m_user->messages.size(), 1);
    // Each duplicated mileage is listed once, in ascending order, each followed by a comma. The
    // message box is opened without a parent widget.
    QCOMPARE(m_user->messages.at(0).text, QStringLiteral("重复高程点的里程：100,150,"));
    QVERIFY(!m_user->messages.at(0).hasParent);

    // A second file replaces the points; without duplicates nothing is shown.
    m_user->openAnswers.enqueue(writeFile("topo2.dat", "1,1\n2,2\n"));
    child<QPushButton>("TopoButton")->click();
    QCOMPARE(m_dialog->param().TopoPoints, (QVector<QPointF>{{1, 1}, {2, 2}}));
    QCOMPARE(m_user->messages.size(), 1);
}

// Cancelling the chooser after a successful read turns TopoUsed off but keeps the earlier path,
// points, and edit text.
void TestInvParametersDialog::browseTopographyCancelled()
{
    m_user->openAnswers.enqueue(writeFile("topo.dat", "1,1\n2,2\n"));
    child<QPushButton>("TopoButton")->click();
    QVERIFY(m_dialog->param().TopoUsed);

    child<QPushButton>("TopoButton")->click(); // no answer queued: cancelled
    const InvParam p = m_dialog->param();
    QVERIFY(!p.TopoUsed);
    QCOMPARE(p.TopoFile, m_dir->filePath("topo.dat"));
    QCOMPARE(p.TopoPoints.size(), 2);
    QCOMPARE(child<QLineEdit>("lineEdit_3")->text(), m_dir->filePath("topo.dat"));
}

// An unreadable browsed path is still taken as TopoFile and empties the points, but shows no
// message and leaves TopoUsed as it was.
void TestInvParametersDialog::browseTopographyUnreadable()
{
    m_user->openAnswers.enqueue(writeFile("topo.dat", "1,1\n2,2\n"));
    child<QPushButton>("TopoButton")->click();
    const QString missing = m_dir->filePath("gone.dat");
    m_user->openAnswers.enqueue(missing);
    child<QPushButton>("TopoButton")->click();

    const InvParam p = m_dialog->param();
    QCOMPARE(p.TopoFile, missing);
    QVERIFY(p.TopoPoints.isEmpty());
    QVERIFY(p.TopoUsed); // unchanged from the earlier successful read
    QVERIFY(m_user->messages.isEmpty());
}

// Rows: a file with three points; a path with no file; a file whose only readable line is one
// point; and an empty edit, which OK accepts with no points and TopoUsed false.
void TestInvParametersDialog::typedTopography_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at the typed path
    QTest::addColumn<bool>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("points");

    QTest::newRow("a readable file") << QByteArray("100,510\n200,530\n300,520\n") << true << true << 3;
    QTest::newRow("a missing file") << QByteArray() << true << false << 0;
    QTest::newRow("a file without two points") << QByteArray("100,510\nx\n") << true << false << 0;
    QTest::newRow("nothing typed") << QByteArray() << false << true << 0;
}

// A typed path is loaded by OK as a browsed one is; one that cannot be read
// is refused with a message naming it, and the dialog stays open.
void TestInvParametersDialog::typedTopography()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, typed);
    QFETCH(bool, accepted);
    QFETCH(int, points);

    // For rows with empty content, none.dat is never created, so the typed path cannot be opened.
    const QString path = content.isEmpty() ? m_dir->filePath("none.dat") : writeFile("typed.dat", content);
    m_dialog->onParamSettingChanged(usableParam());
    child<QLineEdit>("lineEdit_3")->setText(typed ? path : QString());
    QSignalSpy spy(m_dialog, &Dialog_InvParameters::ParametersChanged);
    m_dialog->show();
    QTest::mouseClick(child<QPushButton>("OKButton"), Qt::LeftButton);

    QCOMPARE(spy.count(), accepted ? 1 : 0);
    QCOMPARE(m_dialog->isVisible(), !accepted);
    if (!accepted) {
        QCOMPARE(m_user->messages.size(), 1);
        QVERIFY(m_user->messages.first().text.contains(path));
        return;
    }
    const InvParam p = spy.at(0).at(0).value<InvParam>();
    // TopoUsed is true exactly when OK read at least one point from the typed file.
    QCOMPARE(p.TopoUsed, points > 0);
    QCOMPARE(p.TopoPoints.size(), points);
    QCOMPARE(p.TopoFile, typed ? path : QString());
}

// The dialog offers the topography file last used with the open project,
// and only with that project.
void TestInvParametersDialog::topographyRememberedPerProject()
{
    // history.ini's historypath identifies the open project. The file OK accepts is remembered for
    // that project only.
    const QString topo = writeFile("line.dat", "100,510\n200,530\n");
    {
        QSettings history(m_dir->filePath("history.ini"), QSettings::IniFormat);
        history.setValue("historypath", m_dir->filePath("a/survey.OROVA"));
    }
    m_dialog->onParamSettingChanged(usableParam());
    QCOMPARE(child<QLineEdit>("lineEdit_3")->text(), QString());
    child<QLineEdit>("lineEdit_3")->setText(topo);
    m_dialog->show();
    QTest::mouseClick(child<QPushButton>("OKButton"), Qt::LeftButton);
    QVERIFY(!m_dialog->isVisible());

    // A new dialog (the next start) with a record that names no file.
    delete m_dialog;
    m_dialog = new Dialog_InvParameters(nullptr);
    m_dialog->onParamSettingChanged(usableParam());
    // The owner's record names no file, so the edit shows the file remembered for project a, and
    // OK reads it.
    QCOMPARE(child<QLineEdit>("lineEdit_3")->text(), topo);
    QSignalSpy spy(m_dialog, &Dialog_InvParameters::ParametersChanged);
    QTest::mouseClick(child<QPushButton>("OKButton"), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QVERIFY(spy.at(0).at(0).value<InvParam>().TopoUsed);

    {
        QSettings history(m_dir->filePath("history.ini"), QSettings::IniFormat);
        history.setValue("historypath", m_dir->filePath("b/other.OROVA"));
    }
    // Now history.ini names project b, so a new dialog offers no file.
    delete m_dialog;
    m_dialog = new Dialog_InvParameters(nullptr);
    m_dialog->onParamSettingChanged(usableParam());
    QCOMPARE(child<QLineEdit>("lineEdit_3")->text(), QString());
}

// The stations' elevations instead of a file: the file field is off, OK
// neither reads nor needs a file, the record asks its owner for the line's
// terrain (it carries no points), and the choice is kept in parameters.ini.
void TestInvParametersDialog::terrainFromStationElevations()
{
    // The combo has two entries whose indexes equal the TerrainSource values. Choosing station
    // elevations disables both the file edit and the Browse button.
    m_dialog->onParamSettingChanged(usableParam());
    auto *source = child<QComboBox>("terrainSourceComboBox");
    QCOMPARE(source->count(), 2);
    QCOMPARE(source->currentIndex(), int(TerrainSource::TopographyFile));
    QVERIFY(child<QLineEdit>("lineEdit_3")->isEnabled());
    // The path points to a file that does not exist, which shows that OK skips reading the file
    // for this source.
    child<QLineEdit>("lineEdit_3")->setText(m_dir->filePath("none.dat")); // unreadable, and not read
    source->setCurrentIndex(int(TerrainSource::StationElevations));
    QVERIFY(!child<QLineEdit>("lineEdit_3")->isEnabled());
    QVERIFY(!child<QPushButton>("TopoButton")->isEnabled());

    QSignalSpy spy(m_dialog, &Dialog_InvParameters::ParametersChanged);
    m_dialog->show();
    QTest::mouseClick(child<QPushButton>("OKButton"), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QVERIFY(m_user->messages.isEmpty());
    const InvParam p = spy.at(0).at(0).value<InvParam>();
    QCOMPARE(int(p.Terrain), int(TerrainSource::StationElevations));
    QVERIFY(!p.TopoUsed);
    QVERIFY(p.TopoPoints.isEmpty());
    // Stored as the string "coordinates", where a file source stores "file".
    QCOMPARE(QSettings(m_dir->filePath("parameters.ini"), QSettings::IniFormat).value("TerrainSource").toString(),
             QStringLiteral("coordinates"));

    // The next start offers the same choice; an owner's record switches it.
    delete m_dialog;
    // A new dialog reads TerrainSource from parameters.ini at construction. A later owner record
    // then sets the combo to that record's source, which is TopographyFile here.
    m_dialog = new Dialog_InvParameters(nullptr);
    QCOMPARE(child<QComboBox>("terrainSourceComboBox")->currentIndex(), int(TerrainSource::StationElevations));
    QCOMPARE(int(m_dialog->param().Terrain), int(TerrainSource::StationElevations));
    QVERIFY(!child<QLineEdit>("lineEdit_3")->isEnabled());
    m_dialog->onParamSettingChanged(usableParam());
    QCOMPARE(child<QComboBox>("terrainSourceComboBox")->currentIndex(), int(TerrainSource::TopographyFile));
    QVERIFY(child<QLineEdit>("lineEdit_3")->isEnabled());
}

QTEST_MAIN(TestInvParametersDialog)
#include "tst_invparametersdialog.moc"
