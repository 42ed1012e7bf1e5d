// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QTranslator>

// English for the texts the GUI-free libraries hand to the terminal (a
// coordinates file's bad rows, why a line has no terrain, why a GIS export
// failed), whatever language the pictures speak: every other message of
// orova-batch is English too, and stays readable under a bare C locale.
// Other contexts pass through to the next translator (or to the Chinese
// source texts).
class TerminalTranslator : public QTranslator
{
    Q_OBJECT

public:
    explicit TerminalTranslator(QObject *parent = nullptr);

    // False when the English catalogue cannot be loaded.
    bool load();

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;

    // The contexts of the libraries' messages.
    static const QStringList &contexts();

private:
    QTranslator m_english;
};
