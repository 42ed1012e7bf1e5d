// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialog_InvParameters.h"
#include "ui_Dialog_InvParameters.h"

#include "FieldTokenizer.h"
#include "NumberField.h"
#include "UserInteraction.h"

#include <QFile>
#include <QSettings>
#include <QTextStream>
#include <QUrl>

#include <algorithm>
#include <cmath>

// The item order set here matters: the method combo's index is cast straight to TransformMethod on
// OK, and the levelling combo's index becomes LevelingMethod, so both must stay in the enums'
// order.
Dialog_InvParameters::Dialog_InvParameters(QWidget *parent)
    : QDialog(parent), ui(new Ui::Dialog_InvParameters)
{
    ui->setupUi(this);
    ui->starttimeEdit->setEnabled(true);

    ui->comboBox->addItem(tr("视电阻率法"));
    ui->comboBox->addItem(tr("坑道掌子面瞬态弛豫反演法"));
    ui->comboBox->addItem(tr("瞬态弛豫反演法"));
    ui->tiaopingmethodcomboBox->addItem(tr("akima回归处理"));
    ui->tiaopingmethodcomboBox->addItem(tr("线性回归处理"));
    ui->tiaopingmethodcomboBox->addItem(tr("样条回归处理"));
    ui->tiaopingmethodcomboBox->setCurrentIndex(0);
    ui->checkBox->setChecked(false);
    // Index = TerrainSource.
    ui->terrainSourceComboBox->addItem(tr("高程文件"));
    ui->terrainSourceComboBox->addItem(tr("测点坐标高程"));
    // The connection alone is not enough. If the index read from the settings equals the current
    // one, currentIndexChanged does not fire, so showTerrainSource() is also called explicitly
    // after setting it.
    connect(ui->terrainSourceComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &Dialog_InvParameters::showTerrainSource);

    // Every numeric field gets the C-locale validator. The topography path field is left out
    // because it holds text.
    for (QLineEdit *edit : {ui->lineEdit, ui->lineEdit_2, ui->baseReslineEdit_7, ui->lineEdit_4, ui->starttimeEdit,
                            ui->endTimeEdit, ui->lineEdit_startPoint, ui->lineEdit_endPoint})
        NumberField::attach(edit);

    // The record starts all zero except the open station range.
    m_param.InvMethod = TransformMethod::ApparentResistivity;

    // The settings objects are parented to the dialog and deleted with it. An absent key gives an
    // empty string, so on a first run the fields stay empty, and OK refuses them until
    // onParamSettingChanged or the user fills them.
    m_paramSettings = new QSettings(QStringLiteral("parameters.ini"), QSettings::IniFormat, this);
    ui->lineEdit->setText(m_paramSettings->value(QStringLiteral("ConstraintParam")).toString());
    ui->lineEdit_2->setText(m_paramSettings->value(QStringLiteral("SmoothParam")).toString());
    ui->lineEdit_4->setText(m_paramSettings->value(QStringLiteral("MinTopo")).toString());
    ui->baseReslineEdit_7->setText(m_paramSettings->value(QStringLiteral("BaseResistivity")).toString());
    ui->starttimeEdit->setText(m_paramSettings->value(QStringLiteral("startTime")).toString());
    ui->endTimeEdit->setText(m_paramSettings->value(QStringLiteral("endTime")).toString());
    // Any stored value other than "coordinates", or none, gives TopographyFile.
    m_param.Terrain = terrainSourceFromSettings(*m_paramSettings);
    ui->terrainSourceComboBox->setCurrentIndex(int(m_param.Terrain));
    showTerrainSource();

    // history.ini holds the browse start directory under "historypath" and the per-project
    // topography paths that topographyKey() names.
    m_historySettings = new QSettings(QStringLiteral("history.ini"), QSettings::IniFormat, this);
}

Dialog_InvParameters::~Dialog_InvParameters()
{
    // Only ui needs deleting; the two QSettings go with the dialog as its children.
    delete ui;
}

