#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

class QProcess;

// A program run to its end in a process of its own, with what the system measured of it: the
// tests that bound time and memory need the child's own peak, which QProcess does not give.
struct ChildRun {
    int status = -1;  // the exit status; -1 when killed by a signal
    int signal = 0;   // the signal that ended it
    QString out;
    QString err;
    double seconds = 0;
    qint64 peakKiB = 0;  // the child's largest resident set
};

// This process's environment with each entry ("NAME=value") in place of an inherited variable of
// that name, never beside it: the C library's getenv takes the first of two, so a copy appended
// after the inherited one would leave the child seeing the outer value.
QProcessEnvironment childEnvironment(const QStringList& environment);

// Runs program with arguments in childEnvironment(environment). Killed (and reported so) when
// it outlives timeoutSeconds.
ChildRun runChild(const QString& program, const QStringList& arguments,
                  const QStringList& environment = {}, int timeoutSeconds = 600);

// Looks at a started run each millisecond until reached() holds, then does act() and returns
// true; false when the run ends first (or never started). A stage that passes between two looks
// is seen at a later one, or not at all.
// Starts the child and waits until it runs. A start that made no process at all (Wine now and
// then fails to) is tried again; any other failure is left for the caller to see.
void startChild(QProcess& process, const QString& program, const QStringList& arguments);
bool actWhenReached(QProcess& run, const std::function<bool()>& reached,
                    const std::function<void()>& act);

// The environment entries that make a child's temporary folder the given one, in the form its
// system reads: TMPDIR on POSIX systems, TMP and TEMP on Windows.
QStringList temporaryFolderIs(const QString& folder);
