// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialog_GridSetting.h"
#include "ScriptedUserInteraction.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

// Each test builds a new dialog in init, shows it, and deletes it in cleanup, so nothing one test
// commits can reach another. The results checked are the currentGridSettings emissions and the
// pattern() and length() accessors.
class TestGridSettingDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void form();
    void okAtOnce();
    void okRecursive();
    void cancelRevertsToCommitted();
    void cancelWithoutCommitSendsDefault();
    void radioButtonsSwitchSpinBoxes();
    void spinBoxesClamp_data();
    void spinBoxesClamp();
    void badEntriesAreRefused_data();
    void badEntriesAreRefused();

private:
    // Looks up a child widget by object name. A missing name stops the whole run through qFatal,
    // because every later call would otherwise dereference a null pointer.
    template<typename T> T *child(const char *name) const
    {
        T *w = m_dialog->findChild<T *>(name);
        if (!w)
            qFatal("missing child %s", name);
        return w;
    }
    // Sends a real left mouse click, so the button's clicked handling and the exclusivity of the
    // radio buttons run as they would for a user.
    void click(const char *name) { QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton); }
    static void expectSetting(const QSignalSpy &spy, int at, GridPattern pattern, double length);

    Dialog_GridSetting *m_dialog = nullptr;
};

void TestGridSettingDialog::init()
{
    m_dialog = new Dialog_GridSetting(nullptr);
    m_dialog->show();
}

void TestGridSettingDialog::cleanup()
{
    delete m_dialog;
    m_dialog = nullptr;
}

// Checks emission number at of currentGridSettings: argument 0 read as a GridPattern and argument
// 1 as a double. A failed check marks the test failed but returns only from this helper.
void TestGridSettingDialog::expectSetting(const QSignalSpy &spy, int at, GridPattern pattern, double length)
{
    QVERIFY(spy.count() > at);
    QCOMPARE(spy.at(at).at(0).value<GridPattern>(), pattern);
    QCOMPARE(spy.at(at).at(1).toDouble(), length);
}

// Checks the designed form: its names and texts, fixed grid selected, spacing 5 within 2 to 20,
// and a disabled length box limited to 1 to 1.5 in steps of 0.1.
void TestGridSettingDialog::form()
{
    QCOMPARE(m_dialog->objectName(), QStringLiteral("Dialog_GridSetting"));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("网格设置"));
    {
        // The designed size, before a layout pass can widen it for long texts.
        Dialog_GridSetting fresh(nullptr);
        QCOMPARE(fresh.size(), QSize(261, 153));
    }
    QCOMPARE(child<QRadioButton>("radioButton")->text(), QStringLiteral("固定网格"));
    QCOMPARE(child<QRadioButton>("radioButton_2")->text(), QStringLiteral("递归网格"));
    QCOMPARE(child<QLabel>("label")->text(), QStringLiteral("网格间距"));
    QCOMPARE(child<QLabel>("label_2")->text(), QStringLiteral("递归长度"));
    QCOMPARE(child<QPushButton>("CanclepushButton")->text(), QStringLiteral("取消"));
    QCOMPARE(child<QPushButton>("OKpushButton")->text(), QStringLiteral("确定"));

    QVERIFY(child<QRadioButton>("radioButton")->isChecked());
    QVERIFY(!child<QRadioButton>("radioButton_2")->isChecked());
    auto *fixed = child<QDoubleSpinBox>("doubleSpinBox");
    auto *recursive = child<QDoubleSpinBox>("doubleSpinBox2");
    QCOMPARE(fixed->value(), 5.0);
    QCOMPARE(fixed->minimum(), 2.0);
    QCOMPARE(fixed->maximum(), 20.0);
    QCOMPARE(recursive->minimum(), 1.0);
    QCOMPARE(recursive->maximum(), 1.5);
    QCOMPARE(recursive->singleStep(), 0.1);
    QVERIFY(fixed->isEnabled());
    QVERIFY(!recursive->isEnabled());
    // Before any OK, the accessors already report the defaults the form shows.
    QCOMPARE(m_dialog->pattern(), FixedGrid);
    QCOMPARE(m_dialog->length(), 5.0);
}

