#include "controller/dmc_deferred.h"

#include <vector>

namespace {

thread_local int t_depth = 0;
thread_local std::vector<std::function<void()>> *t_work = nullptr;

}  // namespace

DlnaDmcCallbackScope::DlnaDmcCallbackScope() {
    if (t_depth++ == 0) t_work = new std::vector<std::function<void()>>();
}

DlnaDmcCallbackScope::~DlnaDmcCallbackScope() {
    if (--t_depth != 0) return;
    std::vector<std::function<void()>> *work = t_work;
    t_work = nullptr;
    // Work may defer more (it then runs at once: no scope is open).
    for (std::function<void()> &call : *work) call();
    delete work;
}

void DlnaDmcDefer(std::function<void()> work) {
    if (t_work) {
        t_work->push_back(std::move(work));
        return;
    }
    work();
}
