#include "store/threadpriority.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace threadpriority {

#ifdef _WIN32
void lowerThisThread() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL); }

bool thisThreadIsLowered() {
    return GetThreadPriority(GetCurrentThread()) < THREAD_PRIORITY_NORMAL;
}
#else
// Linux keeps a nice value per thread, which PRIO_PROCESS with the thread's id sets.
void lowerThisThread() { setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10); }

bool thisThreadIsLowered() {
    return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())) >
           getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
}
#endif

}  // namespace threadpriority
