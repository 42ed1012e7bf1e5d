// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

// The time-window table that reduces a decay to channels: the receiver's own
// table, or 10 or 20 logarithmic windows per decade. The stored integers
// (a line's SampleMode, a station model's MODE, the ini files, the batch
// option) are these values and never change.
enum class WindowTable {
    OV18 = 0,
    Log10 = 1,
    Log20 = 2,
};

// Every table, in stored order: for the loops that visit each one.
constexpr std::array<WindowTable, 3> kWindowTables = {WindowTable::OV18, WindowTable::Log10, WindowTable::Log20};

constexpr int storedValue(WindowTable table) { return int(table); }

// False for a stored value that names no table; *table is left alone then.
constexpr bool windowTableFromStored(int value, WindowTable *table)
{
    if (value < int(WindowTable::OV18) || value > int(WindowTable::Log20))
        return false;
    *table = WindowTable(value);
    return true;
}

// The table of a stored value, or fallback for a value that names none.
constexpr WindowTable windowTableOr(int value, WindowTable fallback)
{
    WindowTable table = fallback;
    windowTableFromStored(value, &table);
    return table;
}