void Dialog_InvParameters::onParamSettingChanged(InvParam param)
{
    // The dialog keeps its own turn-off time and station range.
    const double curOffTime = m_param.CurOffTime;
    const double startPoint = m_param.startPoint;
    const double endPoint = m_param.endPoint;
    m_param = param;
    m_param.CurOffTime = curOffTime;
    m_param.startPoint = startPoint;
    m_param.endPoint = endPoint;

    ui->lineEdit->setText(QString::number(m_param.ConstraintParam, 'g', 6));
    ui->lineEdit_2->setText(QString::number(m_param.SmoothParam, 'g', 6));
    ui->lineEdit_4->setText(QString::number(m_param.MinTopo, 'g', 6));
    ui->baseReslineEdit_7->setText(QString::number(m_param.BaseResistivity, 'g', 6));
    ui->starttimeEdit->setText(QString::number(m_param.startTime, 'g', 6));
    ui->endTimeEdit->setText(QString::number(m_param.endTime, 'g', 6));
    // The project's last topography file when the record names none.
    ui->lineEdit_3->setText(m_param.TopoFile.isEmpty() ? m_historySettings->value(topographyKey()).toString()
                                                       : m_param.TopoFile);

    // The round trip through the stored integer skips the combo when the record holds a value that
    // names no method, so the selection stays where it was.
    TransformMethod method;
    if (transformMethodFromStored(storedValue(m_param.InvMethod), &method))
        ui->comboBox->setCurrentIndex(storedValue(method));
    // Called explicitly for the same reason as in the constructor: an unchanged index emits no
    // signal.
    ui->terrainSourceComboBox->setCurrentIndex(int(m_param.Terrain));
    showTerrainSource();

    ui->checkBox->setChecked(m_param.LevelingUsed);
    // This mirrors what on_checkBox_clicked does for a user click.
    ui->tiaopingmethodcomboBox->setEnabled(m_param.LevelingUsed);
    // A LevelingMethod outside the three combo items leaves the current selection unchanged.
    if (m_param.LevelingMethod >= 0 && m_param.LevelingMethod <= 2)
        ui->tiaopingmethodcomboBox->setCurrentIndex(m_param.LevelingMethod);
}

// Reads the numeric fields into edited. A field that holds no number, or a
// value that makes the inversion's formulas meaningless, is refused: problem
// names the field, field is the edit to correct. Values outside the hint
// ranges printed beside the fields are the user's choice and pass.
bool Dialog_InvParameters::readFields(InvParam &edited, QString *problem, QLineEdit **field) const
{
    // One row per numeric field: the edit, the label used in messages, and where its number goes
    // in edited.
    struct Entry
    {
        QLineEdit *edit;
        QString name;
        double *value;
    };
    const Entry entries[] = {
        {ui->lineEdit, tr("约束系数"), &edited.ConstraintParam},
        {ui->lineEdit_2, tr("反演系数"), &edited.SmoothParam},
        {ui->baseReslineEdit_7, tr("基准阻值"), &edited.BaseResistivity},
        {ui->lineEdit_4, tr("目标深度"), &edited.MinTopo},
        {ui->starttimeEdit, tr("开始时间"), &edited.startTime},
        {ui->endTimeEdit, tr("结束时间"), &edited.endTime},
        {ui->lineEdit_startPoint, tr("开始点号"), &edited.startPoint},
        {ui->lineEdit_endPoint, tr("结束点号"), &edited.endPoint},
    };
    // The first field that fails to parse stops the loop, so the table order decides which field
    // is reported when several are bad.
    for (const Entry &e : entries) {
        if (!NumberField::read(e.edit, e.value)) {
            *problem = NumberField::notANumberMessage(e.name);
            *field = e.edit;
            return false;
        }
    }

    // Fills both out-parameters and returns false, so each check below is a single return.
    const auto refuse = [&](QLineEdit *edit, const QString &text) {
        *problem = text;
        *field = edit;
        return false;
    };
    // The depth scale C and the surface resistivity B divide and take
    // logarithms; a negative smoothing would sharpen instead of smooth.
    if (!(edited.ConstraintParam > 0.0))
        return refuse(ui->lineEdit, tr("约束系数必须大于 0。"));
    if (edited.SmoothParam < 0.0)
        return refuse(ui->lineEdit_2, tr("反演系数不能小于 0。"));
    if (!(edited.BaseResistivity > 0.0))
        return refuse(ui->baseReslineEdit_7, tr("基准阻值必须大于 0。"));
    if (edited.MinTopo < 0.0)
        return refuse(ui->lineEdit_4, tr("目标深度不能小于 0。"));
    if (edited.startTime < 0.0)
        return refuse(ui->starttimeEdit, tr("开始时间不能小于 0。"));
    if (edited.endTime < 0.0)
        return refuse(ui->endTimeEdit, tr("结束时间不能小于 0。"));
    // A start time of 0 skips the ordering check: start 0 with end 0 passes, while start 80 with
    // end 60 is refused on the end field.
    if (edited.startTime != 0.0 && edited.endTime < edited.startTime)
        return refuse(ui->endTimeEdit, tr("结束时间不能早于开始时间。"));
    return true;
}

