#pragma once

#include <QString>
#include <QStringList>

// Where the program finds its database and its report definition.
struct DataFolders {
    QString program;  // the program's own folder
    QString user;     // the user's data folder (~/.local/share/zeltamora on Linux)
    QString package;  // what the package installed, read-only (<prefix>/share/zeltamora)
};

// The folders of this program as installed or as built.
DataFolders standardFolders();

// The folder whose qvzelta.nx1 the program uses: its own folder when that holds one (a copy
// beside the program, as in the build folder); otherwise the user's data folder, where the
// package's database is copied on the first start. A file already there is never replaced.
// Throws AppError when neither holds a database and the copy cannot be made.
QString databaseFolderFor(const DataFolders& folders);

// The folder whose WalkRecord.rav is read: the program's, then the user's (an edited copy),
// then the package's; the program's when none has one (the preview then says it is missing).
QString reportFolderFor(const DataFolders& folders);
