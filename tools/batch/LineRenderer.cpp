// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineRenderer.h"

#include "Dialog_Contours.h"
#include "Form_2DGraph.h"

#include <QEventLoop>
#include <QPixmap>
#include <QTimer>

namespace {

// Lets layouts settle and pending replots run before the picture is taken:
// three turns of an event loop, each until what was posted has been handled.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

bool savePicture(QWidget *widget, const QString &fileName, QString *error)
{
    const QPixmap picture = widget->grab();
    if (picture.isNull() || !picture.save(fileName, "PNG")) {
        *error = QStringLiteral("%1: cannot write the picture").arg(fileName);
        return false;
    }
    return true;
}

} // namespace

LineRenderer::LineRenderer(QObject *parent)
    : QObject(parent)
{
}

void LineRenderer::setSectionSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

bool LineRenderer::render(const SectionResult &section, const InvParam &param, const QString &sectionPng,
                          const QString &contourPng, QString *error)
{
    // The contour dialog takes the grid by non-const reference.
    SectionResult data = section;

    Form_2DGraph lineView;
    lineView.setAttribute(Qt::WA_DontShowOnScreen);
    lineView.resize(m_width, m_height);
    connect(this, &LineRenderer::Graph2DCoutour, &lineView, &Form_2DGraph::onGraph2DCoutour);
    lineView.show();
    // The switch between the transform and the model section is a control
    // of the window, not part of the picture.
    if (QWidget *sectionSwitch = lineView.findChild<QWidget *>(QStringLiteral("sectionSwitch")))
        sectionSwitch->hide();
    emit Graph2DCoutour(data, param);
    settle();
    if (!savePicture(&lineView, sectionPng, error))
        return false;

    Dialog_Contours contours;
    contours.setAttribute(Qt::WA_DontShowOnScreen);
    contours.onGetContoursData(data.grid, param);
    contours.show();
    settle();
    return savePicture(&contours, contourPng, error);
}
