#include "platform/interruption.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/interruption_system.h"
#include "platform/runfolder.h"

namespace interruption {

namespace {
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

}  // namespace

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

void workDone() {
    const std::lock_guard<std::mutex> held(endingOrReturning());
    returning = true;
}

void enteringLastStep() { endingOrReturning().lock(); }

void leavingLastStep(bool made) {
    if (made) returning = true;
    endingOrReturning().unlock();
}

}  // namespace interruption
