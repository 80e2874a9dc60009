#include "platform/interruption.h"

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/runfolder.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <thread>
#endif

namespace interruption {

namespace {
#ifdef _WIN32
const char kNowhere[] = "NUL";
constexpr int kNowhereFlags = O_WRONLY;
#else
const char kNowhere[] = "/dev/null";
constexpr int kNowhereFlags = O_WRONLY | O_CLOEXEC;
#endif
// Held by whichever comes first, the ending or the program's own return, and never let go by
// the ending: the two never run at once. Never destroyed, so it outlives the program's end.
std::mutex& endingOrReturning() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
bool returning = false;

const char kEnded[] =
    "zeltamora: 中断しました。書きかけのファイルと一時的な写しは残していません。\n";
const char kEndedSomeOpen[] =
    "zeltamora: 中断しました。使用中で消せなかった書きかけのファイルと一時的な写しは、"
    "次に起動したときに消します。\n";

void endNow(int status) {
    endingOrReturning().lock();
    if (returning) return endingOrReturning().unlock();
    // The work goes on meanwhile on its own thread and may yet fail at what is being removed:
    // its words go nowhere, so the one line said is this one.
    const int said = ::dup(fileno(stderr));
    if (const int nowhere = ::open(kNowhere, kNowhereFlags); nowhere >= 0) {
        ::dup2(nowhere, fileno(stdout));
        ::dup2(nowhere, fileno(stderr));
    }
    const char* line = runfolder::removeOwnNow() ? kEnded : kEndedSomeOpen;
    if (said >= 0 && ::write(said, line, static_cast<unsigned>(std::strlen(line))) < 0) {
    }
    std::_Exit(status);
}
}  // namespace

void workDone() {
    const std::lock_guard<std::mutex> held(endingOrReturning());
    returning = true;
}

void enteringLastStep() { endingOrReturning().lock(); }

void leavingLastStep(bool made) {
    if (made) returning = true;
    endingOrReturning().unlock();
}

#ifdef _WIN32
void endRunOnSignals() {
    SetConsoleCtrlHandler(
        [](DWORD) -> BOOL {
            endNow(130);  // runs on a thread of its own, as the system calls it
            return TRUE;  // the program is returning by itself
        },
        TRUE);
}
#else
void endRunOnSignals() {
    // Blocked here, before any thread is made, so every thread inherits the mask and only the
    // watcher below takes them: the cleanup then runs as ordinary code, not in a handler.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    if (pthread_sigmask(SIG_BLOCK, &ending, nullptr) != 0) return;
    // A reader that stops reading (`--status | head -1`) ends nothing half done: the writes to
    // it fail, and the run ends as it would, taking its folder with it.
    std::signal(SIGPIPE, SIG_IGN);
    std::thread([ending] {
        for (;;) {
            int which = 0;
            if (sigwait(&ending, &which) == 0) endNow(128 + which);
        }
    }).detach();
}
#endif

}  // namespace interruption
