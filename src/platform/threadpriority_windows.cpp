/*
 * Sets and reads the calling thread's priority level, which Windows counts relative to the
 * process's priority class.
 */
#include <windows.h>

#include "platform/threadpriority.h"

namespace threadpriority {

void lowerThisThread() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL); }

bool thisThreadIsLowered() {
    return GetThreadPriority(GetCurrentThread()) < THREAD_PRIORITY_NORMAL;
}

}  // namespace threadpriority
