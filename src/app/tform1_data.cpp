// The data-management page: backups and restore.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "app/clock.h"
#include "app/prompter.h"
#include "app/tform1.h"
#include "store/apperror.h"
#include "store/recordstore.h"
#include "store/schema.h"

namespace {
// A wait cursor while a copy is written or checked.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

QString confirmationText(const backups::Candidate& candidate) {
    const backups::Summary& s = candidate.summary();
    return QStringLiteral(
               "次のファイルの内容に戻します。\n\n"
               "%1\n日時: %2\n記録: %3 件\n最終記録日: %4\n挑戦回数: %5 回目\n\n"
               "今のデータは、写しを作ってから置き換えます。よろしいですか?")
        .arg(QDir::toNativeSeparators(candidate.path()),
             candidate.takenAt().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")))
        .arg(s.records)
        .arg(s.lastDay.isEmpty() ? QStringLiteral("なし") : s.lastDay)
        .arg(s.challenge);
}
}  // namespace

QString TForm1::databasePath() const {
    return QDir(QDir(services_.databaseFolder).absolutePath())
        .filePath(QString::fromLatin1(schema::kDatabaseFileName));
}

void TForm1::startDaysBackup() {
    if (!store_) return;
    const QDateTime now = services_.clock->now();
    if (!backups::dueOn(databasePath(), now.date())) return;
    startCopy_ = std::make_unique<backups::StartCopy>(databasePath(), now);
    store_->database().waitBeforeWriting(startCopy_->snapshotTaken());
}

void TForm1::showDataManagement() {
    if (!backupPage_.dbgBackups) return;
    if (startCopy_) {
        // The start's copy is said once, the first time the page is shown after it.
        const backups::Outcome& copy = startCopy_->outcome();
        if (copy.error.isEmpty())
            showBackupStatus(backupPage_,
                             QStringLiteral("起動時のバックアップを作りました: %1")
                                 .arg(QFileInfo(copy.path).fileName()),
                             false);
        else
            showBackupStatus(
                backupPage_,
                QStringLiteral("起動時のバックアップに失敗しました: %1").arg(copy.error), true);
        startCopy_.reset();
    }
    showBackups(backupPage_, backups::folderOf(databasePath()), backups::list(databasePath()));
}

void TForm1::btnBackupNowClick() {
    guarded([this] {
        requireDatabase();
        QString path;
        try {
            const BusyCursor busy;
            path = backups::make(databasePath(), services_.clock->now(), backups::Kind::Manual);
        } catch (const AppError& e) {
            showBackupStatus(backupPage_, e.message(), true);
            showDataManagement();
            throw;
        }
        showBackupStatus(
            backupPage_,
            QStringLiteral("バックアップを作りました: %1").arg(QFileInfo(path).fileName()), false);
        showDataManagement();
    });
}

void TForm1::btnRestoreClick() {
    guarded([this] {
        QString path = selectedBackup(backupPage_);
        if (path.isEmpty()) {
            const QString folder = backups::folderOf(databasePath());
            std::optional<QString> chosen;
            if (services_.chooseRestoreFile) {
                chosen = services_.chooseRestoreFile(folder);
            } else {
                const QString file = QFileDialog::getOpenFileName(
                    this, QStringLiteral("復元するファイル"),
                    QDir(folder).exists() ? folder : QFileInfo(databasePath()).absolutePath(),
                    QStringLiteral("データベースファイル(*.nx1)"));
                if (!file.isEmpty()) chosen = file;
            }
            if (!chosen) return;
            path = *chosen;
        }
        std::optional<backups::Candidate> candidate;
        {
            const BusyCursor busy;
            candidate.emplace(path, databasePath());
        }
        if (!services_.prompter->confirm(confirmationText(*candidate))) return;
        const QDateTime now = services_.clock->now();
        QString kept;
        if (store_) {
            {
                const BusyCursor busy;
                kept = backups::make(databasePath(), now, backups::Kind::BeforeRestore);
                store_->replaceDatabase(candidate->preparedPath());
            }
            startRun();  // as a start does, on the restored file
        } else {
            // After a start that refused the file: nothing is open on it, nothing is bound.
            {
                const BusyCursor busy;
                kept = backups::restoreClosed(*candidate, databasePath(), now);
            }
            openStore();
            FormCreate();
        }
        showBackupStatus(backupPage_,
                         kept.isEmpty() ? QStringLiteral("復元しました。")
                                        : QStringLiteral("復元しました。元のデータの写し: %1")
                                              .arg(QFileInfo(kept).fileName()),
                         false);
        showDataManagement();
    });
}

void TForm1::btnDeleteBackupClick() {
    guarded([this] {
        const QString path = selectedBackup(backupPage_);
        if (path.isEmpty()) {
            services_.prompter->message(
                QStringLiteral("削除するバックアップを一覧から選んでください"));
            return;
        }
        if (!services_.prompter->confirm(
                QStringLiteral("バックアップ %1 を削除します。よろしいですか?")
                    .arg(QFileInfo(path).fileName())))
            return;
        backups::remove(path);
        showBackupStatus(backupPage_,
                         QStringLiteral("削除しました: %1").arg(QFileInfo(path).fileName()), false);
        showDataManagement();
    });
}
