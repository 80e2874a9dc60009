#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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

// Runs program with arguments; extra environment entries ("NAME=value") are added to this
// process's. Killed (and reported so) when it outlives timeoutSeconds.
ChildRun runChild(const QString& program, const QStringList& arguments,
                  const QStringList& environment = {}, int timeoutSeconds = 600);
