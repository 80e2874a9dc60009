/*
 * Runs programs for tests in two ways. runChild starts one through the system's own calls, sends
 * its output into temporary files, waits within a time limit and returns the texts with the status
 * or signal, the time and the peak memory. startChild and actWhenReached instead work on a
 * QProcess the caller owns: the first gets it running, the second then acts on it in mid-run.
 * temporaryFolderIs makes entries in the form childEnvironment merges into the inherited
 * variables.
 */
#include "support/childprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <vector>

#include "support/fixtures.h"

#ifdef _WIN32
#include <windows.h>
// after windows.h, whose types it uses
#include <psapi.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// Each entry is cut at its first equals sign, so A=b=c gives A the value b=c. Of two entries with
// the same name the later one wins.
QProcessEnvironment childEnvironment(const QStringList& environment) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& e : environment) env.insert(e.section(u'=', 0, 0), e.section(u'=', 1));
#ifdef ZELTAMORA_ASAN_RUNTIME
    // A sanitized program needs its runtime first among the libraries a test preloads.
    if (env.contains(QStringLiteral("LD_PRELOAD")))
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ZELTAMORA_ASAN_RUNTIME ":") +
                                                     env.value(QStringLiteral("LD_PRELOAD")));
#endif
    return env;
}

namespace {
// How often a start that failed to make a process is tried (see runChild).
constexpr int kStartAttempts = 5;

// Needs the child ended and the folder still there. A file that cannot be opened leaves its text
// empty.
void readOutputs(const QTemporaryDir& outputs, ChildRun& run) {
    QFile out(outputs.filePath("out")), err(outputs.filePath("err"));
    if (out.open(QIODevice::ReadOnly)) run.out = QString::fromUtf8(out.readAll());
    if (err.open(QIODevice::ReadOnly)) run.err = QString::fromUtf8(err.readAll());
#ifdef _WIN32
    // A Windows program's text output ends its lines with CR LF; the tests read lines.
    run.out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    run.err.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
}
}  // namespace

