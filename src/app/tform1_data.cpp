// The data-management page: backups and restore.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include "app/clock.h"
#include "app/controlnames.h"
#include "app/importpreview.h"
#include "app/prompter.h"
#include "app/tform1.h"
#include "store/apperror.h"
#include "store/filepaths.h"
#include "store/recordstore.h"
#include "store/schema.h"
#include "store/viewrefresh.h"
#include "walk/importrun.h"

namespace {
// A wait cursor while a copy is written or checked.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would run the destructor a second time and take away a cursor it never set, since Qt
    // keeps override cursors as a stack.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The question put before a restore, built from the candidate's own summary, so it describes the
// file to be restored and not the open one. A file without a last day shows なし in that place.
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

// An explicit databaseFile wins over the folder. The backup and restore calls below take their
// path from here, so that listing, copying and replacing agree on one file.
QString TForm1::databasePath() const {
    // The file itself, every link followed: its lock, its backups and a restore's rename all
    // belong beside it, however its path was spelt.
    return canonicalFile(services_.databaseFile.isEmpty()
                             ? schema::databaseFileIn(services_.databaseFolder)
                             : services_.databaseFile);
}

// Makes a copy only when a store is open and dueOn finds one due for this date. startCopy_ then
// holds it until showDataManagement has told its outcome.
void TForm1::startDaysBackup() {
    if (!store_) return;
    const QDateTime now = services_.clock->now();
    if (!backups::dueOn(databasePath(), now.date())) return;
    startCopy_ = std::make_unique<backups::StartCopy>(databasePath(), now);
    // Writes are to wait for the snapshot, so that the run's own first rows do not slip into a
    // copy of the state at the start.
    store_->database().waitBeforeWriting(startCopy_->snapshotTaken());
}

// Called again after a backup, restore, delete or import to refresh the list. While dbgBackups is
// not there, nothing can be filled; startCopy_ then stays, and its outcome is told on a later
// call.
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
        // The text above may still refer into startCopy_, so the reset comes last. Without it the
        // start's message would return on each refresh and cover newer status lines.
        startCopy_.reset();
    }
    showBackups(backupPage_, backups::folderOf(databasePath()), backups::list(databasePath()),
                services_.clock->now());
}

void TForm1::btnBackupNowClick() {
    guarded([this] {
        requireDatabase();
        QString path;
        try {
            // Lives only inside the try block, so the normal cursor is back before the catch below
            // runs and before guarded shows its error box.
            const BusyCursor busy;
            path = backups::make(databasePath(), services_.clock->now(), backups::Kind::Manual);
        } catch (const AppError& e) {
            // The page keeps the reason after the error box is closed; the rethrow below is what
            // makes guarded show that box.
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

// Takes the backup selected in the list, or else asks for a file. requireDatabase is not called,
// because a restore must also work after a start that refused its file and left no store_.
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
        // The optional lets the candidate be built under the wait cursor and outlive that block.
        // If its constructor throws, the handler ends before the question and before anything is
        // replaced.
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
                // The copy of the present data comes first: if make throws, replaceDatabase is not
                // reached and the open file is not replaced.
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
            // Without a store_ nothing was bound either, so the file is opened and FormCreate runs
            // the whole start, where the branch above needs only startRun on the store it already
            // has.
            openStore();
            FormCreate();
        }
        // Said after the restart, so that the start's own work cannot replace it. When kept is
        // empty there is no copy to name, and the text leaves that part out.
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
        // A failed removal throws to guarded, so the success line below is reached only when
        // remove has returned.
        backups::remove(path);
        showBackupStatus(backupPage_,
                         QStringLiteral("削除しました: %1").arg(QFileInfo(path).fileName()), false);
        showDataManagement();
    });
}

