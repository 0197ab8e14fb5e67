/*
 * Installs a hook that decides on each thread start; it holds this, so the destructor has to clear
 * it.
 */
#include "thread_faults.h"

namespace trevo::test {

ThreadFaults::ThreadFaults(std::optional<ThreadRole> role, int allowed, int errorCode) {
    SetThreadFaultHook([this, role, allowed, errorCode](ThreadRole started) {
        if (role && *role != started)
            return 0;
        // fetch_add returns the earlier count: allowed = 2 passes 0 and 1, then refuses.
        if (asked_.fetch_add(1) < allowed)
            return 0;
        ++refused_;
        return errorCode;
    });
}

ThreadFaults::~ThreadFaults() {
    SetThreadFaultHook({});
}

} // namespace trevo::test
