// SPDX-License-Identifier: GPL-3.0-or-later
#include "Form_2DGraph.h"
#include "ui_Form_2DGraph.h"

#include "FigureExport.h"
#include "Graph_IsoLine.h"
#include "MisfitProfilePlot.h"
#include "ModelSectionPlot.h"
#include "PlotMatrix.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolButton>
#include <QPen>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_widget.h>
#include <qwt_symbol.h>
#include <qwt_text_label.h>

#include <algorithm>
#include <cmath>

Form_2DGraph::Form_2DGraph(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::Form_2DGraph)
{
    ui->setupUi(this);

    m_layout = new QGridLayout;
    m_isoLine = new Graph_IsoLine(this);
    m_profilePlot = new QwtPlot(this);

    auto *canvas = new QwtPlotCanvas;
    canvas->setPalette(QPalette(Qt::white));
    auto *grid = new QwtPlotGrid;
    grid->enableX(true);
    grid->enableY(true);
    grid->setMajorPen(Qt::black, 0, Qt::DashLine);
    grid->setMinorPen(Qt::black, 0, Qt::DotLine);
    m_profilePlot->setAxisMaxMinor(QwtPlot::xBottom, 10);
    m_profilePlot->setAxisMaxMinor(QwtPlot::yLeft, 10);
    auto *linear = new QwtLinearScaleEngine(10);
    m_profilePlot->setAxisScaleEngine(QwtPlot::xBottom, linear);
    m_profilePlot->setAxisScaleEngine(QwtPlot::yLeft, new QwtLogScaleEngine(10));
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
        m_profilePlot->axisWidget(axis)->setMargin(0);
        m_profilePlot->axisScaleDraw(axis)->enableComponent(QwtAbstractScaleDraw::Backbone, false);
    }
    m_profilePlot->setCanvas(canvas);
    grid->attach(m_profilePlot);

    // The third row holds the misfit profile, shown under the model section.
    m_plotMatrix = new PlotMatrix(3, 1, this);
    m_plotMatrix->placePlot(m_profilePlot, 0, 0);
    m_plotMatrix->placePlot(m_isoLine, 1, 0);
    m_misfitPlot = new MisfitProfilePlot(this);
    m_plotMatrix->placePlot(m_misfitPlot, 2, 0);
    m_misfitPlot->hide();

    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_plotMatrix, 0, 0);
    m_layout->setRowStretch(0, 14);
    setLayout(m_layout);

    // The model section waits outside the matrix until it is switched in.
    m_modelPlot = new ModelSectionPlot(this);
    m_modelPlot->hide();
    m_misfitPlot->followStationAxisOf(m_modelPlot);

    // Two exclusive buttons in the corner of the lower plot's title line.
    m_sectionSwitch = new QWidget(m_isoLine);
    m_sectionSwitch->setObjectName(QStringLiteral("sectionSwitch"));
    auto *switchLayout = new QHBoxLayout(m_sectionSwitch);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    switchLayout->setSpacing(0);
    m_transformButton = new QToolButton(m_sectionSwitch);
    m_transformButton->setObjectName(QStringLiteral("toolButton_TransformSection"));
    m_transformButton->setText(tr("变换剖面"));
    m_transformButton->setToolTip(tr("显示视电阻率（变换）剖面"));
    m_modelButton = new QToolButton(m_sectionSwitch);
    m_modelButton->setObjectName(QStringLiteral("toolButton_ModelSection"));
    m_modelButton->setText(tr("模型剖面"));
    m_modelButton->setToolTip(tr("显示物理反演的层状模型剖面"));
    auto *group = new QButtonGroup(m_sectionSwitch);
    for (QToolButton *b : {m_transformButton, m_modelButton}) {
        b->setCheckable(true);
        b->setAutoRaise(false);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        group->addButton(b);
        switchLayout->addWidget(b);
    }
    m_sectionSwitch->setStyleSheet(QStringLiteral(
        "QToolButton { padding: 2px 8px; border: 1px solid #707070; background: #f4f4f4; }"
        // No bold for the checked one: a button is as wide as its text in
        // the regular weight, so a bold text would be clipped.
        "QToolButton:checked { background: #2f6fb5; color: white; }"));
    m_transformButton->setChecked(true);
    m_sectionSwitch->adjustSize();
    m_sectionSwitch->move(4, 2);
    m_sectionSwitch->raise();
    // Its size is final once polished and shown (and with the texts as
    // translated): the title's room follows every resize.
    m_sectionSwitch->installEventFilter(this);
    keepTitleClearOfSwitch(m_isoLine);
    connect(m_modelButton, &QToolButton::toggled, this, &Form_2DGraph::showModelSection);
    FigureExport::addSaveAction(m_profilePlot, tr("原始数据剖面图"));
    FigureExport::addSaveAction(m_isoLine, tr("视电阻率剖面图"));
    FigureExport::addSaveAction(m_modelPlot, tr("物理反演模型剖面"));
    FigureExport::addSaveAction(m_misfitPlot, tr("拟合差剖面"));
}

