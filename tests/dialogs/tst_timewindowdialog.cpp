// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialog_TimeWindow.h"
#include "ScriptedUserInteraction.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Qt Test fixture that drives Dialog_TimeWindow only through its child widgets, found by object
// name, and watches its two signals with QSignalSpy.
class TestTimeWindowDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void form();
    void okEmitsChoice_data();
    void okEmitsChoice();
    void cancelEmitsNothingAndKeepsTexts();
    void okEmitsEveryTime();
    void badEntriesAreRefused_data();
    void badEntriesAreRefused();

private:
    // Both helpers look widgets up by object name, so they depend on the names the dialog gives
    // its children; findChild returns nullptr when no child of that name and type exists.
    QLineEdit *edit(const char *name) const { return m_dialog->findChild<QLineEdit *>(name); }
    QPushButton *button(const char *name) const { return m_dialog->findChild<QPushButton *>(name); }

    Dialog_TimeWindow *m_dialog = nullptr;
};

void TestTimeWindowDialog::init()
{
    // Runs before every test function and every data row, so each case starts from the dialog's
    // default texts and combo index; no parent is given, so cleanup deletes it.
    m_dialog = new Dialog_TimeWindow(nullptr);
}

void TestTimeWindowDialog::cleanup()
{
    delete m_dialog;
    m_dialog = nullptr;
}

void TestTimeWindowDialog::form()
{
    QCOMPARE(m_dialog->objectName(), QStringLiteral("Dialog_TimeWindow"));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("时窗设置"));
    QCOMPARE(m_dialog->size(), QSize(317, 280));

    auto *combo = m_dialog->findChild<QComboBox *>("comboBox");
    QVERIFY(combo);
    QCOMPARE(combo->count(), 3);
    // The SAMPLE_* enumerators double as combo indices, so the item order must match their values.
    QCOMPARE(combo->itemText(SAMPLE_OV18), QStringLiteral("OROVA-18"));
    QCOMPARE(combo->itemText(SAMPLE_LOG10), QStringLiteral("对数等间距10道"));
    QCOMPARE(combo->itemText(SAMPLE_LOG20), QStringLiteral("对数等间距20道"));
    QCOMPARE(combo->currentIndex(), 0);

    QCOMPARE(edit("xMaxlineEdit")->text(), QStringLiteral("100000"));
    QCOMPARE(edit("xMinlineEdit")->text(), QStringLiteral("50"));
    QCOMPARE(edit("yMaxlineEdit")->text(), QStringLiteral("0.01"));
    QCOMPARE(edit("yMinlineEdit")->text(), QStringLiteral("1e-7"));
    QCOMPARE(button("pushButton")->text(), QStringLiteral("确定"));
    QCOMPARE(button("pushButton_2")->text(), QStringLiteral("取消"));
}

void TestTimeWindowDialog::okEmitsChoice_data()
{
    QTest::addColumn<int>("algorithm");
    // An empty list leaves the four default texts in place.
    QTest::addColumn<QStringList>("texts"); // xmax, xmin, ymax, ymin; empty = unchanged
    QTest::addColumn<QList<double>>("axes"); // expected xmax, xmin, ymax, ymin

    // The default texts "100000", "50", "0.01" and "1e-7" must parse to these values.
    QTest::newRow("unchanged") << 0 << QStringList() << QList<double>{100000, 50, 0.01, 1e-7};
    QTest::newRow("log10 and new ranges")
        << 1 << QStringList{"20000", "10", "1", "1e-9"} << QList<double>{20000, 10, 1, 1e-9};
    QTest::newRow("log20") << 2 << QStringList() << QList<double>{100000, 50, 0.01, 1e-7};
    // Exponent notation must parse with either case of E; for example "1.5e-1" becomes 0.15.
    QTest::newRow("exponents") << 0 << QStringList{"1e5", "5E1", "1.5e-1", "2e-10"}
                               << QList<double>{100000, 50, 0.15, 2e-10};
}

