/*
 * Hands one pair of callbacks from awaitNext to the next Step of the same kind, through a single
 * slot guarded by a mutex.
 */
#include "platform/wholechange.h"

#include <mutex>
#include <optional>
#include <utility>

namespace wholechange {

namespace {
struct Awaited {
    Change change;
    std::function<void()> entering;
    std::function<void(bool)> leaving;
};

std::mutex& awaitedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<Awaited>& awaited() {
    static std::optional<Awaited> next;
    return next;
}
}  // namespace

void awaitNext(Change change, std::function<void()> entering, std::function<void(bool)> leaving) {
    const std::lock_guard<std::mutex> locked(awaitedMutex());
    awaited() = Awaited{change, std::move(entering), std::move(leaving)};
}

Step::Step(Change change) {
    std::function<void()> entering;
    {
        const std::lock_guard<std::mutex> locked(awaitedMutex());
        // A step of another kind leaves the slot waiting.
        if (!awaited() || awaited()->change != change) return;
        entering = std::move(awaited()->entering);
        leaving_ = std::move(awaited()->leaving);
        awaited().reset();
    }
    // Called with the lock released, so entering may itself call awaitNext without deadlock.
    if (entering) entering();
}

Step::~Step() {
    if (leaving_) leaving_(false);
}

void Step::made() {
    // Emptied before the call, so the destructor does not report false after true.
    if (leaving_) std::exchange(leaving_, nullptr)(true);
}

}  // namespace wholechange