void Form_2DGraph::showModelSection(bool model)
{
    if (model != m_modelButton->isChecked()) {
        // Through the buttons, which call back here.
        (model ? m_modelButton : m_transformButton)->setChecked(true);
        return;
    }
    if (model == m_modelShown)
        return;
    m_modelShown = model;
    QwtPlot *in = model ? static_cast<QwtPlot *>(m_modelPlot) : static_cast<QwtPlot *>(m_isoLine);
    QwtPlot *out = model ? static_cast<QwtPlot *>(m_isoLine) : static_cast<QwtPlot *>(m_modelPlot);
    // The matrix deletes a plot it owns when another takes its cell: the
    // plot going out is handed back to this form first.
    out->hide();
    out->setParent(this);
    out->hide();
    m_plotMatrix->placePlot(in, 1, 0);
    in->show();
    m_misfitPlot->setVisible(model);
    m_sectionSwitch->setParent(in);
    // Sized in its new parent, whose font and style may differ (and for the
    // texts as translated): a size from before clips the longer label.
    m_sectionSwitch->adjustSize();
    m_sectionSwitch->move(4, 2);
    m_sectionSwitch->show();
    m_sectionSwitch->raise();
    keepTitleClearOfSwitch(in);
    in->replot();
    emit sectionKindChanged(model);
}

// The switch sits in the title line of the lower plot: the title is
// centred in the room right of it (and wraps there), so that a long title
// (as translated) is not drawn under the buttons.
void Form_2DGraph::keepTitleClearOfSwitch(QwtPlot *plot)
{
    plot->titleLabel()->setContentsMargins(m_sectionSwitch->width() + 8, 0, 0, 0);
    plot->updateLayout();
}

bool Form_2DGraph::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_sectionSwitch && event->type() == QEvent::Resize) {
        if (auto *plot = qobject_cast<QwtPlot *>(m_sectionSwitch->parentWidget()))
            keepTitleClearOfSwitch(plot);
    }
    return QWidget::eventFilter(watched, event);
}

void Form_2DGraph::setLineModels(const QVector<StationModel> &models, const QVector<QPointF> &terrain)
{
    m_modelPlot->setModels(models, terrain);
    m_misfitPlot->setModels(models);
    // Station for station under the profile above.
    const QwtInterval x = m_profilePlot->axisInterval(QwtPlot::xBottom);
    if (!models.isEmpty() && x.isValid() && x.width() > 0.0) {
        m_modelPlot->setAxisScale(QwtPlot::xBottom, x.minValue(), x.maxValue());
        m_modelPlot->replot();
    }
}

QList<QWidget *> Form_2DGraph::figures() const
{
    if (m_modelShown)
        return {m_profilePlot, m_modelPlot, m_misfitPlot};
    return {m_profilePlot, m_isoLine};
}

Form_2DGraph::~Form_2DGraph()
{
    delete ui;
}

void Form_2DGraph::onGraph2DCoutour(const SectionResult &section, InvParam param)
{
    const QVector<double> &names = section.names;
    const QList<double> &mintopolist = section.minTopo;
    m_misfitPlot->setStations(names);

    double xmin = 0.0, xmax = 0.0;
    if (!names.isEmpty()) {
        const auto range = std::minmax_element(names.cbegin(), names.cend());
        xmin = std::trunc(*range.first);
        xmax = std::trunc(*range.second);
    }

    for (QwtPlotCurve *curve : qAsConst(m_profileCurves)) {
        curve->detach();
        delete curve;
    }
    m_profileCurves.clear();

    const int channels = section.times.size();
    for (int i = 0; i < channels; ++i) {
        auto *curve = new QwtPlotCurve(QString());
        curve->setPen(Qt::green, 0, Qt::SolidLine);
        curve->setRenderHint(QwtPlotItem::RenderAntialiased);
        // A channel row shorter than the station list draws only its values.
        QVector<double> values;
        if (i < section.matrix.size())
            values = section.matrix.at(i);
        const int count = std::min(names.size(), values.size());
        curve->setSamples(names.constData(), values.constData(), count);
        m_profileCurves.append(curve);
        curve->attach(m_profilePlot);
    }

    m_profilePlot->setAxisScale(QwtPlot::xBottom, xmin, xmax);
    m_profilePlot->setAxisScale(QwtPlot::yLeft, 1e-9, 1.0);
    m_profilePlot->setTitle(tr("原始数据剖面图"));
    m_profilePlot->replot();

    auto *bottomCurve = new QwtPlotCurve(QString());
    bottomCurve->setStyle(QwtPlotCurve::NoCurve);
    bottomCurve->setSymbol(
        new QwtSymbol(QwtSymbol::Ellipse, QBrush(Qt::red, Qt::SolidPattern), QPen(Qt::black), QSize(3, 3)));
    bottomCurve->setCurveAttribute(QwtPlotCurve::Fitted, true);
    // One mark per station that has a bottom depth.
    const int marks = std::min(names.size(), mintopolist.size());
    QVector<double> bottomX(marks), bottomY(marks);
    for (int j = 0; j < marks; ++j) {
        bottomX[j] = names[j];
        bottomY[j] = mintopolist[j];
    }
    bottomCurve->setSamples(bottomX, bottomY);
    m_profileCurves.append(bottomCurve);
    bottomCurve->attach(m_isoLine);

    m_isoLine->drawSection(section.grid, param, true);
}
