// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Seam for everything that asks the user: file choosers and message boxes.
// Widgets call UserInteraction::instance() instead of the QFileDialog and
// QMessageBox statics, so that tests can answer the questions themselves.
// The instance is used on the GUI thread only.
class UserInteraction
{
public:
    virtual ~UserInteraction();

    virtual QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter) = 0;
    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter) = 0;

    // Modal message boxes with a single OK button. An empty title gives a box
    // without title, as QMessageBox::setText + exec() does.
    virtual void information(QWidget *parent, const QString &title, const QString &text) = 0;
    virtual void warning(QWidget *parent, const QString &title, const QString &text) = 0;
    virtual void critical(QWidget *parent, const QString &title, const QString &text) = 0;

    // A question with the given buttons; returns the button chosen. An
    // implementation that cannot ask answers Cancel, which changes nothing.
    virtual QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton);

    // The active instance; the program's fallback unless one was set.
    static UserInteraction *instance();
    // Replaces the active instance (not owned). nullptr restores the fallback.
    static void setInstance(UserInteraction *interaction);

private:
    // The instance used while none is set, defined once per program: the
    // widget library answers with QtUserInteraction, the batch program
    // (which links no widgets) with its own non-interactive one.
    static UserInteraction *fallback();
};

// Installs an instance for the lifetime of the scope and puts back the one
// that was active before: for the batch commands, the screenshot session
// and the tests' scripted answers.
class ScopedUserInteraction
{
public:
    explicit ScopedUserInteraction(UserInteraction *interaction);
    ~ScopedUserInteraction();
    ScopedUserInteraction(const ScopedUserInteraction &) = delete;
    ScopedUserInteraction &operator=(const ScopedUserInteraction &) = delete;

private:
    UserInteraction *m_previous;
};

// The real thing: QFileDialog and QMessageBox.
class QtUserInteraction : public UserInteraction
{
public:
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) override;
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) override;
    void information(QWidget *parent, const QString &title, const QString &text) override;
    void warning(QWidget *parent, const QString &title, const QString &text) override;
    void critical(QWidget *parent, const QString &title, const QString &text) override;
    QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton) override;
};
