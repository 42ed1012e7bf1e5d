// SPDX-License-Identifier: GPL-3.0-or-later
// The operator's whole session through the real widgets on a generated
// survey: open, double-click a station, drag one of its channel values,
// save, close, reopen, double-click a line and export the three result files.
#include "WorkstationFixture.h"

#include "ArrayCodec.h"
#include "Chart.h"
#include "ChartView.h"
#include "DataModel_Index.h"
#include "SurveyDocument.h"
#include "Data_Line.h"
#include "Data_Point.h"
#include "Form_1DGraph.h"
#include "Form_ProjectIndex.h"
#include "KIVO_Collection.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QTextStream>
#include <QTimer>
#include <QTreeView>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QScatterSeries>

#include <cmath>
#include <functional>

namespace {

QVector<double> decoded(const QByteArray &blob)
{
    return SurveyWriter::decode(blob);
}

QStringList fileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&f);
    in.setCodec("UTF-8");
    QStringList lines;
    while (!in.atEnd())
        lines << in.readLine();
    return lines;
}

} // namespace

class TestWorkflow : public QObject
{
    Q_OBJECT

private slots:
    void editSaveReopenAndExport();

private:
    // Double-clicks a row of the index view as the operator does.
    static void doubleClickRow(QTreeView *tree, const QModelIndex &index);
    // Runs `trigger`, rejecting the modal dialog it opens (if any).
    static bool rejectingModal(const std::function<void()> &trigger);
};

void TestWorkflow::doubleClickRow(QTreeView *tree, const QModelIndex &index)
{
    tree->scrollTo(index);
    const QRect rect = tree->visualRect(index);
    QVERIFY(rect.isValid());
    // A real double-click: press and release, then the double-click press
    // and its release (QTest's double-click alone lacks the first click).
    QWidget *viewport = tree->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, rect.center());
}

bool TestWorkflow::rejectingModal(const std::function<void()> &trigger)
{
    bool seen = false;
    QTimer::singleShot(0, [&seen]() {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            seen = true;
            dialog->reject();
        }
    });
    trigger();
    return seen;
}