// Working on a copy means a refusal leaves m_param as it was.
void Dialog_InvParameters::on_OKButton_clicked()
{
    InvParam edited = m_param;
    QString problem;
    QLineEdit *field = nullptr;
    if (!readFields(edited, &problem, &field)) {
        // Nothing is stored or sent; the dialog stays open on the field.
        UserInteraction::instance()->warning(this, tr("反演参数设置"), problem);
        // field is set on every false return of readFields, so it is not null here.
        field->setFocus();
        field->selectAll();
        return;
    }
    // A typed (or remembered) path counts like a browsed one; an empty field
    // switches the terrain correction off. With the stations' elevations the
    // owner of the record fills the terrain for the line it processes.
    edited.Terrain = TerrainSource(ui->terrainSourceComboBox->currentIndex());
    const QString topoFile = ui->lineEdit_3->text().trimmed();
    // With the stations' elevations, the points are dropped but TopoFile is kept, so the path
    // survives a later switch back.
    if (edited.Terrain == TerrainSource::StationElevations) {
        edited.TopoUsed = false;
        edited.TopoPoints.clear();
    } else if (topoFile.isEmpty()) {
        edited.TopoUsed = false;
        edited.TopoFile.clear();
        edited.TopoPoints.clear();
    } else if (topoFile != edited.TopoFile || edited.TopoPoints.size() < 2) {
        if (!loadTopography(topoFile, edited, &problem)) {
            UserInteraction::instance()->warning(this, tr("反演参数设置"), problem);
            ui->lineEdit_3->setFocus();
            ui->lineEdit_3->selectAll();
            return;
        }
    }
    // Nothing after this point can refuse; the steps below only add levelling, method and storage.
    m_param = edited;
    // The remembered file stays while the stations' elevations are chosen,
    // for a later switch back.
    if (edited.Terrain == TerrainSource::TopographyFile) {
        if (topoFile.isEmpty())
            m_historySettings->remove(topographyKey());
        else
            m_historySettings->setValue(topographyKey(), topoFile);
        m_historySettings->sync();
    }

    // Levelling only makes sense for very early start times; with the usual
    // 60-100 us it is switched off whatever the check box says.
    if (m_param.startTime > 1.6) {
        m_param.LevelingUsed = false;
    } else {
        m_param.LevelingUsed = ui->checkBox->isChecked();
        // LevelingMethod is updated only in this branch. With a start time above the threshold,
        // the record keeps its previous method.
        m_param.LevelingMethod = ui->tiaopingmethodcomboBox->currentIndex();
    }

    // The cast relies on the combo item order from the constructor.
    m_param.InvMethod = static_cast<TransformMethod>(ui->comboBox->currentIndex());

    // Only six numbers and the terrain source go to parameters.ini. The topography path is kept
    // per project in history.ini instead.
    m_paramSettings->setValue(QStringLiteral("ConstraintParam"), m_param.ConstraintParam);
    m_paramSettings->setValue(QStringLiteral("SmoothParam"), m_param.SmoothParam);
    m_paramSettings->setValue(QStringLiteral("BaseResistivity"), m_param.BaseResistivity);
    m_paramSettings->setValue(QStringLiteral("MinTopo"), m_param.MinTopo);
    m_paramSettings->setValue(QStringLiteral("startTime"), m_param.startTime);
    m_paramSettings->setValue(QStringLiteral("endTime"), m_param.endTime);
    m_paramSettings->setValue(terrainSourceKey(), m_param.Terrain == TerrainSource::StationElevations
                                                      ? QStringLiteral("coordinates")
                                                      : QStringLiteral("file"));
    // Other objects read the file through their own QSettings: write it now.
    m_paramSettings->sync();

    // Emitted before accept(), so directly connected receivers get the record while the dialog is
    // still open.
    emit ParametersChanged(m_param);
    accept();
}

void Dialog_InvParameters::on_CancelButton_clicked()
{
    // Cancel discards field edits, but not what the browse button already wrote into m_param and
    // history.ini.
    reject();
}

void Dialog_InvParameters::on_checkBox_clicked()
{
    // Only the combo's enabled state follows the box. LevelingUsed itself is read on OK.
    ui->tiaopingmethodcomboBox->setEnabled(ui->checkBox->isChecked());
}

QString Dialog_InvParameters::terrainSourceKey()
{
    return QStringLiteral("TerrainSource");
}

TerrainSource Dialog_InvParameters::terrainSourceFromSettings(const QSettings &settings)
{
    // The comparison is exact, so any other spelling of "coordinates" reads as the file source.
    return settings.value(terrainSourceKey()).toString() == QLatin1String("coordinates")
               ? TerrainSource::StationElevations
               : TerrainSource::TopographyFile;
}

void Dialog_InvParameters::showTerrainSource()
{
    // Both the path field and the browse button follow the combo, which must match TerrainSource's
    // values.
    const bool file = ui->terrainSourceComboBox->currentIndex() == int(TerrainSource::TopographyFile);
    ui->lineEdit_3->setEnabled(file);
    ui->TopoButton->setEnabled(file);
}