void TestTimeWindowDialog::okEmitsChoice()
{
    QFETCH(int, algorithm);
    QFETCH(QStringList, texts);
    QFETCH(QList<double>, axes);

    // The row's int is later cast straight to TEMSampleMODES, so row 1 expects the enumerator with
    // value 1, which the form test ties to SAMPLE_LOG10.
    m_dialog->findChild<QComboBox *>("comboBox")->setCurrentIndex(algorithm);
    if (!texts.isEmpty()) {
        edit("xMaxlineEdit")->setText(texts.at(0));
        edit("xMinlineEdit")->setText(texts.at(1));
        edit("yMaxlineEdit")->setText(texts.at(2));
        edit("yMinlineEdit")->setText(texts.at(3));
    }
    // The spies are created after the setup edits, so only what the OK click emits is counted.
    QSignalSpy algorithmSpy(m_dialog, &Dialog_TimeWindow::TimeWindowAlgorithmChanged);
    QSignalSpy axisSpy(m_dialog, &Dialog_TimeWindow::ChartAxisScaleChanged);
    m_dialog->show();

    QTest::mouseClick(button("pushButton"), Qt::LeftButton);

    QCOMPARE(algorithmSpy.count(), 1);
    QCOMPARE(algorithmSpy.at(0).at(0).value<TEMSampleMODES>(), TEMSampleMODES(algorithm));
    QCOMPARE(axisSpy.count(), 1);
    // The axis arguments arrive in the same order as the row's list: xmax, xmin, ymax, ymin.
    const QList<QVariant> args = axisSpy.at(0);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(args.at(i).toDouble(), axes.at(i));
    QVERIFY(!m_dialog->isVisible());
}

void TestTimeWindowDialog::cancelEmitsNothingAndKeepsTexts()
{
    QSignalSpy algorithmSpy(m_dialog, &Dialog_TimeWindow::TimeWindowAlgorithmChanged);
    QSignalSpy axisSpy(m_dialog, &Dialog_TimeWindow::ChartAxisScaleChanged);
    m_dialog->show();
    // These edits are made while the dialog is shown, so the check after reopening shows that
    // Cancel does not restore the previous texts.
    edit("xMaxlineEdit")->setText("777");
    m_dialog->findChild<QComboBox *>("comboBox")->setCurrentIndex(2);

    QTest::mouseClick(button("pushButton_2"), Qt::LeftButton);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(algorithmSpy.count(), 0);
    QCOMPARE(axisSpy.count(), 0);

    // Reopened, the dialog shows what was typed, and OK then uses it.
    m_dialog->show();
    QCOMPARE(edit("xMaxlineEdit")->text(), QStringLiteral("777"));
    QTest::mouseClick(button("pushButton"), Qt::LeftButton);
    QCOMPARE(algorithmSpy.count(), 1);
    // The combo index 2 set before Cancel is still in effect, so OK now sends SAMPLE_LOG20 and the
    // typed 777 as xmax.
    QCOMPARE(algorithmSpy.at(0).at(0).value<TEMSampleMODES>(), SAMPLE_LOG20);
    QCOMPARE(axisSpy.at(0).at(0).toDouble(), 777.0);
}

void TestTimeWindowDialog::okEmitsEveryTime()
{
    QSignalSpy algorithmSpy(m_dialog, &Dialog_TimeWindow::TimeWindowAlgorithmChanged);
    QSignalSpy axisSpy(m_dialog, &Dialog_TimeWindow::ChartAxisScaleChanged);
    // Two show-and-OK cycles with nothing edited in between.
    for (int i = 0; i < 2; ++i) {
        m_dialog->show();
        QTest::mouseClick(button("pushButton"), Qt::LeftButton);
    }
    QCOMPARE(algorithmSpy.count(), 2);
    QCOMPARE(axisSpy.count(), 2);
    // OK emits again even when nothing changed, and both emissions carry identical arguments.
    QCOMPARE(axisSpy.at(1), axisSpy.at(0));
}

