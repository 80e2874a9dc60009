// Preloaded into a program under test: counts the calls that change files (writes, syncs,
// truncations, renames, removals) and kills the process with SIGKILL just before the call
// numbered ZELTAMORA_KILL_AT, as a power cut or a crash would at that instant (or sends it
// ZELTAMORA_KILL_SIGNAL instead, as a user's Ctrl+C would). Without the
// variable it only counts, and prints the count to ZELTAMORA_KILL_COUNT's file at exit. With
// ZELTAMORA_KILL_AFTER_ARM set, counting starts when the program calls zeltamora_killpoint_arm
// (a worker arms it just before the operation under test, after the start it shares with others).
// With ZELTAMORA_FULL_IN set to a folder, every write to a file in it fails as on a full disk.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>

namespace {
std::atomic<long> calls{0};
std::atomic<bool> armed{getenv("ZELTAMORA_KILL_AFTER_ARM") == nullptr};

long killAt() {
    static const long at = [] {
        const char* text = getenv("ZELTAMORA_KILL_AT");
        return text ? atol(text) : 0L;
    }();
    return at;
}

void point() {
    if (!armed) return;
    const long n = ++calls;
    // ZELTAMORA_KILL_SIGNAL: another signal than SIGKILL (Ctrl+C's SIGINT, say), sent once.
    static const int signal = [] {
        const char* text = getenv("ZELTAMORA_KILL_SIGNAL");
        return text ? atoi(text) : SIGKILL;
    }();
    if (killAt() > 0 && n == killAt()) kill(getpid(), signal);
}

struct CountAtExit {
    ~CountAtExit() {
        if (const char* path = getenv("ZELTAMORA_KILL_COUNT")) {
            if (FILE* f = fopen(path, "w")) {
                fprintf(f, "%ld\n", calls.load());
                fclose(f);
            }
        }
    }
} countAtExit;

// A write to a file in the folder ZELTAMORA_FULL_IN names, which is as full as a disk can be.
bool onFullDisk(int fd) {
    static const char* const folder = getenv("ZELTAMORA_FULL_IN");
    if (!folder || fd <= 2) return false;
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0) return false;
    target[length] = '\0';
    return strncmp(target, folder, strlen(folder)) == 0;
}

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" {
void zeltamora_killpoint_arm() { armed = true; }

ssize_t write(int fd, const void* buf, size_t n) {
    static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    if (fd > 2) point();
    if (onFullDisk(fd)) return errno = ENOSPC, -1;
    return real(fd, buf, n);
}
ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
    static auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    point();
    if (onFullDisk(fd)) return errno = ENOSPC, -1;
    return real(fd, buf, n, at);
}
ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at) {
    static auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    point();
    if (onFullDisk(fd)) return errno = ENOSPC, -1;
    return real(fd, buf, n, at);
}
int fsync(int fd) {
    static auto real = next<int (*)(int)>("fsync");
    point();
    return real(fd);
}
int fdatasync(int fd) {
    static auto real = next<int (*)(int)>("fdatasync");
    point();
    return real(fd);
}
int ftruncate(int fd, off_t length) {
    static auto real = next<int (*)(int, off_t)>("ftruncate");
    point();
    return real(fd, length);
}
int ftruncate64(int fd, off64_t length) {
    static auto real = next<int (*)(int, off64_t)>("ftruncate64");
    point();
    return real(fd, length);
}
int rename(const char* from, const char* to) {
    static auto real = next<int (*)(const char*, const char*)>("rename");
    point();
    return real(from, to);
}
int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    point();
    return real(fromDir, from, toDir, to);
}
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    static auto real = next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    point();
    return real(fromDir, from, toDir, to, flags);
}
int unlink(const char* path) {
    static auto real = next<int (*)(const char*)>("unlink");
    point();
    return real(path);
}
int unlinkat(int dir, const char* path, int flags) {
    static auto real = next<int (*)(int, const char*, int)>("unlinkat");
    point();
    return real(dir, path, flags);
}
}
