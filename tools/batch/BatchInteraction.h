// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UserInteraction.h"

#include <QString>

// Answers the workstation's questions without a user: choosers return
// nothing, and every message becomes one line on standard error, prefixed
// with the file in work.
class BatchInteraction : public UserInteraction
{
public:
    void setSubject(const QString &subject) { m_subject = subject; }

    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) override;
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) override;
    void information(QWidget *parent, const QString &title, const QString &text) override;
    void warning(QWidget *parent, const QString &title, const QString &text) override;
    void critical(QWidget *parent, const QString &title, const QString &text) override;

private:
    void report(const QString &text) const;

    QString m_subject;
};
