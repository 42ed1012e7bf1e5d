// SPDX-License-Identifier: GPL-3.0-or-later
#include "GslErrorHandler.h"

#include <gsl/gsl_errno.h>

#include <mutex>

namespace GslErrorHandler {

// call_once lets every engine call this, repeatedly or concurrently; the handler is switched off
// once.
void switchOff()
{
    static std::once_flag once;
    std::call_once(once, [] { gsl_set_error_handler_off(); });
}

} // namespace GslErrorHandler
