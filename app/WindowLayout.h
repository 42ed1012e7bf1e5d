// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QMainWindow;
class QSettings;

// Remembers the arrangement of the main window between runs: its geometry,
// the place and size of its dock and tool bar (QMainWindow::saveState) and
// the sizes of every named splitter inside it, in the "Layout" group of the
// settings file ("history.ini"). A value that is broken, of another kind or
// of another layout version is ignored and leaves that part as it was built.
class WindowLayout
{
public:
    // Version stamped into the saved window state; a state of another
    // version is not applied.
    static constexpr int stateVersion = 1;

    static void save(const QMainWindow &window, QSettings &settings);
    // Returns the number of parts (geometry, state, splitters) restored.
    static int restore(QMainWindow &window, const QSettings &settings);
    // The splitter part of restore() alone: for splitters built after it.
    static int restoreSplitters(QMainWindow &window, const QSettings &settings);
};