// Opens the preview and returns; records are written only when applyRequested reaches applyImport.
// The dialog outlives this call, which is why the lambdas capture preview and path by value.
void TForm1::btnImportClick() {
    guarded([this] {
        requireDatabase();
        std::optional<QString> chosen;
        if (services_.chooseImportFile) {
            chosen = services_.chooseImportFile();
        } else {
            const QString file = QFileDialog::getOpenFileName(
                this, QStringLiteral("取り込むファイル"), QDir::homePath(),
                QStringLiteral("記録のファイル (*.zip *.xml *.csv *.tsv *.txt *.db Gadgetbridge);;"
                               "すべてのファイル (*)"));
            if (!file.isEmpty()) chosen = file;
        }
        if (!chosen) return;
        const QString path = *chosen;
        auto* preview = new ImportPreview(path, this);
        preview->setAttribute(Qt::WA_DeleteOnClose);
        try {
            // Only a CSV source has a layout to propose; other kinds go straight to the preview
            // read.
            if (imports::sourceKindOf(path) == imports::SourceKind::Csv)
                preview->offerCsvLayout(imports::csvLayout(path, {}));
        } catch (const AppError&) {
            // The dialog was not opened yet, so no close would trigger WA_DeleteOnClose, and it
            // would live on as a child of the window.
            delete preview;
            throw;
        }
        connect(preview, &ImportPreview::layoutChanged, this, [this, preview, path] {
            // Another encoding or header line: the header is read again, its columns proposed.
            imports::ReadOptions asked = preview->readOptions();
            // Columns chosen under the old header may not fit the new one. Clearing them lets
            // csvLayout propose afresh, while the other options stay as asked.
            asked.columns.reset();
            try {
                preview->offerCsvLayout(imports::csvLayout(path, asked));
            } catch (const AppError& e) {
                preview->showFailure(e.message());
                return;
            }
            previewImport(preview, path);
        });
        connect(preview, &ImportPreview::optionsChanged, this,
                [this, preview, path] { previewImport(preview, path); });
        connect(preview, &ImportPreview::applyRequested, this,
                [this, preview] { applyImport(preview); });
        applyAccessibleNames(preview);
        preview->open();
        previewImport(preview, path);
    });
}

// Reads the source and plans it against the store, writing nothing. It also runs from the dialog's
// signals, outside guarded, so it catches its failures itself and shows them in the dialog.
void TForm1::previewImport(ImportPreview* preview, const QString& path) {
    // Dropped before the read: after a cancelled or failed one, applyImport finds no plan and
    // returns, rather than applying a plan made under earlier options.
    importPlan_.reset();
    preview->setWorking(true);
    try {
        const imports::SourceRead source = imports::readSource(
            path, preview->readOptions(),
            [preview](qint64 done, qint64 total) { return preview->reportProgress(done, total); });
        importPlan_ =
            imports::planAgainst(*store_, source, services_.clock->now(), preview->overwrite());
        preview->setWorking(false);
        preview->showPlan(*importPlan_);
    } catch (const imports::Cancelled&) {
        preview->setWorking(false);
        preview->showFailure(QStringLiteral("読み込みを取りやめました"));
    } catch (const AppError& e) {
        preview->setWorking(false);
        preview->showFailure(e.message());
    }
}

void TForm1::applyImport(ImportPreview* preview) {
    guarded([this, preview] {
        requireDatabase();
        if (!importPlan_) return;
        preview->setWorking(true);
        std::optional<QString> kept;
        try {
            // The callback hands reportProgress's answer back to applyPlan, which is how a cancel
            // in the dialog gets there. An empty result means cancelled; otherwise it is the path
            // of the copy made before the import.
            kept = imports::applyPlan(
                *store_, *importPlan_, services_.clock->now(),
                [preview](int done, int total) { return preview->reportProgress(done, total); });
        } catch (const AppError&) {
            // The plan is kept here, as it is after a cancel, so the dialog stays open with
            // something to apply again.
            preview->setWorking(false);
            throw;
        }
        preview->setWorking(false);
        if (!kept) {
            preview->showFailure(
                QStringLiteral("取り込みを取りやめました。何も書き込んでいません"));
            return;
        }
        // Counted now because the plan is gone by the time the status text is built.
        const qint64 added = importPlan_->count(imports::Outcome::New);
        const qint64 changed = importPlan_->count(imports::Outcome::Changed);
        // Cleared before the dialog ends, so the same plan cannot be applied twice. accept()
        // closes the preview, which then deletes itself, so it is not touched afterwards.
        importPlan_.reset();
        preview->accept();
        // The views and the progress once, as after a registration.
        loadDayRecord();
        ui_.edtStepRate->setText(store_->dayRecord().currentText(QStringLiteral("footstep_rate")));
        refreshAllViews(*store_, profileChaCount());
        UpdateProgress(true);
        showBackupStatus(
            backupPage_,
            QStringLiteral("取り込みました: 新規 %1 日、変更 %2 日 (取り込み前の写し: %3)")
                .arg(added)
                .arg(changed)
                .arg(QFileInfo(*kept).fileName()),
            false);
        showDataManagement();
    });
}
