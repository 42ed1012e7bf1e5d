// SPDX-License-Identifier: GPL-3.0-or-later
#include "Form_Recordings.h"
#include "ui_Form_Recordings.h"

#include "Data_Calc.h"
#include "Data_CalcTimeWindow.h"
#include "Data_Line.h"
#include "Data_Point.h"
#include "KIVO_Collection.h"
#include "LibKIVO.h"
#include "RecordingUseCommand.h"
#include "RecordingUseEdits.h"
#include "ReprocessStationCommand.h"
#include "StationReprocessor.h"
#include "UserInteraction.h"
#include "WindowTable.h"

#include <QDateTime>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QUndoStack>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace QtCharts;

namespace {

// Used recordings are drawn blue and unused ones grey; rows whose use switch has not yet been
// written to the project get the pale yellow background.
const QColor kUsedColour(31, 97, 181);
const QColor kUnusedColour(165, 165, 165);
const QColor kPendingBackground(255, 243, 196);
constexpr int kMaxCurvePoints = 400;

// Points of a decay on logarithmic axes, at most about kMaxCurvePoints of
// them evenly spread in log time: a recording holds thousands of samples
// that would merge into the same pixels anyway.
QVector<QPointF> logDecimated(const QVector<double> &times, const QVector<double> &values)
{
    QVector<QPointF> points;
    // Only the common length of the two vectors is read; surplus entries of the longer one are
    // ignored.
    const int n = std::min(times.size(), values.size());
    double tMin = std::numeric_limits<double>::infinity();
    double tMax = 0.0;
    // The first pass finds the range of positive, finite times, the only ones a log axis can show.
    for (int i = 0; i < n; ++i) {
        if (times.at(i) > 0.0 && std::isfinite(times.at(i))) {
            tMin = std::min(tMin, times.at(i));
            tMax = std::max(tMax, times.at(i));
        }
    }
    // With no usable time the curve is empty.
    if (!(tMax > 0.0) || !std::isfinite(tMin))
        return points;
    // Example: times from 10 to 100000 µs span 4 decades, so step = 4 / 400 = 0.01 decade, one
    // point per rise of about 2.3 % in time.
    const double step = (std::log10(tMax) - std::log10(tMin)) / kMaxCurvePoints;
    // Starting at minus infinity keeps the first valid sample.
    double last = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) {
        const double t = times.at(i);
        const double v = values.at(i);
        // Samples with a zero, negative or non-finite time or value are skipped, as log axes
        // cannot draw them.
        if (!(t > 0.0) || !(v > 0.0) || !std::isfinite(t) || !std::isfinite(v))
            continue;
        const double logT = std::log10(t);
        // A sample is kept once its log time lies a full step past the last kept one; the sample
        // at the last index is kept too when it is valid, so the curve reaches its end. If all
        // times are equal the step is 0 and every valid sample is kept.
        if (logT - last >= step || i == n - 1) {
            points.append(QPointF(t, v));
            last = logT;
        }
    }
    return points;
}

