// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

// Decodes fuzzed recordings the way a station's first processing does:
// array blobs of every length, receiver times of any length and order,
// any sampling rate; then stacks, prepares, calibrates and reduces them to
// channels, checking what each step promises about its outputs.
void runBlobHarness(const uint8_t *data, size_t size);
