// The application's side of each role: callback tables answered with a
// simple simulated behaviour, and the role's own stdin commands. Each
// role's file (host_dms.cpp, host_dmr.cpp, ...) adds itself with AddRole
// from a static initialiser, as the command tables do.
#pragma once

#include "options.h"

namespace host {

struct Role {
    const char *name;
    // Registers the role's callback tables (before every start of the role:
    // the library forgets them at the role's stop).
    void (*registerCallbacks)();
    // Work after the roles started (e.g. sharing the --share directories);
    // may be nullptr.
    void (*startWork)(const Options &options);
};

void AddRole(const Role *role);

void RegisterAllCallbacks();
void StartRoleWork(const Options &options);

}  // namespace host
