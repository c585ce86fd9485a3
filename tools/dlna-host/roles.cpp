#include "roles.h"

#include <vector>

namespace host {

namespace {
std::vector<const Role *> &Roles() {
    static std::vector<const Role *> roles;
    return roles;
}
}  // namespace

void AddRole(const Role *role) { Roles().push_back(role); }

void RegisterAllCallbacks() {
    for (const Role *role : Roles())
        if (role->registerCallbacks) role->registerCallbacks();
}

void StartRoleWork(const Options &options) {
    for (const Role *role : Roles())
        if (role->startWork) role->startWork(options);
}

}  // namespace host
