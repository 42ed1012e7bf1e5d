// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UserInteraction.h"

#include <QQueue>

#include <functional>
#include <QString>
#include <QStringList>

// Test double for the user-interaction seam: file choosers answer from a
// queue (an empty queue answers "cancelled"), message boxes are recorded,
// questions answer from a queue too (empty: Cancel).
// Installs itself on construction and puts back the instance that was active
// before on destruction.
class ScriptedUserInteraction : public UserInteraction
{
public:
    struct Request {
        QString caption;
        QString dir;
        QString filter;
        bool hasParent = false;
    };
    struct Message {
        QString kind; // "information", "warning" or "critical"
        QString title;
        QString text;
        bool hasParent = false;
    };

    ScriptedUserInteraction() : m_installed(this) {}

    QQueue<QString> openAnswers;
    QQueue<QString> saveAnswers;
    QList<Request> openRequests;
    QList<Request> saveRequests;
    QList<Message> messages;
    // Called with each message as it is shown (the program waits meanwhile).
    std::function<void(const Message &)> onMessage;
    // Answers to questions, in turn; an empty queue answers Cancel.
    QQueue<QMessageBox::StandardButton> questionAnswers;

    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) override
    {
        openRequests.append({caption, dir, filter, parent != nullptr});
        return openAnswers.isEmpty() ? QString() : openAnswers.dequeue();
    }
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) override
    {
        saveRequests.append({caption, dir, filter, parent != nullptr});
        return saveAnswers.isEmpty() ? QString() : saveAnswers.dequeue();
    }
    void information(QWidget *parent, const QString &title, const QString &text) override
    {
        messages.append({QStringLiteral("information"), title, text, parent != nullptr});
        if (onMessage)
            onMessage(messages.last());
    }
    void warning(QWidget *parent, const QString &title, const QString &text) override
    {
        messages.append({QStringLiteral("warning"), title, text, parent != nullptr});
        if (onMessage)
            onMessage(messages.last());
    }
    void critical(QWidget *parent, const QString &title, const QString &text) override
    {
        messages.append({QStringLiteral("critical"), title, text, parent != nullptr});
        if (onMessage)
            onMessage(messages.last());
    }
    QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        messages.append({QStringLiteral("question"), title, text, parent != nullptr});
        return questionAnswers.isEmpty() ? QMessageBox::Cancel : questionAnswers.dequeue();
    }

private:
    const ScopedUserInteraction m_installed;
};