// Milliseconds since the epoch: the time of day in the list, the date with
// it in the tooltip; anything else is shown as stored.
bool isEpochMilliseconds(qlonglong startTime)
{
    // Values between 1990 and 2100 UTC count as milliseconds since the epoch; a small counter such
    // as 12345 falls outside and is shown as the bare number.
    const qlonglong from = QDateTime(QDate(1990, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const qlonglong to = QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    return startTime >= from && startTime <= to;
}

QString startTimeText(qlonglong startTime, const QString &format)
{
    if (!isEpochMilliseconds(startTime))
        return QString::number(startTime);
    // Shown in local time, in the format the caller passes.
    return QDateTime::fromMSecsSinceEpoch(startTime, Qt::LocalTime).toString(format);
}

QString numberText(double value, int decimals)
{
    // Non-finite values, such as a missing current, are shown as a dash.
    return std::isfinite(value) ? QString::number(value, 'f', decimals) : QStringLiteral("—");
}

} // namespace

Form_Recordings::Form_Recordings(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::Form_Recordings)
{
    ui->setupUi(this);

    // Both calculators are children of this widget; the recordings, the calibration loader and the
    // reprocessing commands all use these same two.
    m_calc = new Data_Calc(this);
    m_timeWindow = new Data_CalcTimeWindow(this);
    m_recordings.reset(new StationRecordings(m_calc, m_timeWindow));

    // The chart has no parent here; QChartView takes ownership of it below.
    m_chart = new QChart;
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->setMargins(QMargins(2, 2, 2, 2));
    // Both axes are base-10 logarithmic; eight minor ticks mark the multiples 2 to 9 within each
    // decade.
    m_axisX = new QLogValueAxis;
    m_axisY = new QLogValueAxis;
    m_axisX->setTitleText(tr("时间 (μs)"));
    m_axisX->setLabelFormat(QStringLiteral("%g"));
    m_axisY->setLabelFormat(QStringLiteral("%.0E"));
    for (QLogValueAxis *axis : {m_axisX, m_axisY}) {
        axis->setBase(10);
        axis->setMinorTickCount(8);
    }
    m_chart->addAxis(m_axisX, Qt::AlignBottom);
    m_chart->addAxis(m_axisY, Qt::AlignLeft);
    m_chartView = new QChartView(m_chart, ui->chartHost);
    m_chartView->setObjectName(QStringLiteral("chartViewRecordings"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumSize(280, 150);
    ui->tableRecordings->setMinimumHeight(90);
    ui->chartLayout->addWidget(m_chartView);
    // The chart needs the room: QtCharts elides the axis labels of a chart
    // squeezed below its preferred size.
    ui->splitter->setStretchFactor(0, 2);
    ui->splitter->setStretchFactor(1, 3);

    QHeaderView *header = ui->tableRecordings->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setStretchLastSection(true);

    connect(ui->tableRecordings, &QTableWidget::itemChanged, this, &Form_Recordings::onItemChanged);
    connect(ui->tableRecordings, &QTableWidget::itemSelectionChanged, this, &Form_Recordings::onSelectionChanged);
    // The button ignores the result; reprocessStation returns it for callers that run it directly.
    connect(ui->pushButtonReprocess, &QPushButton::clicked, this, [this] { reprocessStation(); });

    // An own edits object is set before clear, which needs a non-null m_useEdits;
    // setRecordingUseEdits can later replace it with a shared one.
    setRecordingUseEdits(new RecordingUseEdits(this));
    clear();
}

void Form_Recordings::setRecordingUseEdits(RecordingUseEdits *edits)
{
    // A null or unchanged edits object is ignored, which avoids duplicate connections.
    if (!edits || edits == m_useEdits)
        return;
    // Only the old object's connections are dropped; it is not deleted here.
    if (m_useEdits)
        disconnect(m_useEdits, nullptr, this, nullptr);
    m_useEdits = edits;
    connect(m_useEdits, &RecordingUseEdits::changed, this, &Form_Recordings::onPendingChanged);
    connect(m_useEdits, &RecordingUseEdits::channelsReplaced, this, &Form_Recordings::onChannelsReplaced);
    // The outcome is kept so that reprocessStation can read it right after the command has run.
    connect(m_useEdits, &RecordingUseEdits::reprocessed, this,
            [this](const StationReprocessReport &report) { m_lastOutcome = report.outcome; });
}

Form_Recordings::~Form_Recordings()
{
    delete ui;
}

void Form_Recordings::setOrientation(Qt::Orientation orientation)
{
    ui->splitter->setOrientation(orientation);
}

void Form_Recordings::setUndoStack(QUndoStack *stack)
{
    m_undoStack = stack;
}

QTableWidget *Form_Recordings::table() const
{
    return ui->tableRecordings;
}

QPushButton *Form_Recordings::reprocessButton() const
{
    return ui->pushButtonReprocess;
}

bool Form_Recordings::isUsed(int index) const
{
    // Indices out of range count as unused.
    return index >= 0 && index < m_recordings->count() && m_recordings->recording(index).used;
}

int Form_Recordings::pendingCount() const
{
    int count = 0;
    // Only the shown station's recordings are counted, not every pending switch the edits object
    // holds.
    for (const StationRecordings::Recording &r : m_recordings->recordings()) {
        if (m_useEdits->isPending(r.sampleId))
            ++count;
    }
    return count;
}

void Form_Recordings::showLinePoint(int iLine, int iPoint, KIVO_Collection<Data_Line> *lines, int mode)
{
    Data_Point *point = nullptr;
    // Any bad index or missing collection leaves the point null, which shows the empty state.
    if (lines && iLine >= 0 && iLine < lines->count()) {
        Data_Line *line = lines->at(iLine);
        KIVO_Collection<Data_Point> *points = line ? line->refDataPoint() : nullptr;
        if (points && iPoint >= 0 && iPoint < points->count())
            point = points->at(iPoint);
    }
    showStation(point, mode);
}

void Form_Recordings::showStation(Data_Point *point, int mode)
{
    LibKIVO *session = point ? point->session() : nullptr;
    if (session != m_session) {
        // Sample IDs belong to one project file.
        m_useEdits->clear();
        m_session = session;
    }
    m_point = point;
    // m_mode is later used to index the three window names in stationLabel.
    m_mode = storedValue(windowTableOr(mode, WindowTable::OV18));
    reload();
}

void Form_Recordings::clear()
{
    // Point, pending switches and session are all dropped, so reload shows the empty state.
    m_point = nullptr;
    m_useEdits->clear();
    m_session = nullptr;
    reload();
}

void Form_Recordings::reload()
{
    bool shown = false;
    if (m_point) {
        // The calibration curve as the first open reads it, so that the
        // recordings of a calibrated station are in its channels' units.
        StationReprocessor calibration(m_calc, m_timeWindow);
        // The calibration is read anew on each reload, from the shown point's session.
        calibration.loadProjectCalibration(m_point->session());
        m_recordings->setCalibration(calibration.calibrationTimes(), calibration.calibrationValues());
        shown = m_recordings->read(m_point);
    }
    // Without a point, or when reading fails, recordings and outliers are emptied and empty error
    // bars are sent, so the decay chart drops the old ones.
    if (!shown) {
        m_recordings->read(nullptr);
        m_outliers.clear();
        rebuild();
        emit standardErrorsChanged({}, {});
        return;
    }

    // Error bars describe the stored channels: the recordings the file uses.
    emit standardErrorsChanged(m_recordings->storedChannelTimes(m_mode), m_recordings->standardErrors(m_mode));

    // Each recording's stored use is noted first; a pending switch for that sample ID, for
    // instance one restored by undo, then overrides the displayed use without touching the file.
    for (int i = 0; i < m_recordings->count(); ++i) {
        const int id = m_recordings->recording(i).sampleId;
        const bool stored = m_recordings->recording(i).used;
        m_useEdits->noteStored(id, stored);
        if (m_useEdits->used(id, stored) != stored)
            m_recordings->setUsed(i, !stored);
    }
    // Outliers are assessed after the pending switches are applied, in the current time window.
    m_outliers = RecordingOutliers::assess(*m_recordings, m_mode);
    rebuild();
}

void Form_Recordings::onPendingChanged()
{
    // Each recording takes its use from the pending edits, falling back to the noted stored value,
    // or to its own flag if none was noted; only flags that differ are changed before the redraw.
    const QMap<int, bool> &stored = m_useEdits->stored();
    for (int i = 0; i < m_recordings->count(); ++i) {
        const StationRecordings::Recording &r = m_recordings->recording(i);
        const bool used = m_useEdits->used(r.sampleId, stored.value(r.sampleId, r.used));
        if (used != r.used)
            m_recordings->setUsed(i, used);
    }
    rebuild();
}

void Form_Recordings::onChannelsReplaced(int pointId)
{
    // The point ID is not compared, so any replacement reloads the shown station.
    Q_UNUSED(pointId)
    // The shown station's recordings as the file holds them now.
    reload();
}

void Form_Recordings::setRecordingUsed(int index, bool used)
{
    // An out-of-range index or an unchanged use does nothing, so no empty command reaches the
    // stack.
    if (index < 0 || index >= m_recordings->count() || isUsed(index) == used)
        return;
    const int sampleId = m_recordings->recording(index).sampleId;
    // The station name is written with one decimal, e.g. 12.5, and the recording is numbered from
    // 1, as in the table.
    const QString station = m_point ? QString::number(m_point->name(), 'f', 1) : QString();
    const QString text = used ? tr("启用测点 %1 的记录 %2").arg(station).arg(index + 1)
                              : tr("停用测点 %1 的记录 %2").arg(station).arg(index + 1);
    // Either path changes only the pending edits; as the pending label says, they reach the
    // project when the station is reprocessed.
    if (m_undoStack)
        m_undoStack->push(new RecordingUseCommand(m_useEdits, sampleId, used, text));
    else
        m_useEdits->setUsed(sampleId, used);
}

// Needs a shown point; only reprocessStation calls it, after that check.
QString Form_Recordings::confirmationText(int savedEdits, int unsavedEdits) const
{
    QStringList edits;
    // Only non-zero kinds are listed, e.g. 2 saved and 0 unsaved edits give one item.
    if (savedEdits > 0)
        edits << tr("已保存的编辑值 %1 个").arg(savedEdits);
    if (unsavedEdits > 0)
        edits << tr("未保存的拖动 %1 个").arg(unsavedEdits);
    return tr("测点 %1 的通道值已编辑：%2。\n"
              "重新处理将用勾选的 %3 条记录（共 %4 条）和当前标定文件重新计算三种时窗的全部通道值，"
              "原始列（RAW）也一并替换，这些编辑将被替换（可撤销）。\n是否继续？")
        .arg(QString::number(m_point->name(), 'f', 1), edits.join(tr("，")))
        .arg(m_recordings->usedCount())
        .arg(m_recordings->count());
}

bool Form_Recordings::reprocessStation()
{
    // A missing point, a time-series station or a station without recordings returns false without
    // a message.
    if (!m_point || m_point->kind() == StationKind::TimeSeries || m_recordings->count() == 0)
        return false;
    const QString station = QString::number(m_point->name(), 'f', 1);
    if (m_recordings->usedCount() == 0) {
        UserInteraction::instance()->warning(this, tr("重新处理测点"),
                                             tr("测点 %1 没有勾选的记录：至少需要使用一条记录。").arg(station));
        return false;
    }

    // Saved edits are counted in the point's channels; unsaved drags come from the m_unsavedEdits
    // callback, or 0 when none is set.
    const int saved = StationReprocessor::editedChannelCount(*m_point);
    const int unsaved = m_unsavedEdits ? m_unsavedEdits() : 0;
    // The user is asked only when edits would be replaced, with Cancel as the default answer.
    if (saved + unsaved > 0) {
        const QMessageBox::StandardButton answer = UserInteraction::instance()->question(
            this, tr("重新处理测点"), confirmationText(saved, unsaved), QMessageBox::Yes | QMessageBox::Cancel,
            QMessageBox::Cancel);
        if (answer != QMessageBox::Yes)
            return false;
    }

    // Every shown recording goes into the map as 1 or 0 by sample ID, whether or not its use was
    // switched.
    QMap<int, int> use;
    for (const StationRecordings::Recording &r : m_recordings->recordings())
        use.insert(r.sampleId, r.used ? 1 : 0);
    auto *command = new ReprocessStationCommand(m_useEdits, m_point, use, m_calc, m_timeWindow,
                                                tr("重新处理测点 %1").arg(station));
    // -1 stays if the command reports no outcome, which then counts as a failure; the reprocessed
    // signal overwrites it while redo runs.
    m_lastOutcome = -1;
    if (m_undoStack) {
        // The stack deletes a command that turned obsolete in its first run.
        m_undoStack->push(command);
    } else {
        // Without a stack the command runs once and is deleted, so the change cannot be undone.
        command->redo();
        delete command;
    }
    // True only for the Processed outcome.
    return m_lastOutcome == PointProcessor::Processed;
}

// ---- display ----------------------------------------------------------------

QString Form_Recordings::stationLabel() const
{
    if (!m_point)
        return tr("未选择测点");
    const int count = m_recordings->count();
    if (count == 0)
        return tr("测点 %1：没有记录").arg(m_point->name(), 0, 'f', 1);
    // Counts the recordings the last assessment marked as outliers.
    int outliers = 0;
    for (const RecordingOutliers::Assessment &a : m_outliers)
        outliers += a.outlier ? 1 : 0;
    // m_mode indexes this table, so it must lie in 0..2.
    static const char *const modeNames[] = {"OV18", "LOG10", "LOG20"};
    QString text = tr("测点 %1：%2 条记录，使用 %3 条；关断时间 %4 μs；时窗 %5")
                       .arg(QString::number(m_point->name(), 'f', 1))
                       .arg(count)
                       .arg(m_recordings->usedCount())
                       .arg(numberText(m_recordings->stationOffTimeUs(), 1))
                       .arg(QLatin1String(modeNames[m_mode]));
    if (outliers > 0)
        text += tr("；离群记录 %1 条").arg(outliers);
    if (m_recordings->isCalibrated())
        text += tr("；已标定");
    return text;
}

void Form_Recordings::rebuild()
{
    fillTable();
    drawChart();
    ui->labelStation->setText(stationLabel());
    const int pending = pendingCount();
    ui->labelPending->setText(pending > 0 ? tr("%1 条记录的使用状态已更改，点击“重新处理测点”后写入工程。").arg(pending)
                                          : QString());
    // The same conditions as the early checks of reprocessStation, so the button is enabled only
    // when a click can go on to reprocess.
    const bool processable = m_point && m_point->kind() != StationKind::TimeSeries && m_recordings->count() > 0;
    ui->pushButtonReprocess->setEnabled(processable && m_recordings->usedCount() > 0);
}

void Form_Recordings::fillTable()
{
    QTableWidget *table = ui->tableRecordings;
    // m_filling makes onItemChanged ignore the check states set below, which would otherwise come
    // back as user switches.
    m_filling = true;
    const int count = m_recordings->count();
    // Existing items are reused; only the row count is adjusted.
    if (table->rowCount() != count)
        table->setRowCount(count);
    // Missing cells are created on demand, selectable but not editable.
    auto cell = [table](int row, int column) {
        QTableWidgetItem *item = table->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            table->setItem(row, column, item);
        }
        return item;
    };
    const QIcon warningIcon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (int row = 0; row < count; ++row) {
        const StationRecordings::Recording &r = m_recordings->recording(row);
        const bool pending = m_useEdits->isPending(r.sampleId);

        QTableWidgetItem *use = cell(row, UseColumn);
        // Only the use column gets a user check box.
        use->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        use->setCheckState(r.used ? Qt::Checked : Qt::Unchecked);
        use->setText(pending ? tr("待处理") : QString());
        use->setToolTip(pending ? tr("使用状态已更改，尚未写入工程：点击“重新处理测点”后生效") : QString());

        cell(row, StartColumn)->setText(startTimeText(r.startTime, QStringLiteral("hh:mm:ss.zzz")));
        cell(row, StartColumn)->setToolTip(startTimeText(r.startTime, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));
        cell(row, CurrentColumn)->setText(numberText(r.currentA, 3));
        // An off time of 0 or less means none was detected.
        cell(row, OffTimeColumn)->setText(r.offTimeUs > 0.0 ? numberText(r.offTimeUs, 1) : tr("未检测到"));
        cell(row, CountColumn)->setText(QString::number(r.valueCount));

        QTableWidgetItem *check = cell(row, CheckColumn);
        // Rows without an assessment, such as when the assessment has fewer entries than the table
        // has rows, get a default Assessment.
        const RecordingOutliers::Assessment a =
            row < m_outliers.size() ? m_outliers.at(row) : RecordingOutliers::Assessment();
        QString figure;
        // No gate had enough recordings to judge.
        if (a.gates == 0) {
            figure = tr("时窗不足（每个时窗至少需要 %1 条记录），无法判断").arg(RecordingOutliers::kMinRecordingsAtGate);
        } else {
            // Example: 6 of 20 gates departing give 30 %.
            figure = tr("%1 个时窗中有 %2 个（%3%）偏离各记录中值超过 %4 倍中位绝对偏差（对数幅值），最大偏离 %5 倍")
                         .arg(a.gates)
                         .arg(a.departing)
                         .arg(QString::number(100.0 * a.fraction(), 'f', 0))
                         .arg(RecordingOutliers::kThresholdMads)
                         .arg(QString::number(a.largestMads, 'f', 1));
        }
        check->setIcon(a.outlier ? warningIcon : QIcon());
        check->setText(a.outlier ? tr("离群") : (a.gates > 0 ? tr("正常") : tr("—")));
        check->setToolTip(a.outlier ? tr("离群记录：%1").arg(figure) : figure);

        // Pending rows are tinted in every cell and unused rows get dark grey text; the outlier
        // tooltip is copied to every column except the use, check and start columns, which keep
        // their own.
        for (int column = 0; column < table->columnCount(); ++column) {
            QTableWidgetItem *item = cell(row, column);
            item->setBackground(pending ? QBrush(kPendingBackground) : QBrush());
            item->setForeground(r.used ? QBrush() : QBrush(Qt::darkGray));
            if (column != UseColumn && column != CheckColumn && column != StartColumn)
                item->setToolTip(a.outlier ? check->toolTip() : QString());
        }
    }
    m_filling = false;
}

void Form_Recordings::drawChart()
{
    // removeAllSeries deletes the series, so the stored pointers are cleared with them.
    m_chart->removeAllSeries();
    m_recordingSeries.clear();
    m_stackSeries = nullptr;

    // The bounds start empty so that the first drawn point sets them.
    double tMin = std::numeric_limits<double>::infinity(), tMax = 0.0;
    double vMin = std::numeric_limits<double>::infinity(), vMax = 0.0;
    auto addSeries = [&](const QVector<QPointF> &points, const QPen &pen, const QString &name) {
        auto *series = new QLineSeries;
        series->replace(points);
        series->setPen(pen);
        series->setName(name);
        m_chart->addSeries(series);
        series->attachAxis(m_axisX);
        series->attachAxis(m_axisY);
        for (const QPointF &p : points) {
            tMin = std::min(tMin, p.x());
            tMax = std::max(tMax, p.x());
            vMin = std::min(vMin, p.y());
            vMax = std::max(vMax, p.y());
        }
        // Only named series get a legend marker: one entry each for used, unused and the stack.
        const bool named = !name.isEmpty();
        for (QLegendMarker *marker : m_chart->legend()->markers(series))
            marker->setVisible(named);
        return series;
    };

    // Unused recordings first, then the bold stack, then the used ones as
    // thin lines over it: recordings that agree run inside the stack.
    bool namedUsed = false, namedUnused = false;
    // Indexed like the table rows, so onSelectionChanged can find a row's curve.
    QVector<QLineSeries *> series(m_recordings->count(), nullptr);
    QVector<double> stackTimes, stackValues;
    m_recordings->stack(stackTimes, stackValues);
    // Pass 0 draws the unused recordings; pass 1 draws the stack and then the used ones.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1 && !stackValues.isEmpty())
            m_stackSeries = addSeries(logDecimated(stackTimes, stackValues), QPen(Qt::black, 3.0), tr("叠加"));
        for (int i = 0; i < m_recordings->count(); ++i) {
            const StationRecordings::Recording &r = m_recordings->recording(i);
            if (r.used != (pass == 1))
                continue;
            const bool outlier = i < m_outliers.size() && m_outliers.at(i).outlier;
            QPen pen(r.used ? kUsedColour : kUnusedColour, 1.2, outlier ? Qt::DashLine : Qt::SolidLine);
            QString name;
            if (r.used && !namedUsed) {
                name = tr("使用的记录");
                namedUsed = true;
            } else if (!r.used && !namedUnused) {
                name = tr("未使用的记录");
                namedUnused = true;
            }
            series[i] = addSeries(logDecimated(r.timesUs, r.values), pen, name);
        }
    }
    m_recordingSeries = series;


    // Whole decades around the curves; the noise of the late samples may
    // reach far down, the view keeps seven decades below the largest value.
    // Time starts a decade below the first channel: earlier samples reach no
    // channel and are mostly the receiver's recovery.
    if (tMax > 0.0 && vMax > 0.0) {
        // Example: vMax 1e-2 lifts vMin to at least 1e-9.
        vMin = std::max(vMin, vMax * 1e-7);
        // Example: tMin 3.2 µs and tMax 4500 µs give the decades 1 and 10000, but the axis never
        // starts below the decade of MinChannelTime.
        const double firstDecade = std::pow(10.0, std::floor(std::log10(Data_CalcTimeWindow::MinChannelTime)));
        m_axisX->setRange(std::max(firstDecade, std::pow(10.0, std::floor(std::log10(tMin)))),
                          std::pow(10.0, std::ceil(std::log10(tMax))));
        m_axisY->setRange(std::pow(10.0, std::floor(std::log10(vMin))), std::pow(10.0, std::ceil(std::log10(vMax))));
    } else {
        // Fixed ranges when nothing positive was drawn.
        m_axisX->setRange(1.0, 1.0e5);
        m_axisY->setRange(1.0e-6, 1.0);
    }
    // Reapplies the selected row's bold pen to the new series.
    onSelectionChanged();
    refreshLabelWidths();
}

// QtCharts measures an axis' labels at its first layout and keeps that width
// while the chart has no geometry (a hidden dock): the labels would be
// elided. Setting the format anew makes the axes measure them again.
void Form_Recordings::refreshLabelWidths()
{
    for (QLogValueAxis *axis : {m_axisX, m_axisY}) {
        const QString format = axis->labelFormat();
        // Clearing the format and setting it back makes the axis measure its labels again.
        axis->setLabelFormat(QString());
        axis->setLabelFormat(format);
    }
}

void Form_Recordings::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshLabelWidths();
    // Once more when the dock has laid the chart out.
    QTimer::singleShot(0, this, &Form_Recordings::refreshLabelWidths);
}

void Form_Recordings::onItemChanged(QTableWidgetItem *item)
{
    // Programmatic fills and cells outside the use column are ignored.
    if (m_filling || !item || item->column() != UseColumn)
        return;
    const int row = item->row();
    const bool used = item->checkState() == Qt::Checked;
    // Only a real change of use goes on to setRecordingUsed.
    if (used != isUsed(row))
        setRecordingUsed(row, used);
}

void Form_Recordings::onSelectionChanged()
{
    const QList<QTableWidgetItem *> selected = ui->tableRecordings->selectedItems();
    // The first selected item's row is the one highlighted; with no selection no curve is bold.
    const int row = selected.isEmpty() ? -1 : selected.first()->row();
    for (int i = 0; i < m_recordingSeries.size(); ++i) {
        QLineSeries *series = m_recordingSeries.at(i);
        if (!series)
            continue;
        QPen pen = series->pen();
        // The widths match the 1.2 pen of drawChart; the stack is not in m_recordingSeries and
        // keeps its width.
        pen.setWidthF(i == row ? 2.8 : 1.2);
        series->setPen(pen);
    }
}