void TestWorkflow::editSaveReopenAndExport()
{
    WorkstationFixture fx;
    QVERIFY(fx.isReady());
    MainWindow *window = fx.window();
    window->resize(1280, 800);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    QVERIFY(fx.open());
    DataModel_Index *model = window->dataModelIndex();
    QTreeView *tree = window->projectIndexForm()->treeView();
    QCOMPARE(model->rowCount(), fx.plan().lines);
    const StoredStations processed = readStations(fx.projectPath());
    for (const StoredStation &s : processed)
        QCOMPARE(s.isSampled, 1);

    // --- a station: expand its line and double-click it in the tree ---
    const int lineRow = 0;
    const int pointRow = 3;
    const QModelIndex lineIndex = model->index(lineRow, 0);
    tree->expand(lineIndex);
    const QModelIndex pointIndex = model->index(pointRow, 0, lineIndex);
    QVERIFY(pointIndex.isValid());
    Data_Line *line = window->document()->lines()->at(lineRow);
    const double lineName = line->name();
    const double stationName = line->refDataPoint()->at(pointRow)->name();
    const auto key = qMakePair(lineName, stationName);
    QCOMPARE(model->data(pointIndex, Qt::DisplayRole).toString(), QString::number(stationName, 'f', 1));

    doubleClickRow(tree, pointIndex);
    auto *pointView = window->findChild<Form_1DGraph *>();
    QVERIFY(pointView);
    QVERIFY(pointView->isVisible());
    QCOMPARE(window->centralWidget()->layout()->itemAt(0)->widget(), pointView);
    QCOMPARE(window->currentLine(), lineRow);
    QCOMPARE(window->currentPoint(), pointRow);
    QCOMPARE(pointView->chart()->title(),
             QStringLiteral("%1线 %2点").arg(lineName).arg(stationName));

    // The chart shows the stored channels (absolute values) over their times.
    const StoredStation before = processed.value(key);
    const QVector<double> storedValues = decoded(before.blobs.at(0));
    const QVector<double> storedTimes = decoded(before.blobs.at(2));
    QtCharts::QScatterSeries *red = pointView->decayPoints();
    QVector<QPointF> shown = red->pointsVector();
    QCOMPARE(shown.size(), storedValues.size());
    QVERIFY(shown.size() > 8);
    for (int i = 0; i < shown.size(); ++i) {
        QCOMPARE(shown.at(i).x(), storedTimes.at(i));
        QCOMPARE(shown.at(i).y(), std::fabs(storedValues.at(i)));
    }

    // --- drag one red point upwards with the mouse ---
    // A channel inside the axis range, so its marker is on the plot area.
    auto *yAxis = pointView->decayAxisY();
    auto *xAxis = pointView->decayAxisX();
    int channel = -1;
    for (int i = shown.size() / 2; i >= 0; --i) {
        const QPointF p = shown.at(i);
        if (p.x() > xAxis->min() && p.x() < xAxis->max() && p.y() > yAxis->min() * 10 && p.y() < yAxis->max() / 10) {
            channel = i;
            break;
        }
    }
    QVERIFY2(channel >= 0, "no channel inside the decay chart's axes");
    Chart *chart = pointView->chart();
    ChartView *view = pointView->chartView();
    QWidget *viewport = view->viewport();
    const QPoint from = view->mapFromScene(chart->mapToScene(chart->mapToPosition(shown.at(channel), red)));
    const QPoint to = from - QPoint(0, 40);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    QVERIFY(chart->isPicking());
    QCOMPARE(chart->pickedPoint(), shown.at(channel));
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
    QVERIFY(!chart->isPicking());

    const QVector<QPointF> edited = red->pointsVector();
    QCOMPARE(edited.size(), shown.size());
    const double draggedValue = edited.at(channel).y();
    // Independent of the drag arithmetic: the chart's own pixel-to-value mapping.
    const double atPixel = chart->mapToValue(chart->mapFromScene(view->mapToScene(to)), red).y();
    ORV_COMPARE_NEAR(draggedValue, atPixel, 0.05);
    QVERIFY(draggedValue > 2.0 * shown.at(channel).y());
    for (int i = 0; i < edited.size(); ++i) {
        if (i != channel)
            QCOMPARE(edited.at(i), shown.at(i));
    }
    // The edit reaches the station's profile at once.
    QVERIFY(pointView->currentStationIndex() >= 0);
    QCOMPARE(pointView->sectionMatrix().at(channel).at(pointView->currentStationIndex()), draggedValue);

    // --- save, close, reopen and read the stored station back ---
    fx.action("actionSave")->trigger();
    fx.action("actionClose")->trigger();
    QVERIFY(!window->session());
    QVERIFY(!pointView->isVisible());

    StoredStations saved = readStations(fx.projectPath());
    QVERIFY(fx.open());
    QVERIFY(readStations(fx.projectPath()) == saved); // reopening processes nothing again
    const StoredStation after = saved.value(key);
    QCOMPARE(after.isSampled, 1);
    QCOMPARE(after.use, 1);
    QVector<double> expected;
    for (double v : storedValues)
        expected << std::fabs(v);
    expected[channel] = draggedValue;
    QCOMPARE(decoded(after.blobs.at(0)), expected);
    // The first-extracted values, the times and the other tables are untouched.
    for (int c = 1; c < channelColumns().size(); ++c)
        QVERIFY2(after.blobs.at(c) == before.blobs.at(c), qPrintable(channelColumns().at(c)));
    // So are all other stations.
    for (auto it = processed.cbegin(); it != processed.cend(); ++it) {
        if (it.key() != key)
            QVERIFY(saved.value(it.key()).blobs == it.value().blobs);
    }

    // --- the whole line: double-click its row, answer the parameters dialog ---
    const QModelIndex reopenedLine = model->index(lineRow, 0);
    QVERIFY(rejectingModal([&]() { doubleClickRow(tree, reopenedLine); }));
    auto *sectionView = window->findChild<QWidget *>(QStringLiteral("Form_2DGraph"));
    QVERIFY(sectionView && sectionView->isVisible());
    QVERIFY(!pointView->isVisible());
    QVERIFY(!window->lineInvDataList().isEmpty());

    const QString base = fx.filePath(QStringLiteral("line"));
    for (const char *ending : {".1d.dat", ".2d.dat", ".raw.dat"}) {
        fx.user().saveAnswers.enqueue(base + QLatin1String(ending));
        fx.action("actionExport")->trigger();
    }
    QCOMPARE(fx.user().saveRequests.size(), 3);
    QStringList messages;
    for (const auto &m : fx.user().messages)
        messages << m.text;
    QCOMPARE(messages, (QStringList{QStringLiteral("保存数据成功"), QStringLiteral("二维反演数据保存成功"),
                                    QStringLiteral("剖面数据保存成功")}));

    const int stations = fx.plan().stations;
    QVector<double> names;
    for (int s = 0; s < stations; ++s)
        names << fx.plan().stationName(s);

    // Per-station inversion: name, depth, resistivity; every station, the
    // same number of layers each, depths going down.
    const QStringList oneD = fileLines(base + QStringLiteral(".1d.dat"));
    QVERIFY(!oneD.isEmpty());
    QMap<double, QVector<double> > depthsByStation;
    for (const QString &row : oneD) {
        const QStringList f = row.split(QLatin1Char(','));
        QCOMPARE(f.size(), 3);
        bool ok[3];
        const double name = f[0].toDouble(&ok[0]);
        const double depth = f[1].toDouble(&ok[1]);
        const double rho = f[2].toDouble(&ok[2]);
        QVERIFY2(ok[0] && ok[1] && ok[2], qPrintable(row));
        QVERIFY2(names.contains(name), qPrintable(row));
        QVERIFY2(depth <= 0.0 && rho > 0.0, qPrintable(row));
        depthsByStation[name] << depth;
    }
    QCOMPARE(depthsByStation.size(), stations);
    const int layers = depthsByStation.first().size();
    QVERIFY(layers > 1);
    for (const QVector<double> &depths : depthsByStation) {
        QCOMPARE(depths.size(), layers);
        for (int j = 1; j < depths.size(); ++j)
            QVERIFY(depths[j] < depths[j - 1]);
    }

    // Gridded inversion: positions along the line, only real cells.
    const QStringList twoD = fileLines(base + QStringLiteral(".2d.dat"));
    QVERIFY(!twoD.isEmpty());
    for (const QString &row : twoD) {
        const QStringList f = row.split(QLatin1Char(','));
        QCOMPARE(f.size(), 3);
        const double x = f[0].toDouble();
        QVERIFY2(x >= names.first() && x <= names.last(), qPrintable(row));
        QVERIFY2(f[2].toDouble() > 1e-18, qPrintable(row));
    }

    // Raw section: a header of station names, then one row per channel with
    // its time and one value per station; the edited channel is in it.
    const QStringList raw = fileLines(base + QStringLiteral(".raw.dat"));
    QCOMPARE(raw.size(), 1 + storedTimes.size());
    QStringList header = raw.first().split(QLatin1Char(','));
    QCOMPARE(header.takeFirst(), QStringLiteral("时间(us)\\点号(m)"));
    QStringList expectedNames;
    for (double n : names)
        expectedNames << QString::number(n, 'g', 6);
    QCOMPARE(header, expectedNames);
    const int column = 1 + names.indexOf(stationName);
    for (int i = 0; i < storedTimes.size(); ++i) {
        const QStringList f = raw.at(1 + i).split(QLatin1Char(','));
        QCOMPARE(f.size(), 1 + stations);
        ORV_COMPARE_NEAR(f[0].toDouble(), storedTimes.at(i), 1e-5);
        ORV_COMPARE_NEAR(f[column].toDouble(), expected.at(i), 1e-5);
    }
}

QTEST_MAIN(TestWorkflow)
#include "tst_workflow.moc"
