// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UserInteraction.h"

#include <QString>

// Answers the workstation's questions without a person: the open dialog picks
// the prepared project, the export dialog is cancelled, messages go to the
// debug log.
class ScreenshotInteraction : public UserInteraction
{
public:
    explicit ScreenshotInteraction(const QString &projectFile);

    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) override;
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) override;
    void information(QWidget *parent, const QString &title, const QString &text) override;
    void warning(QWidget *parent, const QString &title, const QString &text) override;
    void critical(QWidget *parent, const QString &title, const QString &text) override;

private:
    QString m_projectFile;
};
