// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What a save of the shown station did: saved, or refused with the message
// for the user (the edits then stay unsaved).
struct StationSaveResult {
    bool saved = true;
    QString message;
};
