/*
 * Forks and executes a program with its output sent to temporary files, then polls until it ends
 * or its time is up. Files, unlike pipes, cannot fill and block the child while nobody reads them.
 * The wait that reaps the child also delivers its own peak memory, and the files are read after
 * that.
 */
#include "support/childprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <vector>

extern char** environ;

ChildRun runChild(const QString& program, const QStringList& arguments,
                  const QStringList& environment, int timeoutSeconds) {
    QTemporaryDir outputs;
    const QByteArray outPath = QFile::encodeName(outputs.filePath("out"));
    const QByteArray errPath = QFile::encodeName(outputs.filePath("err"));
    // Passed to execve as it stands, without a search of PATH. These vectors own the bytes that
    // argv and envp point into, so both are filled completely before any pointer is taken.
    std::vector<QByteArray> argStore{QFile::encodeName(program)};
    for (const QString& a : arguments) argStore.push_back(a.toLocal8Bit());
    std::vector<QByteArray> envStore;
    for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
    for (const QString& e : environment) envStore.push_back(e.toLocal8Bit());
    std::vector<char*> argv, envp;
    for (QByteArray& a : argStore) argv.push_back(a.data());
    for (QByteArray& e : envStore) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    QElapsedTimer timer;
    timer.start();
    // Everything that allocates is done before this point; the child makes plain system calls
    // alone until execve replaces it.
    const pid_t pid = ::fork();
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
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        // At the limit the child is killed and reaped, so the result shows signal 9 and keeps
        // status -1.
        if (timer.elapsed() > qint64{timeoutSeconds} * 1000) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            break;
        }
        QThread::msleep(5);
    }
    run.seconds = static_cast<double>(timer.elapsed()) / 1000.0;
    // Linux gives ru_maxrss in KiB, so no conversion is needed.
    run.peakKiB = usage.ru_maxrss;
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    QFile out(QString::fromLocal8Bit(outPath)), err(QString::fromLocal8Bit(errPath));
    if (out.open(QIODevice::ReadOnly)) run.out = QString::fromUtf8(out.readAll());
    if (err.open(QIODevice::ReadOnly)) run.err = QString::fromUtf8(err.readAll());
    return run;
}
