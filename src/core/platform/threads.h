#pragma once
// Threads as the program starts them. The system may refuse a thread (a limit on the
// processes of a user or a container, no room left for its stack): the refusal is raised as
// a std::system_error with the system's text, which ends the job that wanted the thread as a
// failed file operation ends it. Tests refuse starts on purpose through the thread fault hook.

#include <functional>
#include <system_error>
#include <thread>
#include <utility>

namespace trevo {

// What a thread is for, as the fault hook sees it.
enum class ThreadRole {
    Job,    // the window's job thread
    Digest, // a worker of the MD5 pool
    Copy,   // the join's copy beside its hashing
    Writer, // an extraction's target writer
};

// Raises what the fault hook answers for a start of role, if anything.
void CheckThreadStart(ThreadRole role);

// Starts body on a new thread. A refused start raises std::system_error ("cannot start a
// thread: " and the system's text); nothing has started then.
template <typename Body> std::thread StartThread(ThreadRole role, Body&& body) {
    CheckThreadStart(role);
    try {
        return std::thread(std::forward<Body>(body));
    } catch (const std::system_error& error) {
        throw std::system_error(error.code(), "cannot start a thread");
    }
}

// ---- Failing on purpose ---------------------------------------------------------------
// Tests refuse thread starts as a process limit would: the hook is asked before each start
// and answers an errno-style code to refuse it with (EAGAIN, as a limit on processes gives),
// or 0 to let it start.
using ThreadFaultHook = std::function<int(ThreadRole role)>;
void SetThreadFaultHook(ThreadFaultHook hook);

} // namespace trevo