// Unlike OK, this writes straight into m_param and history.ini, so its result outlasts a Cancel.
void Dialog_InvParameters::on_TopoButton_clicked()
{
    const QString startDir = m_historySettings->value(QStringLiteral("historypath")).toString();
    const QString fileName =
        UserInteraction::instance()->getOpenFileName(this, tr("打开文件"), startDir, tr("高程文件 (*.dat)"));
    // A cancelled file dialog returns an empty name. That switches the terrain off in m_param, but
    // the path field, TopoFile and the points are left as they were.
    if (fileName.isEmpty()) {
        m_param.TopoUsed = false;
        return;
    }

    ui->lineEdit_3->setText(fileName);
    m_param.TopoFile = fileName;
    m_param.TopoPoints.clear();

    QFile file(fileName);
    // If the file cannot be opened, the path stays in the field and in m_param with no points. A
    // later OK then reloads it, because fewer than two points are held, and refuses it with a
    // message.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;

    // The points arrive already sorted by mileage, which duplicateMileages needs.
    m_param.TopoPoints = readTopography(&file);

    // Duplicates are kept (the user decides), but the terrain interpolation
    // needs strictly increasing mileages, so they are reported.
    const QVector<double> duplicates = duplicateMileages(m_param.TopoPoints);
    if (!duplicates.isEmpty()) {
        QString message = tr("重复高程点的里程：");
        for (double x : duplicates)
            message += QString::number(x, 'g', 6) + QLatin1Char(',');
        UserInteraction::instance()->information(nullptr, QString(), message);
    }

    // This is set even when the file held no usable point. OK's reload catches fewer than two.
    m_param.TopoUsed = true;
    file.close();
    m_historySettings->setValue(topographyKey(), fileName);
    m_historySettings->sync();
}

// Uses the same parsing as the browse button, but refuses unreadable or too-small files. It writes
// nothing to history.ini; OK does that afterwards.
bool Dialog_InvParameters::loadTopography(const QString &fileName, InvParam &edited, QString *problem) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *problem = tr("无法读取高程文件：%1").arg(fileName);
        return false;
    }
    const QVector<QPointF> points = readTopography(&file);
    // A file with a single valid line, for example, is refused here.
    if (points.size() < 2) {
        *problem = tr("高程文件中少于两个高程点：%1").arg(fileName);
        return false;
    }
    const QVector<double> duplicates = duplicateMileages(points);
    if (!duplicates.isEmpty()) {
        QString message = tr("重复高程点的里程：");
        for (double x : duplicates)
            message += QString::number(x, 'g', 6) + QLatin1Char(',');
        UserInteraction::instance()->information(nullptr, QString(), message);
    }
    edited.TopoFile = fileName;
    edited.TopoPoints = points;
    edited.TopoUsed = true;
    return true;
}

// One key per project file; its path is percent-encoded so that its slashes
// do not make groups.
QString Dialog_InvParameters::topographyKey() const
{
    // An empty project becomes "-". A project "/a/b" gives the key "TopographyFiles/%2Fa%2Fb", one
    // entry rather than nested groups.
    const QString project = m_historySettings->value(QStringLiteral("historypath")).toString();
    return QStringLiteral("TopographyFiles/")
        + QString::fromLatin1(QUrl::toPercentEncoding(project.isEmpty() ? QStringLiteral("-") : project));
}

QVector<QPointF> Dialog_InvParameters::readTopography(QIODevice *device)
{
    QVector<QPointF> points;
    QTextStream in(device);
    QString line;
    while (in.readLineInto(&line)) {
        const QStringList fields = FieldTokenizer::split(line);
        if (fields.size() < 2)
            continue;
        const double x = FieldTokenizer::toDouble(fields.at(0));
        const double y = FieldTokenizer::toDouble(fields.at(1));
        // "nan" and "inf" parse as numbers; they would break the ordering.
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        points.append(QPointF(x, y));
    }
    // The stable sort keeps file order among equal mileages. Two lines at mileage 10 with
    // elevations 5 then 6 stay in that order.
    std::stable_sort(points.begin(), points.end(),
                     [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
    return points;
}

// Only neighbours are compared, so the input must be sorted. Mileages closer than 1e-7 count as
// equal. For 5, 5, 5, 7, the value 5 is reported once, because reported is searched by exact
// value.
QVector<double> Dialog_InvParameters::duplicateMileages(const QVector<QPointF> &sortedPoints)
{
    QVector<double> reported;
    for (int i = 1; i < sortedPoints.size(); ++i) {
        const double x = sortedPoints.at(i).x();
        if (std::fabs(x - sortedPoints.at(i - 1).x()) < 1e-7 && !reported.contains(x))
            reported.append(x);
    }
    return reported;
}
