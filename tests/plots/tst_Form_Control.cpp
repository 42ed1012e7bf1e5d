// SPDX-License-Identifier: GPL-3.0-or-later
#include "Form_Control.h"
#include "StationState.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class tst_Form_Control : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layoutHoldsTheControlsInOrder();
    void renameWhileBoxOffChangesNothing();
    void renameTakesTheEnteredNumber_data();
    void renameTakesTheEnteredNumber();
    void switchingRenameBoxOffKeepsTheName();
    void drawingAPointSetsStateWithoutReporting();
    void enableBoxReportsUserClicks();
    void lineMoveBoxReportsItsState();
    void drawsTheSharedStationState();

private:
    // Children are found by object name, so these helpers depend on the designer names checked in
    // layoutHoldsTheControlsInOrder.
    QCheckBox *box(const char *name) const { return m_form->findChild<QCheckBox *>(name); }
    QLineEdit *lineEdit() const { return m_form->findChild<QLineEdit *>("lineEdit"); }
    QPushButton *button() const { return m_form->findChild<QPushButton *>("pushButton"); }
    void showPoint(bool used, double name)
    {
        // Calls the slot by name in the current thread, as drawing a station does, without going
        // through the check box.
        QVERIFY(QMetaObject::invokeMethod(m_form, "onPointUsedChanged", Qt::DirectConnection, Q_ARG(bool, used),
                                          Q_ARG(double, name)));
    }

    Form_Control *m_form = nullptr;
};

void tst_Form_Control::init()
{
    m_form = new Form_Control;
}

void tst_Form_Control::cleanup()
{
    delete m_form;
    m_form = nullptr;
}

void tst_Form_Control::layoutHoldsTheControlsInOrder()
{
    QCOMPARE(m_form->objectName(), QStringLiteral("Form_Control"));
    QCOMPARE(m_form->size(), QSize(544, 50));
    auto *layout = qobject_cast<QHBoxLayout *>(m_form->layout());
    QVERIFY(layout);
    // Six items: the five named widgets in this order, then a spacer at index 5.
    QCOMPARE(layout->count(), 6);
    const char *names[] = {"checkBox", "checkBox_LineMove", "lineEdit", "chbox_ChangeName", "pushButton"};
    for (int i = 0; i < 5; ++i) {
        QVERIFY(layout->itemAt(i)->widget());
        QCOMPARE(layout->itemAt(i)->widget()->objectName(), QString::fromLatin1(names[i]));
    }
    QVERIFY(layout->itemAt(5)->spacerItem());
    QCOMPARE(box("checkBox")->text(), QStringLiteral("启用该点"));
    QCOMPARE(box("checkBox_LineMove")->text(), QStringLiteral("线移动"));
    QCOMPARE(button()->text(), QStringLiteral("修改点号"));
    // Start state: renaming is off, the edit field is disabled, and line moving is off.
    QVERIFY(!lineEdit()->isEnabled());
    QVERIFY(!m_form->renameEnabled());
    QVERIFY(!m_form->lineMove());
}

void tst_Form_Control::renameWhileBoxOffChangesNothing()
{
    showPoint(true, 105);
    QSignalSpy spy(m_form, &Form_Control::ReNameStationStatusChanged);
    lineEdit()->setText(QStringLiteral("1005"));
    button()->click();
    // With the rename box off, pressing the button leaves the name at 105 and emits nothing.
    QCOMPARE(m_form->stationName(), 105.0);
    QCOMPARE(spy.count(), 0);
}

void tst_Form_Control::renameTakesTheEnteredNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("name");
    QTest::newRow("integer") << QStringLiteral("1005") << 1005.0;
    QTest::newRow("fraction") << QStringLiteral("12.5") << 12.5;
    // Text that is not a number, and empty text, both become 0.0: the press is not rejected.
    QTest::newRow("not a number") << QStringLiteral("abc") << 0.0;
    QTest::newRow("empty") << QString() << 0.0;
}

