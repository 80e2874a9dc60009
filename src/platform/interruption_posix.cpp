#include <fcntl.h>
#include <signal.h>

#include <csignal>
#include <thread>

#include "platform/interruption.h"
#include "platform/interruption_system.h"

namespace interruption {

const char kNowhere[] = "/dev/null";
const int kNowhereFlags = O_WRONLY | O_CLOEXEC;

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

}  // namespace interruption
