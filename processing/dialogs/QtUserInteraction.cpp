// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserInteraction.h"

#include <QFileDialog>

namespace {
// The box is modal on the stack with an OK button only, and the call returns once it is closed.
void showBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}
} // namespace

UserInteraction *UserInteraction::fallback()
{
    // Created on the first call; every later call returns the same object, which lives until the
    // program exits.
    static QtUserInteraction qtInteraction;
    return &qtInteraction;
}

QString QtUserInteraction::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                           const QString &filter)
{
    // QFileDialog returns an empty string when the user cancels, which callers treat as no choice.
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString QtUserInteraction::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                           const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

void QtUserInteraction::information(QWidget *parent, const QString &title, const QString &text)
{
    // NoIcon rather than Information: only the icon differs from the warning and critical boxes.
    showBox(parent, QMessageBox::NoIcon, title, text);
}

void QtUserInteraction::warning(QWidget *parent, const QString &title, const QString &text)
{
    showBox(parent, QMessageBox::Warning, title, text);
}

void QtUserInteraction::critical(QWidget *parent, const QString &title, const QString &text)
{
    showBox(parent, QMessageBox::Critical, title, text);
}

QMessageBox::StandardButton QtUserInteraction::question(QWidget *parent, const QString &title, const QString &text,
                                                       QMessageBox::StandardButtons buttons,
                                                       QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(QMessageBox::Question, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    // exec() returns the value of the standard button that closed the box, so the cast yields one
    // of the given buttons.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