void tst_Form_Control::renameTakesTheEnteredNumber()
{
    QFETCH(QString, text);
    QFETCH(double, name);

    showPoint(true, 105);
    // Checking the rename box enables the edit field and renaming.
    box("chbox_ChangeName")->click();
    QVERIFY(lineEdit()->isEnabled());
    QVERIFY(m_form->renameEnabled());

    QSignalSpy spy(m_form, &Form_Control::ReNameStationStatusChanged);
    lineEdit()->setText(text);
    button()->click();

    QCOMPARE(m_form->stationName(), name);
    // A single press takes the number and reports renaming as off once. It then unchecks the box
    // and disables the field.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    QVERIFY(!box("chbox_ChangeName")->isChecked());
    QVERIFY(!lineEdit()->isEnabled());
    QVERIFY(!m_form->renameEnabled());

    // Back in the off state: a second press takes nothing.
    lineEdit()->setText(QStringLiteral("77"));
    button()->click();
    QCOMPARE(m_form->stationName(), name);
}

void tst_Form_Control::switchingRenameBoxOffKeepsTheName()
{
    showPoint(true, 105);
    box("chbox_ChangeName")->click();
    lineEdit()->setText(QStringLiteral("1005"));
    // Unchecking the box keeps the typed text but disables the field, so the following press takes
    // nothing.
    box("chbox_ChangeName")->click();
    QVERIFY(!lineEdit()->isEnabled());
    button()->click();
    QCOMPARE(m_form->stationName(), 105.0);

    // Drawing another point replaces a rename that was never saved.
    box("chbox_ChangeName")->click();
    // The text 1005 is still in the field, so re-checking the box and pressing takes it. A later
    // drawn point overwrites the name.
    button()->click();
    QCOMPARE(m_form->stationName(), 1005.0);
    showPoint(true, 106);
    QCOMPARE(m_form->stationName(), 106.0);
}

void tst_Form_Control::drawingAPointSetsStateWithoutReporting()
{
    QSignalSpy spy(m_form, &Form_Control::isThisPointUsed);
    // Setting the state from code checks the box but emits isThisPointUsed zero times; only user
    // clicks report.
    showPoint(true, 3);
    QVERIFY(box("checkBox")->isChecked());
    QVERIFY(m_form->pointUsed());
    showPoint(false, 4);
    QVERIFY(!box("checkBox")->isChecked());
    QVERIFY(!m_form->pointUsed());
    QCOMPARE(m_form->stationName(), 4.0);
    QCOMPARE(spy.count(), 0);
}

void tst_Form_Control::enableBoxReportsUserClicks()
{
    showPoint(false, 3);
    QSignalSpy spy(m_form, &Form_Control::isThisPointUsed);
    // Each click reports the box's new state: first true, then false.
    box("checkBox")->click();
    QVERIFY(m_form->pointUsed());
    box("checkBox")->click();
    QVERIFY(!m_form->pointUsed());
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
}

void tst_Form_Control::lineMoveBoxReportsItsState()
{
    QSignalSpy spy(m_form, &Form_Control::LineSeriesMoveStatusChanged);
    // Each click reports the line-move state it switches to, true then false.
    box("checkBox_LineMove")->click();
    QVERIFY(m_form->lineMove());
    box("checkBox_LineMove")->click();
    QVERIFY(!m_form->lineMove());
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
}

// The panel draws the state it shares with the document, also the changes
// the edit history makes, and reports a switch as a user's click would.
void tst_Form_Control::drawsTheSharedStationState()
{
    StationState state;
    // After this call the panel and the state object share one value. showPoint writes into state,
    // and changes to state redraw the panel.
    m_form->setStationState(&state);
    showPoint(true, 105);
    QVERIFY(state.used());
    QCOMPARE(state.name(), 105.0);

    QSignalSpy reported(m_form, &Form_Control::isThisPointUsed);
    // A change made on the shared state unchecks the box and reports once, as a user's click
    // would.
    state.setUsed(false);
    QVERIFY(!box("checkBox")->isChecked());
    QVERIFY(!m_form->pointUsed());
    QCOMPARE(reported.count(), 1);
    QCOMPARE(reported.at(0).at(0).toBool(), false);

    // A name set on the shared state appears in the edit field as text, "107".
    state.setName(107);
    QCOMPARE(lineEdit()->text(), QStringLiteral("107"));
    QCOMPARE(m_form->stationName(), 107.0);

    // The user's click edits the shared state.
    QTest::mouseClick(box("checkBox"), Qt::LeftButton);
    // The mouse click goes through the box and writes used = true back into the shared state.
    QVERIFY(state.used());
}

QTEST_MAIN(tst_Form_Control)
#include "tst_Form_Control.moc"
