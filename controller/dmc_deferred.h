// Application callbacks and other slow work decided under the content
// lock, run once the lock is released.
//
// The event and browse-answer paths decide under gGetContentMutex what the
// application hears (a page, a volume, a SystemUpdateID). A callback that
// is slow, or calls back into the stack, must not hold every other peer's
// events, answers and discoveries. Inside a scope, deferred work waits in
// a list of the thread and runs, in order, when the thread's outermost
// scope ends; declare the scope before the lock so that it ends after the
// lock is released. Outside a scope the work runs at once. A scope is
// also an indication scope: device-up and device-down wait for its end.
#pragma once

#include <functional>

#include "controller/dmc_handle.h"

class DlnaDmcCallbackScope {
public:
    DlnaDmcCallbackScope();
    ~DlnaDmcCallbackScope();
    DlnaDmcCallbackScope(const DlnaDmcCallbackScope &) = delete;
    DlnaDmcCallbackScope &operator=(const DlnaDmcCallbackScope &) = delete;

private:
    DlnaDmcIndicationScope indications_;  // delivered after the deferred work
};

void DlnaDmcDefer(std::function<void()> work);
