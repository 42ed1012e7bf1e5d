// SPDX-License-Identifier: GPL-3.0-or-later
#include "IndexActivation.h"

#include "Dialog_InvParameters.h"
#include "SurveyBrowser.h"

IndexActivation::IndexActivation(SurveyBrowser *browser, QObject *parent)
    : QObject(parent)
    , m_browser(browser)
{
}

IndexActivation::~IndexActivation()
{
    delete m_dialog;
}

Dialog_InvParameters *IndexActivation::dialog()
{
    // The dialog is made on first use with no parent, so it is top-level. The destructor deletes
    // it.
    if (!m_dialog)
        m_dialog = new Dialog_InvParameters(nullptr);
    return m_dialog;
}

void IndexActivation::activate(int line, int point, int sample, const InvParam &param)
{
    Q_UNUSED(sample)
    switch (m_browser->activation(line, point)) {
    case SurveyBrowser::Activation::Nothing:
        return;
    case SurveyBrowser::Activation::Station:
        m_browser->showStation(line, point, param);
        return;
    case SurveyBrowser::Activation::Line:
        break;
    }
    Dialog_InvParameters *parameters = dialog();
    InvParam confirmed = param;
    parameters->onParamSettingChanged(param);
    // Capturing confirmed by reference holds only because exec() blocks and the connection is cut
    // before the function returns. Each emitted record is recomputed from the original param; if
    // none is emitted, param itself is used.
    const QMetaObject::Connection edited =
        connect(parameters, &Dialog_InvParameters::ParametersChanged, this,
                [&confirmed, param](InvParam values) { confirmed = SurveyBrowser::confirmedParam(param, values); });
    parameters->exec();
    disconnect(edited);
    m_browser->invertLine(line, confirmed);
}
