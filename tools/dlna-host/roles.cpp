#include "roles.h"

namespace host {

void RegisterAllCallbacks() {}

void StartRoleWork(const Options &) {}

}  // namespace host
