#pragma once

#include <QStringList>
#include <optional>

class Clock;
class QTextStream;

// zeltamora --backup | --list-backups | --restore FILE | --import FILE | --status |
// --report-pdf FROM TO FILE | --help | --version: work on the database without a window,
// printing a one-line Japanese result (one line per backup for the list, one per count for an
// import, key=value lines for the status, the usage for --help).
namespace commandline {

// What the arguments ask for: the window (no option of ours; Qt's own, such as -platform, are
// left to Qt), a command on the database, or an answer that needs no data at all (--help,
// --version, or a command line that cannot be read).
enum class Request { Window, Command, Answer };
Request requestOf(const QStringList& arguments);
// True for a command that draws pages (the report): it needs the widgets' application, run
// off screen, though it opens no window.
bool drawsPages(const QStringList& arguments);

// Prints the answer of a Request::Answer (the usage, the version, or what is wrong followed by
// "詳しくは zeltamora --help" on the error stream) and returns the exit status: 0, or 2 for a
// command line that cannot be read. Reads and makes nothing.
int answer(const QStringList& arguments, QTextStream& out, QTextStream& err);

// What is wrong with the file named by --database: missing, a folder, not a regular file;
// empty when it can be used.
QString namedDatabaseProblem(const QString& path);

// A message as the error stream gives it: a sentence ending in 「。」, whichever part of the
// program worded it.
QString sentence(QString line);

// The file named by --database FILE (or --database=FILE); empty when none is named.
QString databaseFileOption(const QStringList& arguments);

// Runs the command on the database in the given folder. Returns the exit status: 0 when it
// worked, 1 otherwise (the reason on the error stream); an answer as answer() gives it.
int run(const QStringList& arguments, const QString& databaseFolder, const Clock& clock,
        QTextStream& out, QTextStream& err);

}  // namespace commandline
