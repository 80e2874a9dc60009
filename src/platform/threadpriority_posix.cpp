#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include "platform/threadpriority.h"

namespace threadpriority {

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

}  // namespace threadpriority
