// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The entry point of orova-batch's module of the line commands (export,
// render, invert): runs the whole command line as the program would and
// returns its exit code. Called before any application object exists.
extern "C" __attribute__((visibility("default"))) int orova_batch_gui_main(int argc, char **argv);

// The name under which the program looks the entry point up.
#define OROVA_BATCH_GUI_ENTRY "orova_batch_gui_main"
