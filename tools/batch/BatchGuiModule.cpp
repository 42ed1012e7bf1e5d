// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchGuiModule.h"

#include "BatchGuiModuleEntry.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// The directory of the running program, with its final slash; empty when
// the system does not say.
std::string programDirectory()
{
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", &path[0], path.size());
    if (length <= 0 || size_t(length) >= path.size())
        return std::string();
    path.resize(size_t(length));
    return path.substr(0, path.rfind('/') + 1);
}

} // namespace

int BatchGuiModule::run(int argc, char **argv)
{
    const std::string directory = programDirectory();
    // OROVA_BATCH_MODULE_DIR: the installed module's folder, relative to
    // the installed program's.
    const std::string candidates[] = {directory + OROVA_BATCH_MODULE_NAME,
                                      directory + OROVA_BATCH_MODULE_DIR "/" OROVA_BATCH_MODULE_NAME};
    std::string errors;
    for (const std::string &candidate : candidates) {
        if (::access(candidate.c_str(), F_OK) != 0)
            continue;
        void *module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            errors += std::string("; ") + ::dlerror();
            continue;
        }
        using Entry = int (*)(int, char **);
        auto entry = reinterpret_cast<Entry>(::dlsym(module, OROVA_BATCH_GUI_ENTRY));
        if (!entry) {
            errors += std::string("; ") + candidate + ": no entry point " OROVA_BATCH_GUI_ENTRY;
            continue;
        }
        // The module stays loaded: its objects live until the exit.
        return entry(argc, argv);
    }
    std::fprintf(stderr, "orova-batch: cannot load %s, which runs export, render and invert%s\n",
                 OROVA_BATCH_MODULE_NAME, errors.empty() ? " (not found next to the program or in its library folder)"
                                                         : errors.c_str());
    return 1;
}