void TestTimeWindowDialog::badEntriesAreRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("entry");
    // Typed input arrives as key events, so a validator can refuse single characters; setText
    // skips input validation, so pasted text must be caught when OK is pressed.
    QTest::addColumn<bool>("typed"); // key by key, or pasted whole
    QTest::addColumn<QString>("named");

    QTest::newRow("letters typed into X 最小值") << "xMinlineEdit" << "abc" << true << "X 最小值";
    QTest::newRow("letters pasted into X 最小值") << "xMinlineEdit" << "abc" << false << "X 最小值";
    QTest::newRow("empty Y 最大值") << "yMaxlineEdit" << "" << true << "Y 最大值";
    QTest::newRow("decimal comma") << "yMaxlineEdit" << "0,01" << false << "Y 最大值";
    QTest::newRow("negative time") << "xMinlineEdit" << "-10" << true << "X 最小值";
    QTest::newRow("zero time on a log axis") << "xMinlineEdit" << "0" << true << "X 最小值";
    QTest::newRow("time minimum above maximum") << "xMinlineEdit" << "200000" << true << "X 最小值";
    // xMax set to 50 equals the default xMin of 50, yet the message must name the X 最小值 field.
    QTest::newRow("time minimum equal to maximum") << "xMaxlineEdit" << "50" << true << "X 最小值";
    QTest::newRow("zero amplitude on a log axis") << "yMinlineEdit" << "0" << true << "Y 最小值";
    QTest::newRow("amplitude minimum above maximum") << "yMinlineEdit" << "1" << true << "Y 最小值";
}

// A refused entry sends neither the algorithm nor the axes, and the dialog
// stays open with a message that names the field.
void TestTimeWindowDialog::badEntriesAreRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, entry);
    QFETCH(bool, typed);
    QFETCH(QString, named);

    // While this object exists it is the active UserInteraction, so the refusal message is
    // recorded in messages and no modal box blocks the test.
    ScriptedUserInteraction user;
    QLineEdit *e = edit(qPrintable(field));
    // The field is cleared first so that keyClicks replaces the default text instead of appending
    // to it.
    e->clear();
    if (typed)
        QTest::keyClicks(e, entry);
    else
        e->setText(entry);
    // Typed letters must be refused key by key, leaving the field empty; pasted letters stay in
    // the field and must be refused at OK.
    if (typed && entry == QLatin1String("abc"))
        QCOMPARE(e->text(), QString());

    QSignalSpy algorithmSpy(m_dialog, &Dialog_TimeWindow::TimeWindowAlgorithmChanged);
    QSignalSpy axisSpy(m_dialog, &Dialog_TimeWindow::ChartAxisScaleChanged);
    m_dialog->show();
    QTest::mouseClick(button("pushButton"), Qt::LeftButton);

    QCOMPARE(algorithmSpy.count(), 0);
    QCOMPARE(axisSpy.count(), 0);
    QVERIFY(m_dialog->isVisible());
    // Exactly one message per refused click; its text is printed if the field name is missing.
    QCOMPARE(user.messages.size(), 1);
    QVERIFY2(user.messages.first().text.contains(named), qPrintable(user.messages.first().text));

    // Corrected, the same dialog takes it.
    edit("xMaxlineEdit")->setText("100000");
    edit("xMinlineEdit")->setText("50");
    edit("yMaxlineEdit")->setText("0.01");
    edit("yMinlineEdit")->setText("1e-7");
    QTest::mouseClick(button("pushButton"), Qt::LeftButton);
    // The spy has counted since before the refused click, so a count of 1 shows that the refused
    // click emitted nothing and the corrected click emitted once.
    QCOMPARE(axisSpy.count(), 1);
    QVERIFY(!m_dialog->isVisible());
}

// QTEST_MAIN supplies main() and the application object that the widgets need.
QTEST_MAIN(TestTimeWindowDialog)
#include "tst_timewindowdialog.moc"