// OK with nothing edited commits and emits the defaults exactly once, then hides the dialog.
void TestGridSettingDialog::okAtOnce()
{
    QSignalSpy spy(m_dialog, &Dialog_GridSetting::currentGridSettings);
    click("OKpushButton");
    QCOMPARE(spy.count(), 1);
    expectSetting(spy, 0, FixedGrid, 5.0);
    QVERIFY(!m_dialog->isVisible());
}

void TestGridSettingDialog::okRecursive()
{
    QSignalSpy spy(m_dialog, &Dialog_GridSetting::currentGridSettings);
    click("radioButton_2");
    child<QDoubleSpinBox>("doubleSpinBox2")->setValue(1.2);
    click("OKpushButton");
    QCOMPARE(spy.count(), 1);
    expectSetting(spy, 0, RecursiveGrid, 1.2);

    // Showing the dialog again must bring back the committed radio button, its value, and which
    // box is enabled.
    m_dialog->show();
    QVERIFY(child<QRadioButton>("radioButton_2")->isChecked());
    QCOMPARE(child<QDoubleSpinBox>("doubleSpinBox2")->value(), 1.2);
    QVERIFY(child<QDoubleSpinBox>("doubleSpinBox2")->isEnabled());
    QVERIFY(!child<QDoubleSpinBox>("doubleSpinBox")->isEnabled());
}

// First commits recursive 1.2, then edits the fixed spacing to 8 and cancels. Cancel emits the
// committed setting again, not the edit.
void TestGridSettingDialog::cancelRevertsToCommitted()
{
    click("radioButton_2");
    child<QDoubleSpinBox>("doubleSpinBox2")->setValue(1.2);
    click("OKpushButton");

    // The spy is created after the first OK, so emission 0 is the one Cancel sends.
    QSignalSpy spy(m_dialog, &Dialog_GridSetting::currentGridSettings);
    m_dialog->show();
    click("radioButton");
    child<QDoubleSpinBox>("doubleSpinBox")->setValue(8);
    click("CanclepushButton");
    QCOMPARE(spy.count(), 1);
    expectSetting(spy, 0, RecursiveGrid, 1.2);
    QVERIFY(!m_dialog->isVisible());

    m_dialog->show();
    QVERIFY(child<QRadioButton>("radioButton_2")->isChecked());
    QVERIFY(!child<QRadioButton>("radioButton")->isChecked());
    QCOMPARE(child<QDoubleSpinBox>("doubleSpinBox2")->value(), 1.2);
    QVERIFY(child<QDoubleSpinBox>("doubleSpinBox2")->isEnabled());
    QVERIFY(!child<QDoubleSpinBox>("doubleSpinBox")->isEnabled());
    // The uncommitted spacing stays visible in its disabled box.
    QCOMPARE(child<QDoubleSpinBox>("doubleSpinBox")->value(), 8.0);

    // OK after the revert commits the restored state, so emission 1 matches emission 0.
    click("OKpushButton");
    QCOMPARE(spy.count(), 2);
    expectSetting(spy, 1, RecursiveGrid, 1.2);
}

// With no earlier OK, Cancel sends the construction defaults and resets the edited spacing box to
// 5. This differs from the previous test, where the spacing box was disabled and kept 8.
void TestGridSettingDialog::cancelWithoutCommitSendsDefault()
{
    QSignalSpy spy(m_dialog, &Dialog_GridSetting::currentGridSettings);
    child<QDoubleSpinBox>("doubleSpinBox")->setValue(12);
    click("CanclepushButton");
    QCOMPARE(spy.count(), 1);
    expectSetting(spy, 0, FixedGrid, 5.0);
    QCOMPARE(child<QDoubleSpinBox>("doubleSpinBox")->value(), 5.0);
}

