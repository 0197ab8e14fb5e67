/*
 * Keeps one process-wide fault hook behind a mutex: SetThreadFaultHook replaces it, and
 * CheckThreadStart asks it and turns a nonzero code into a std::system_error.
 */
#include "platform/threads.h"

#include <memory>
#include <mutex>

namespace trevo {
namespace {

struct ThreadFaultState {
    std::mutex lock;
    std::shared_ptr<const ThreadFaultHook> hook;
};

ThreadFaultState& ThreadFaults() {
    static ThreadFaultState state;
    return state;
}

} // namespace

void CheckThreadStart(ThreadRole role) {
    ThreadFaultState& f = ThreadFaults();
    // The hook runs through this copy after the lock is released, so it may itself call
    // SetThreadFaultHook without a deadlock, and a replacement meanwhile cannot destroy it.
    std::shared_ptr<const ThreadFaultHook> hook;
    {
        std::lock_guard guard(f.lock);
        hook = f.hook;
    }
    if (!hook)
        return;
    if (const int code = (*hook)(role); code != 0)
        throw std::system_error(std::error_code(code, std::generic_category()),
                                "cannot start a thread");
}

void SetThreadFaultHook(ThreadFaultHook hook) {
    ThreadFaultState& f = ThreadFaults();
    std::lock_guard guard(f.lock);
    f.hook = hook ? std::make_shared<const ThreadFaultHook>(std::move(hook)) : nullptr;
}

} // namespace trevo
