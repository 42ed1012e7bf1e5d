// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InvParam.h"

#include <QObject>

class Dialog_InvParameters;
class SurveyBrowser;

// What a double-click on a row of the index starts: a station is shown at
// once; a line first asks for its inversion parameters in a dialog (made here
// on first use, owned here) and is then inverted with the record the dialog
// leaves (cancelling it keeps the record it was shown). GUI thread.
class IndexActivation : public QObject
{
    Q_OBJECT

public:
    explicit IndexActivation(SurveyBrowser *browser, QObject *parent = nullptr);
    ~IndexActivation() override;

    Dialog_InvParameters *dialog();

public slots:
    void activate(int line, int point, int sample, const InvParam &param);

private:
    SurveyBrowser *m_browser;
    // Top-level, as the line's parameters have always been asked.
    Dialog_InvParameters *m_dialog = nullptr;
};
