// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// GSL aborts the process on any error by default. Every engine that calls GSL
// switches that off (process-wide, once) and checks return values instead.
namespace GslErrorHandler {
void switchOff();
}