#ifdef _WIN32
// The same run through CreateProcess: outputs into files, a kill by TerminateProcess (reported
// as SIGKILL would be), the peak from the process's own counters.
ChildRun runChild(const QString& program, const QStringList& arguments,
                  const QStringList& environment, int timeoutSeconds) {
    QTemporaryDir outputs;
    // TRUE makes the handles inheritable; CreateProcessW passes on only handles marked so.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const auto create = [&](const QString& name, DWORD access, DWORD disposition) {
        return CreateFileW(reinterpret_cast<const wchar_t*>(name.utf16()), access,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE out = create(outputs.filePath("out"), GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = create(outputs.filePath("err"), GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE none = create(QStringLiteral("NUL"), GENERIC_READ, OPEN_EXISTING);
    QString command = QStringLiteral("\"%1\"").arg(QString(program).replace(u'/', u'\\'));
    for (QString a : arguments) {
        // Quoted as the C runtime splits a command line: backslashes double before a quote.
        QString quoted;
        int slashes = 0;
        for (const QChar c : a) {
            if (c == u'\\') {
                ++slashes;
                continue;
            }
            // Before a quote, n backslashes become 2n + 1: one backslash and a quote are written
            // as three and a quote, and read back as they were. Before another character they stay
            // as they are.
            quoted += QString(c == u'"' ? slashes * 2 + 1 : slashes, u'\\');
            slashes = 0;
            quoted += c;
        }
        // Backslashes at the end stand before the closing quote, so they double; a single one
        // would escape it and join the next argument to this one.
        quoted += QString(slashes * 2, u'\\');
        command += QStringLiteral(" \"%1\"").arg(quoted);
    }
    const QProcessEnvironment env = childEnvironment(environment);
    QString block;
    // Each NAME=value ends in a null character, and one more null ends the block.
    for (const QString& key : env.keys()) block += key + u'=' + env.value(key) + QChar(0);
    block += QChar(0);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = none;
    start.hStdOutput = out;
    start.hStdError = err;
    PROCESS_INFORMATION process{};
    QElapsedTimer timer;
    timer.start();
    ChildRun run;
    // Wine now and then fails to make a process at all; the child never ran, so trying again is
    // the same start, not a second run.
    BOOL started = FALSE;
    for (int attempt = 0; attempt < kStartAttempts && !started; ++attempt) {
        if (attempt > 0) QThread::msleep(200);
        // CreateProcessW may write into the command line, hence the string's own writable buffer.
        started =
            CreateProcessW(nullptr, reinterpret_cast<wchar_t*>(command.data()), nullptr, nullptr,
                           TRUE, CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW,
                           const_cast<wchar_t*>(reinterpret_cast<const wchar_t*>(block.utf16())),
                           nullptr, &start, &process);
    }
    // The child holds its own copies. Closing here, before the early return, covers the failed
    // start too.
    for (HANDLE h : {out, err, none}) CloseHandle(h);
    if (!started) {
        // The status the POSIX branch gives when the program cannot be executed.
        run.status = 127;
        return run;
    }
    const DWORD limit = static_cast<DWORD>(timeoutSeconds) * 1000;
    if (WaitForSingleObject(process.hProcess, limit) == WAIT_TIMEOUT) {
        TerminateProcess(process.hProcess, 9);
        // TerminateProcess does not wait for the end; the counters and the output files are read
        // only after it.
        WaitForSingleObject(process.hProcess, INFINITE);
        run.signal = 9;
    } else {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        // Large codes turn negative: 0xC0000005, an access violation, becomes -1073741819, with
        // signal still 0.
        run.status = static_cast<int>(code);
    }
    run.seconds = static_cast<double>(timer.elapsed()) / 1000.0;
    PROCESS_MEMORY_COUNTERS counters{};
    if (K32GetProcessMemoryInfo(process.hProcess, &counters, sizeof counters))
        run.peakKiB = static_cast<qint64>(counters.PeakWorkingSetSize / 1024);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    readOutputs(outputs, run);
    return run;
}
#else
// Strings and pointer arrays are all built before the fork. Between fork and execve the child
// makes only plain system calls, since another thread may have held the allocator's lock when the
// process was copied.
ChildRun runChild(const QString& program, const QStringList& arguments,
                  const QStringList& environment, int timeoutSeconds) {
    QTemporaryDir outputs;
    const QByteArray outPath = QFile::encodeName(outputs.filePath("out"));
    const QByteArray errPath = QFile::encodeName(outputs.filePath("err"));
    std::vector<QByteArray> argStore{QFile::encodeName(program)};
    for (const QString& a : arguments) argStore.push_back(a.toLocal8Bit());
    std::vector<QByteArray> envStore;
    for (const QString& e : childEnvironment(environment).toStringList())
        envStore.push_back(e.toLocal8Bit());
    // These point into the two stores, which must stay unchanged until the fork. execve finds the
    // end of each array by its null pointer.
    std::vector<char*> argv, envp;
    for (QByteArray& a : argStore) argv.push_back(a.data());
    for (QByteArray& e : envStore) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    QElapsedTimer timer;
    timer.start();
    const pid_t pid = ::fork();
    // execve returns only on failure. _exit then leaves without running the exit handlers or
    // flushing the buffers copied from the parent.
    if (pid == 0) {
        const int out = ::open(outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int none = ::open("/dev/null", O_RDONLY);
        ::dup2(none, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ChildRun run;
    int status = 0;
    struct rusage usage {};
    for (;;) {
        // wait4 gives the usage of this one child, where getrusage would give the largest peak
        // among all children waited for. Looking every 5 ms can add about that much to the
        // measured time.
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        // Checked after the look above, so a child found ended keeps its own status even past the
        // limit. After the kill, the blocking wait reaps the child and fills status and usage.
        if (timer.elapsed() > qint64{timeoutSeconds} * 1000) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            break;
        }
        QThread::msleep(5);
    }
    run.seconds = static_cast<double>(timer.elapsed()) / 1000.0;
    run.peakKiB = usage.ru_maxrss;
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    readOutputs(outputs, run);
    return run;
}
#endif

void startChild(QProcess& process, const QString& program, const QStringList& arguments) {
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        if (attempt > 0) QThread::msleep(200);
        // A program that does not exist fails the same way, so it goes through all five attempts,
        // with 800 ms of pauses, before the caller sees the error.
        process.start(program, arguments);
        // Only a start that failed as such is tried again: the child never ran.
        if (process.waitForStarted(kPatientMs) || process.error() != QProcess::FailedToStart)
            return;
    }
}

bool actWhenReached(QProcess& run, const std::function<bool()>& reached,
                    const std::function<void()>& act) {
    // The wait is also the pause between looks. It returns false both on its timeout and for a
    // process that is not running, which the state tells apart.
    while (!run.waitForFinished(1)) {
        if (run.state() == QProcess::NotRunning) return false;  // it could not start
        if (reached()) {
            act();
            return true;
        }
    }
    return false;
}

QStringList temporaryFolderIs(const QString& folder) {
#ifdef _WIN32
    // Windows looks at TMP before TEMP; setting both leaves no inherited folder in either.
    const QString native = QDir::toNativeSeparators(folder);
    return {QStringLiteral("TMP=") + native, QStringLiteral("TEMP=") + native};
#else
    return {QStringLiteral("TMPDIR=") + folder};
#endif
}
