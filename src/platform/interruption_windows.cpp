#include <fcntl.h>
#include <windows.h>

#include "platform/interruption.h"
#include "platform/interruption_system.h"

namespace interruption {

const char kNowhere[] = "NUL";
const int kNowhereFlags = O_WRONLY;

void endRunOnSignals() {
    SetConsoleCtrlHandler(
        [](DWORD) -> BOOL {
            endNow(130);  // runs on a thread of its own, as the system calls it
            return TRUE;  // the program is returning by itself
        },
        TRUE);
}

}  // namespace interruption
