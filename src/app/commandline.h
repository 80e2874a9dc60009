#pragma once

#include <QStringList>
#include <optional>

class Clock;
class QTextStream;

// zeltamora --backup | --list-backups | --restore FILE | --import FILE | --help | --version:
// work on the database without a window, printing a one-line Japanese result (one line per
// backup for the list, one per count for an import, the usage for --help).
namespace commandline {

// True when the arguments ask for one of the options above: the program then runs it instead of
// opening the window. Other arguments are left to Qt (-platform and the like).
bool asksForCommand(const QStringList& arguments);

// What is wrong with the file named by --database: missing, a folder, not a regular file;
// empty when it can be used.
QString namedDatabaseProblem(const QString& path);

// The file named by --database FILE (or --database=FILE); empty when none is named.
QString databaseFileOption(const QStringList& arguments);

// Runs the command on the database in the given folder. Returns the exit status: 0 when it
// worked, 1 otherwise (the reason on the error stream).
int run(const QStringList& arguments, const QString& databaseFolder, const Clock& clock,
        QTextStream& out, QTextStream& err);

}  // namespace commandline
