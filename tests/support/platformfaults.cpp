/*
 * Makes real faults through the operating system, with the Windows or the POSIX way chosen when
 * compiled. The free functions cause one fault per call and report by their result whether it took
 * hold, while the two classes tie a fault to an object's life and undo it in the destructor.
 * FullDisk needs its steps in order: the constructor makes the folder, the test puts its files
 * there, then fill() takes the remaining room. On Windows shareConsoleWithChildren() has to run
 * before the child starts, or interrupt() has no shared console through which to reach it.
 */
#include "support/platformfaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

namespace platformfaults {

bool makeHardLink(const QString& existing, const QString& newName) {
#ifdef _WIN32
    return CreateHardLinkW(reinterpret_cast<const wchar_t*>(newName.utf16()),
                           reinterpret_cast<const wchar_t*>(existing.utf16()), nullptr) != 0;
#else
    return ::link(QFile::encodeName(existing).constData(),
                  QFile::encodeName(newName).constData()) == 0;
#endif
}

bool makeUnwritable(const QString& path) {
#ifdef _WIN32
    const auto* name = reinterpret_cast<const wchar_t*>(path.utf16());
    const DWORD attributes = GetFileAttributesW(name);
    // The failure value has all bits set, so it is ruled out before it can serve as a mask; the OR
    // keeps the attributes the file already had.
    const bool marked = attributes != INVALID_FILE_ATTRIBUTES &&
                        SetFileAttributesW(name, attributes | FILE_ATTRIBUTE_READONLY) != 0;
#else
    const bool marked =
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
#endif
    // Marked is not yet unwritable: Wine run as root writes a read-only file all the same.
    QFile file(path);
    // Append keeps the open from truncating, so a probe that does get in leaves the content as it
    // was.
    if (marked && !file.open(QIODevice::WriteOnly | QIODevice::Append)) return true;
    file.close();
    makeWritable(path);
    return false;
}

void makeWritable(const QString& path) {
#ifdef _WIN32
    const auto* name = reinterpret_cast<const wchar_t*>(path.utf16());
    const DWORD attributes = GetFileAttributesW(name);
    if (attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW(name, attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
#else
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
#endif
}

#ifdef _WIN32
void shareConsoleWithChildren() {
    // The static's initializer runs once, so later calls keep the console the first one made.
    static const bool shared = [] {
        // The run's own outputs stay where they go: a new console would take them.
        const HANDLE in = GetStdHandle(STD_INPUT_HANDLE), out = GetStdHandle(STD_OUTPUT_HANDLE),
                     err = GetStdHandle(STD_ERROR_HANDLE);
        // A process can be attached to one console at a time, so AllocConsole would fail without
        // this.
        FreeConsole();
        const bool made = AllocConsole() != 0;
        SetStdHandle(STD_INPUT_HANDLE, in);
        SetStdHandle(STD_OUTPUT_HANDLE, out);
        SetStdHandle(STD_ERROR_HANDLE, err);
        // A routine of its own, not "ignore Ctrl+C" (a null routine): children inherit that.
        SetConsoleCtrlHandler([](DWORD) -> BOOL { return TRUE; }, TRUE);
        return made;
    }();
    Q_UNUSED(shared);
}

bool interrupt(qint64 processId, Interruption how) {
    Q_UNUSED(processId);  // a console's event reaches all of its processes
    return GenerateConsoleCtrlEvent(how == Interruption::CtrlC ? CTRL_C_EVENT : CTRL_BREAK_EVENT,
                                    0) != 0;
}
#else
void shareConsoleWithChildren() {}

bool interrupt(qint64 processId, Interruption how) {
    return ::kill(static_cast<pid_t>(processId), how == Interruption::CtrlC ? SIGINT : SIGTERM) ==
           0;
}
#endif

FullDisk::FullDisk() {
    const QString drive = qEnvironmentVariable("ZELTAMORA_FULL_DRIVE");
    // Both paths stay empty here, which is how fill() and the destructor know there is nothing to
    // do.
    if (drive.isEmpty()) return;
    QTemporaryDir made(QDir(drive).filePath(QStringLiteral("full-XXXXXX")));
    if (!made.isValid()) return;
    // The temporary object ends with this constructor and would take the new folder with it.
    made.setAutoRemove(false);
    folder_ = made.path();
    // Beside the folder, not in it, so the test finds its folder empty: full-Ab12Cd gets
    // full-Ab12Cd.filler.
    filler_ = QDir(drive).filePath(QFileInfo(folder_).fileName() + QStringLiteral(".filler"));
}

FullDisk::~FullDisk() {
    if (!filler_.isEmpty()) QFile::remove(filler_);
    if (!folder_.isEmpty()) QDir(folder_).removeRecursively();
}

bool FullDisk::fill() {
    if (folder_.isEmpty()) return false;
    QFile filler(filler_);
    // Unbuffered, so that the count write() returns is what the disk took and not what a buffer
    // accepted.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    const QByteArray block(64 * 1024, 'f');
    // Whole blocks until one is refused or cut short, then single bytes for a remainder smaller
    // than 64 KiB.
    while (filler.write(block) == block.size()) {
    }
    while (filler.write("f", 1) == 1) {
    }
    filler.close();
    QFile probe(QDir(folder_).filePath(QStringLiteral("probe")));
    // Judged by a second file, since creating one may still succeed on a full disk; the flush
    // brings out bytes still held in the buffer.
    const bool full =
        !probe.open(QIODevice::WriteOnly) || probe.write(block) != block.size() || !probe.flush();
    probe.close();
    probe.remove();
    return full;
}

bool makeFifo(const QString& path) {
#ifdef _WIN32
    Q_UNUSED(path);
    return false;
#else
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#endif
}

FileSizeLimit::FileSizeLimit(qint64 bytes) {
#ifdef _WIN32
    Q_UNUSED(bytes);
#else
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    old_ = limit.rlim_cur;
    // Just the soft limit goes down: a process without privileges may raise it again up to the
    // hard one, as the destructor does.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
#endif
}

FileSizeLimit::~FileSizeLimit() {
#ifndef _WIN32
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(old_);
    ::setrlimit(RLIMIT_FSIZE, &limit);
#endif
}

}  // namespace platformfaults
