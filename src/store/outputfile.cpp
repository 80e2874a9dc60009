#include "store/outputfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <filesystem>

#include "store/filepaths.h"
#include "store/privatefiles.h"
#include "store/runfolder.h"

OutputFile::OutputFile(QString target) : target_(std::move(target)) {}

OutputFile::~OutputFile() {
    if (committed_ || fileName().isEmpty()) return;
    close();
    remove();
}

int OutputFile::open() {
    if (std::filesystem::is_directory(fileStatus(target_))) return EISDIR;
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 8; ++attempt) {
        QString partial = target_ + QStringLiteral(".zeltamora-");
        for (int i = 0; i < 6; ++i)
            partial += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(62)]);
        runfolder::noteOutput(partial);  // noted before it exists, so no moment leaves it unknown
        setFileName(partial);
        errno = 0;
        if (QFile::open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                        QFile::ReadOwner | QFile::WriteOwner))
            return 0;
        const int why = privatefiles::lastFailure();
        setFileName(QString());
        if (why != EEXIST) return why;
    }
    return EEXIST;
}

qint64 OutputFile::writeData(const char* data, qint64 length) {
    errno = 0;
    const qint64 written = QFile::writeData(data, length);
    if (written != length && writeFailure_ == 0) writeFailure_ = privatefiles::lastFailure();
    return written;
}

int OutputFile::commit() {
    if (writeFailure_ != 0) return writeFailure_;
    errno = 0;
    if (!privatefiles::syncToDisk(*this)) return privatefiles::lastFailure();
    if (const QFileInfo existing(target_); existing.isFile())
        setPermissions(existing.permissions());  // the owner's choice stays
    close();
    if (const int why = privatefiles::replaceFile(fileName(), target_); why != 0) return why;
    committed_ = true;
    privatefiles::syncFolder(QFileInfo(target_).absolutePath());
    return 0;
}

QString outputFailureText(const QString& target, int systemError) {
    const QString cause = systemError == EACCES || systemError == EPERM
                              ? QStringLiteral("フォルダー \"%1\" に書き込む許可がありません")
                                    .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath()))
                              : privatefiles::causeOf(systemError);
    return QStringLiteral("\"%1\" に書き出せませんでした: %2")
        .arg(QDir::toNativeSeparators(target), cause);
}
