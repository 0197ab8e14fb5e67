/*
 * Hands out Md5 digesters unless a factory is installed; an atomic flag lets the usual path skip
 * the lock.
 */
#include "formats/digester.h"

#include "formats/md5.h"

#include <atomic>
#include <mutex>

namespace trevo {
namespace {

struct FactoryState {
    std::atomic_bool installed{false};
    std::mutex lock;
    DigesterFactory factory;
};

FactoryState& Factory() {
    static FactoryState state;
    return state;
}

} // namespace

void SetDigesterFactory(DigesterFactory factory) {
    FactoryState& f = Factory();
    std::lock_guard guard(f.lock);
    // Tested before the move below, which leaves the parameter unspecified.
    f.installed.store(static_cast<bool>(factory), std::memory_order_release);
    f.factory = std::move(factory);
}

std::unique_ptr<Digester> MakeDigester(DigestKind kind) {
    FactoryState& f = Factory();
    if (f.installed.load(std::memory_order_acquire)) {
        // Held while the factory runs, so the factory must not call MakeDigester or
        // SetDigesterFactory: the mutex is not recursive.
        std::lock_guard guard(f.lock);
        if (f.factory)
            return f.factory(kind);
    }
    switch (kind) {
    case DigestKind::Md5:
        break;
    }
    return std::make_unique<Md5>();
}

} // namespace trevo
