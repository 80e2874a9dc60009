#include "app/datalocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/apperror.h"
#include "platform/privatefiles.h"
#include "store/database.h"
#include "store/schema.h"
#include "views/reportwindow.h"

DataFolders standardFolders() {
    const QString program = QCoreApplication::applicationDirPath();
    // Installed on Linux under <prefix>/bin with <prefix>/share/zeltamora; on Windows the
    // installer puts share\ in the program's own folder.
#ifdef _WIN32
    const QString package = QDir(program).absoluteFilePath(QStringLiteral("share"));
#else
    const QString package = QDir(program).absoluteFilePath(QStringLiteral("../share/zeltamora"));
#endif
    return {program, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), package};
}

QString databaseFolderFor(const DataFolders& folders) {
    if (QFileInfo::exists(schema::databaseFileIn(folders.program))) return folders.program;
    const QString mine = schema::databaseFileIn(folders.user);
    if (QFileInfo::exists(mine)) return folders.user;
    const QString shipped = schema::databaseFileIn(folders.package);
    if (!QFileInfo::exists(shipped))
        return folders.program;  // the start then says the database is missing
    if (!privatefiles::makeFolder(folders.user))
        throw AppError(QStringLiteral("データのフォルダー \"%1\" を作れません")
                           .arg(QDir::toNativeSeparators(folders.user)));
    // Copied beside its name and renamed, so a second start at the same moment never sees half
    // a file, and an existing file is never replaced (rename does not overwrite here).
    const QString partial = partialOf(mine);
    QFile::remove(partial);
    if (!QFile::copy(shipped, partial) ||
        !QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner) ||
        (!QFile::rename(partial, mine) && !QFileInfo::exists(mine))) {
        QFile::remove(partial);
        throw AppError(QStringLiteral("データベースファイルを \"%1\" に用意できません")
                           .arg(QDir::toNativeSeparators(folders.user)));
    }
    QFile::remove(partial);
    return folders.user;
}

QString reportFolderFor(const DataFolders& folders) {
    for (const QString& folder : {folders.program, folders.user, folders.package})
        if (QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(WalkReport::kFileName))))
            return folder;
    return folders.program;
}
