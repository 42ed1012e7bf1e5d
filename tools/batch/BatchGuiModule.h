// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Finds and loads orova-batch's module of the line commands: next to the
// program in the build tree, in the library directory's "orova" folder when
// installed. The module brings the widget libraries with it.
class BatchGuiModule
{
public:
    // Runs the command line in the module and returns its exit code; 1 with
    // a message on standard error when the module cannot be loaded.
    static int run(int argc, char **argv);
};
