#include "platform/threadpriority.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#endif

namespace threadpriority {

#ifdef _WIN32
void lowerThisThread() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL); }

bool thisThreadIsLowered() {
    return GetThreadPriority(GetCurrentThread()) < THREAD_PRIORITY_NORMAL;
}
#else
// Linux keeps a nice value per thread, which PRIO_PROCESS with the thread's id sets.
// Ten steps below where it stood (nice values end at 19), whatever the program was started at.
void lowerThisThread() {
    const auto self = static_cast<id_t>(gettid());
    setpriority(PRIO_PROCESS, self, std::min(19, getpriority(PRIO_PROCESS, self) + 10));
}

bool thisThreadIsLowered() {
    return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())) >
           getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
}
#endif

}  // namespace threadpriority
