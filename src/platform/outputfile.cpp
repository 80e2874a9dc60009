/*
 * Turns a user-named target into a partial file that replaces it only at the end. open() checks
 * the target, then picks, notes and creates the partial; writes pass through writeData(), which
 * remembers the first failure; commit() gives that failure back or syncs, closes and renames.
 * Whatever ends without a commit is removed by the destructor, so a caller that gives up has
 * nothing to clean up.
 */
#include "platform/outputfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <filesystem>

#include "platform/filepaths.h"
#include "platform/privatefiles.h"
#include "platform/runfolder.h"
#include "platform/wholechange.h"

OutputFile::OutputFile(QString target) : target_(std::move(target)) {}

OutputFile::~OutputFile() {
    if (committed_ || fileName().isEmpty()) return;
    close();
    remove();
}

int OutputFile::open() {
    const std::filesystem::file_status status = fileStatus(target_);
    if (std::filesystem::is_directory(status)) return EISDIR;
    // Said before anything is written: another user's file is never replaced.
    if (std::filesystem::exists(status) && !privatefiles::ownedByUser(target_))
        return privatefiles::kAnotherUsersFile;
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Only a taken name (EEXIST) earns another round with new letters; any other failure ends the
    // search at once.
    for (int attempt = 0; attempt < 8; ++attempt) {
        QString partial = target_ + QStringLiteral(".zeltamora-");
        for (int i = 0; i < 6; ++i)
            partial += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(62)]);
        // Noted before it exists, so no moment leaves it unknown; where it cannot be noted, a
        // killed run would leave the whole output beside its target for ever.
        if (!runfolder::noteOutput(partial)) return privatefiles::kPartialNotNoted;
        setFileName(partial);
        // Cleared so that lastFailure() cannot report a number left by an earlier call.
        errno = 0;
        if (QFile::open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                        QFile::ReadOwner | QFile::WriteOwner))
            return 0;
        const int why = privatefiles::lastFailure();
        // An empty name tells the destructor there is nothing to remove; with the name kept, it
        // would delete the file that already had it.
        setFileName(QString());
        if (why != EEXIST) return why;
    }
    return EEXIST;
}

qint64 OutputFile::writeData(const char* data, qint64 length) {
    errno = 0;
    const qint64 written = QFile::writeData(data, length);
    // A short write counts as a failure too, and a later one never hides the first cause.
    if (written != length && writeFailure_ == 0) writeFailure_ = privatefiles::lastFailure();
    return written;
}

int OutputFile::commit() {
    if (writeFailure_ != 0) return writeFailure_;
    errno = 0;
    if (!privatefiles::syncToDisk(*this)) return privatefiles::lastFailure();
    if (const QFileInfo existing(target_); existing.exists()) {
        // Another user's file may have come since the output began: never taken, nor its mode.
        if (!privatefiles::ownedByUser(target_)) return privatefiles::kAnotherUsersFile;
        if (existing.isFile()) setPermissions(existing.permissions());  // the owner's choice
    }
    // Closed before the rename, since Windows does not move a file that Qt still holds open.
    close();
    wholechange::Step step(wholechange::Change::Output);
    if (const int why = privatefiles::replaceFile(fileName(), target_); why != 0) return why;
    committed_ = true;
    step.made();
    privatefiles::syncFolder(QFileInfo(target_).absolutePath());
    return 0;
}

QString outputFailureText(const QString& target, int systemError) {
    // When permission is refused and the folder itself is not writable, the message names the
    // folder; otherwise causeOf() words the number.
    const QString cause = (systemError == EACCES || systemError == EPERM) &&
                                  !QFileInfo(QFileInfo(target).absolutePath()).isWritable()
                              ? QStringLiteral("フォルダー \"%1\" に書き込む許可がありません")
                                    .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath()))
                              : privatefiles::causeOf(systemError);
    return QStringLiteral("\"%1\" に書き出せませんでした: %2")
        .arg(QDir::toNativeSeparators(target), cause);
}
