// The application's side of each role: callback tables answered with a
// simple simulated behaviour, and the role's own stdin commands.
#pragma once

#include "options.h"

namespace host {

// Registers every callback table of the library (before any role starts;
// the library forgets a role's callbacks at its stop, so the "start"
// command registers them again).
void RegisterAllCallbacks();

// Work after the roles started (e.g. sharing the --share directories).
void StartRoleWork(const Options &options);

}  // namespace host
