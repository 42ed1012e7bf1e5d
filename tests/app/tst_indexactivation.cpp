// SPDX-License-Identifier: GPL-3.0-or-later
// A double-click on the index: a station is shown without a question, a line
// is inverted after its parameters dialog, with the record the dialog leaves.
#include "Dialog_InvParameters.h"
#include "IndexActivation.h"
#include "LoadedSurvey.h"
#include "SurveyBrowser.h"
#include "SurveyOpening.h"
#include "SurveyProjectPlan.h"
#include "TemporaryWorkingDirectory.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace SurveyProjectPlan;

// Checks what a double-click on the survey index does, through IndexActivation sitting over a
// SurveyBrowser. init() writes a one-line project into a temporary working directory. open() then
// builds the session, survey, browser and activation in that order, each later object pointing at
// the earlier ones. The parameters dialog is modal, so each test queues a zero-delay timer before
// activate(). That timer fires inside the dialog's event loop if the dialog opens, and the
// browser's signals are read afterwards to see what was shown or inverted.
class TestIndexActivation : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void stationIsShownWithoutTheDialog();
    void lineAsksAndInvertsWithTheRecordLeft_data();
    void lineAsksAndInvertsWithTheRecordLeft();

private:
    bool open(const QString &fileName);

    std::unique_ptr<OrovaTest::TemporaryWorkingDirectory> m_dir;
    std::unique_ptr<LibKIVO> m_session;
    std::unique_ptr<LoadedSurvey> m_survey;
    std::unique_ptr<SurveyBrowser> m_browser;
    std::unique_ptr<IndexActivation> m_activation;
};

void TestIndexActivation::init()
{
    // parameters.ini of a confirmed dialog goes to the working directory.
    m_dir = std::make_unique<OrovaTest::TemporaryWorkingDirectory>();
    QVERIFY(m_dir->isValid());
    ProjectPlan plan;
    // One line of four evenly spaced stations; the station test below expects index 2 to carry the
    // name 120.
    plan.lines = {LinePlan{2.0, 0, 0, evenlySpaced(4, 100.0, 10.0)}};
    QVERIFY(writeProject(m_dir->filePath(QStringLiteral("s.OROVA")), plan));
    QVERIFY(open(m_dir->filePath(QStringLiteral("s.OROVA"))));
}

void TestIndexActivation::cleanup()
{
    // Resetting in the reverse order of open() removes each object before the ones it points at.
    // The working directory goes last, after the session has let go of the file.
    m_activation.reset();
    m_browser.reset();
    m_survey.reset();
    m_session.reset();
    m_dir.reset();
}

bool TestIndexActivation::open(const QString &fileName)
{
    m_session = std::make_unique<LibKIVO>();
    // If the session cannot use the file, the later members stay unset and init() fails its check.
    if (!m_session->SetSQLiteName(fileName))
        return false;
    m_survey = SurveyOpening::open(m_session.get()).survey;
    m_browser = std::make_unique<SurveyBrowser>();
    m_browser->setSurvey(m_session.get(), m_survey.get());
    m_activation = std::make_unique<IndexActivation>(m_browser.get());
    // Succeeds only when a survey was loaded and it has lines.
    return m_survey && m_survey->lines();
}

void TestIndexActivation::stationIsShownWithoutTheDialog()
{
    QList<double> shownStations;
    connect(m_browser.get(), &SurveyBrowser::RawDataChanged, this,
            [&shownStations](const StationDecay &decay) { shownStations << decay.stationName; });
    QSignalSpy line(m_browser.get(), &SurveyBrowser::curParamChanged);
    bool asked = false;
    // The timer needs the event loop. It runs inside the dialog's modal loop if activate() opens
    // the dialog; otherwise it runs only at the processEvents() below, where the dialog is not
    // visible and asked stays false.
    QTimer::singleShot(0, m_activation.get(), [this, &asked] {
        // Had the dialog opened, it would be closed here.
        if (m_activation->dialog()->isVisible()) {
            asked = true;
            m_activation->dialog()->reject();
        }
    });
    m_activation->activate(0, 2, -1, workingParam());
    QCOMPARE(shownStations, QList<double>{120.0});
    QCOMPARE(line.count(), 0);
    QCoreApplication::processEvents();
    QVERIFY(!asked);
}

void TestIndexActivation::lineAsksAndInvertsWithTheRecordLeft_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("cancelled") << false;
    QTest::newRow("confirmed") << true;
}

void TestIndexActivation::lineAsksAndInvertsWithTheRecordLeft()
{
    QFETCH(bool, confirm);
    InvParam shown = workingParam();
    shown.InvMethod = TransformMethod::TunnelFace;
    InvParam edited = workingParam();
    edited.InvMethod = TransformMethod::ApparentResistivity;
    edited.MinTopo = 150.0;
    edited.CurOffTime = 999.0;

    // curParamChanged carries the record the inversion uses, and Graph2DCoutour counts the
    // sections drawn.
    QSignalSpy used(m_browser.get(), &SurveyBrowser::curParamChanged);
    QSignalSpy section(m_browser.get(), &SurveyBrowser::Graph2DCoutour);
    Dialog_InvParameters *dialog = m_activation->dialog();
    bool wasOpen = false;
    TransformMethod dialogMethod = TransformMethod::TransientRelaxation;
    // This runs while the modal dialog is open. Confirming sends edited through ParametersChanged
    // before accepting, as the dialog's own OK would.
    QTimer::singleShot(0, dialog, [&] {
        wasOpen = dialog->isVisible();
        dialogMethod = dialog->param().InvMethod;
        if (confirm) {
            emit dialog->ParametersChanged(edited);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    // A station index of -1 selects the whole line, which opens the parameters dialog; activate()
    // returns only after the timer above has closed it.
    m_activation->activate(0, -1, -1, shown);

    QVERIFY(wasOpen);
    // The dialog showed the record it was handed.
    QCOMPARE(dialogMethod, TransformMethod::TunnelFace);
    QCOMPARE(used.count(), 1);
    const InvParam record = used.at(0).at(0).value<InvParam>();
    // Cancelling still inverts, with the record that was shown; confirming uses the edited method
    // and minimum.
    QCOMPARE(record.InvMethod, confirm ? TransformMethod::ApparentResistivity : TransformMethod::TunnelFace);
    QCOMPARE(record.MinTopo, confirm ? 150.0 : shown.MinTopo);
    // The turn-off time stays the shown station's.
    QCOMPARE(record.CurOffTime, shown.CurOffTime);
    // Exactly one section is drawn, whether the dialog was confirmed or cancelled.
    QCOMPARE(section.count(), 1);
}

QTEST_MAIN(TestIndexActivation)
#include "tst_indexactivation.moc"
