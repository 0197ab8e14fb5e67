#pragma once
// A process out of threads for one test, without a real limit: the starts of threads of a
// chosen role (or of every role) are refused with a chosen system error once a given number
// of them have started. The refusal is removed when the object goes away.

#include "platform/threads.h"

#include <atomic>
#include <cerrno>
#include <optional>

namespace trevo::test {

class ThreadFaults {
  public:
    // Refuses the starts of role (every role when none is given) after the first allowed
    // starts of it, with errorCode.
    explicit ThreadFaults(std::optional<ThreadRole> role = std::nullopt, int allowed = 0,
                          int errorCode = EAGAIN);
    ~ThreadFaults();
    ThreadFaults(const ThreadFaults&) = delete;
    ThreadFaults& operator=(const ThreadFaults&) = delete;

    // The starts of the role asked for so far, and how many of them were refused.
    int Asked() const { return asked_; }
    int Refused() const { return refused_; }

  private:
    std::atomic<int> asked_{0};
    std::atomic<int> refused_{0};
};

} // namespace trevo::test