// Each radio button unchecks the other and enables only its own spin box.
void TestGridSettingDialog::radioButtonsSwitchSpinBoxes()
{
    auto *fixed = child<QDoubleSpinBox>("doubleSpinBox");
    auto *recursive = child<QDoubleSpinBox>("doubleSpinBox2");
    click("radioButton_2");
    QVERIFY(!fixed->isEnabled());
    QVERIFY(recursive->isEnabled());
    QVERIFY(!child<QRadioButton>("radioButton")->isChecked());
    click("radioButton");
    QVERIFY(fixed->isEnabled());
    QVERIFY(!recursive->isEnabled());
    QVERIFY(!child<QRadioButton>("radioButton_2")->isChecked());
}

// Values below a box's minimum become the minimum, values above its maximum become the maximum,
// and values inside stay as given. For example, 25 in the spacing box reads back as 20.
void TestGridSettingDialog::spinBoxesClamp_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<double>("input");
    QTest::addColumn<double>("expected");

    QTest::newRow("spacing below") << "doubleSpinBox" << 1.0 << 2.0;
    QTest::newRow("spacing above") << "doubleSpinBox" << 25.0 << 20.0;
    QTest::newRow("spacing inside") << "doubleSpinBox" << 7.5 << 7.5;
    QTest::newRow("length below") << "doubleSpinBox2" << 0.5 << 1.0;
    QTest::newRow("length above") << "doubleSpinBox2" << 2.0 << 1.5;
}

void TestGridSettingDialog::spinBoxesClamp()
{
    QFETCH(QString, box);
    QFETCH(double, input);
    QFETCH(double, expected);
    // The name arrives as a QString, so findChild is called directly, and a missing box fails only
    // this row.
    auto *spin = m_dialog->findChild<QDoubleSpinBox *>(box);
    QVERIFY(spin);
    spin->setValue(input);
    QCOMPARE(spin->value(), expected);
}

// Each row types text that its spin box cannot hold. The value "1" is below the spacing minimum of
// 2. The column named holds the label text the refusal message must contain.
void TestGridSettingDialog::badEntriesAreRefused_data()
{
    QTest::addColumn<bool>("recursive");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("named");

    QTest::newRow("spacing empty") << false << "" << "网格间距";
    QTest::newRow("spacing 0") << false << "0" << "网格间距";
    QTest::newRow("spacing below its minimum") << false << "1" << "网格间距";
    QTest::newRow("spacing letters") << false << "abc" << "网格间距";
    QTest::newRow("length 0") << true << "0" << "递归长度";
    QTest::newRow("length empty") << true << "" << "递归长度";
}

// A spin box keeps what it cannot take until it loses the focus; OK refuses
// it instead of committing the previous value without a word.
void TestGridSettingDialog::badEntriesAreRefused()
{
    QFETCH(bool, recursive);
    QFETCH(QString, entry);
    QFETCH(QString, named);

    // Installed for this test only, so the refusal message lands in user.messages instead of a
    // real message box. Leaving scope puts back the previous instance.
    ScriptedUserInteraction user;
    click(recursive ? "radioButton_2" : "radioButton");
    auto *spin = child<QDoubleSpinBox>(recursive ? "doubleSpinBox2" : "doubleSpinBox");
    // The spin box needs focus so the key clicks reach its editor. Select-all plus Delete removes
    // the current text first.
    spin->setFocus();
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_Delete);
    QTest::keyClicks(spin, entry);
    // Precondition for the row: without unacceptable text, nothing would be refused.
    QVERIFY(!spin->hasAcceptableInput());

    QSignalSpy spy(m_dialog, &Dialog_GridSetting::currentGridSettings);
    QTest::mouseClick(child<QPushButton>("OKpushButton"), Qt::LeftButton);
    // Refused: nothing is emitted, the dialog stays open, one message names the field, and the
    // committed values are still the defaults.
    QCOMPARE(spy.count(), 0);
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(user.messages.size(), 1);
    QVERIFY2(user.messages.first().text.contains(named), qPrintable(user.messages.first().text));
    QCOMPARE(m_dialog->pattern(), FixedGrid);
    QCOMPARE(m_dialog->length(), 5.0);
}

QTEST_MAIN(TestGridSettingDialog)
#include "tst_gridsettingdialog.moc"
