// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdlib>

// Shared start-up of the libFuzzer programs: an application object (the SQL
// driver plugins need one), debug output silenced unless OROVA_FUZZ_VERBOSE
// is set (the persistence layer logs every statement), and a scratch working
// directory that lives as long as the process.
inline QString fuzzSetUp(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    if (!qEnvironmentVariableIsSet("OROVA_FUZZ_VERBOSE"))
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    static QTemporaryDir scratch;
    if (!scratch.isValid())
        std::abort();
    return scratch.path();
}
