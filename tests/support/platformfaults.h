#pragma once
// Faults of the file system that tests make on purpose, in the form each system has.
#include <QString>
#include <QtGlobal>

// A test (or a row) of a mechanism only POSIX systems have: skipped on Windows, saying why.
#ifdef _WIN32
#define SKIP_ON_WINDOWS(why) QSKIP("Windows: " why)
#else
#define SKIP_ON_WINDOWS(why) \
    do {                     \
    } while (false)
#endif

namespace platformfaults {

// A second name of the same file (link(2); CreateHardLinkW on Windows).
bool makeHardLink(const QString& existing, const QString& newName);

// Makes a file unwritable whoever runs the test: the read-only attribute on Windows (attrib +R),
// the immutable attribute elsewhere (chattr +i: root ignores permission bits). False, the file
// left as it was, where the mark does not keep this process from writing it. makeWritable takes
// it back.
bool makeUnwritable(const QString& path);
void makeWritable(const QString& path);

// A named pipe at path, a file a read or a write would wait on for ever (POSIX only).
bool makeFifo(const QString& path);

// A folder on a disk that is full, while the object lives: on Windows, on the small drive the
// test run maps (ZELTAMORA_FULL_DRIVE: a tmpfs tools/windows/test.sh mounts as F: where it may),
// filled to its last byte by fill() once the files the test puts there first are written. The
// folder is empty where the run maps no such drive.
class FullDisk {
  public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    const QString& folder() const { return folder_; }
    // Why a test that needs the drive skips where the run has none.
    static constexpr char kMissing[] =
        "no full drive mapped for this run (tools/windows/test.sh mounts a tmpfs as F: where it "
        "may mount one)";
    // From here on, no write to the drive succeeds.
    bool fill();

  private:
    QString folder_;
    QString filler_;
};

// Ctrl+C as the user presses it in the console a command was started from. On Windows the test
// first gives itself a console of its own (shareConsoleWithChildren, before the child starts):
// the children started from then on share it, and Ctrl+C reaches every process there
// (GenerateConsoleCtrlEvent) but the test's own, which ignores it. Ctrl+Break stands for a request
// to end. Elsewhere the signal (SIGINT, SIGTERM) goes to the one process. False when the system
// refused to send it.
enum class Interruption { CtrlC, AskedToEnd };
void shareConsoleWithChildren();
bool interrupt(qint64 processId, Interruption how);

// While it lives, no file this process writes grows past the given size, as on a disk that is
// full (RLIMIT_FSIZE, with SIGXFSZ ignored so a write fails with EFBIG). POSIX only.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    quint64 old_ = 0;
};

}  // namespace platformfaults
