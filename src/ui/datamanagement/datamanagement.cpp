/*
 * Drives backups, restores and imports from the data-management page. Restoring and importing go
 * through the one BackgroundWork in two stages: a restore prepares a candidate, asks, then copies
 * and swaps; an import reads the file into a plan for the preview, then writes that plan on
 * request. Jobs leave their results in shared pointers, which the end callbacks read back on the
 * window's thread. attach() and setPage() supply the store and the page's controls; without a
 * store a restore still works, while the start's backup and the import do nothing.
 */
#include "ui/datamanagement/datamanagement.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

#include "commands/recordcommands.h"
#include "core/apperror.h"
#include "core/clock.h"
#include "imports/formats.h"
#include "imports/importrun.h"
#include "store/recordstore.h"
#include "ui/datamanagement/importpreview.h"
#include "ui/window/controlnames.h"
#include "ui/window/prompter.h"

namespace {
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

// work_ reads the services_ member, because the parameter has been moved from by then; services_
// therefore has to be declared before work_ in the class.
DataManagementController::DataManagementController(QWidget* window, DataManagementServices services,
                                                   QObject* parent)
    : QObject(parent),
      window_(window),
      services_(std::move(services)),
      work_(services_.workInForeground) {}

DataManagementController::~DataManagementController() = default;

// The store may be null while the path is set: restore() needs just the path to put a backup in
// place of a file that could not be opened.
void DataManagementController::attach(RecordStore* store, const QString& databasePath) {
    store_ = store;
    databasePath_ = databasePath;
}

void DataManagementController::setPage(const BackupPage& page) { page_ = page; }

void DataManagementController::startDaysBackup() {
    if (!store_) return;
    // One reading of the clock serves both the test and the copy, so midnight passing between them
    // cannot give them different days.
    const QDateTime now = services_.clock->now();
    if (!backups::dueOn(databasePath_, now.date())) return;
    startCopy_ = std::make_unique<backups::StartCopy>(databasePath_, now);
    // The database gets the copy's snapshot to wait for before it writes, so the copy holds the
    // data as they stood before this session's changes.
    store_->database().waitBeforeWriting(startCopy_->snapshotTaken());
}

void DataManagementController::showDataManagement() {
    if (!page_.list) return;
    if (startCopy_) {
        // The start's copy is said once, the first time the page is shown after it.
        const backups::Outcome& copy = startCopy_->outcome();
        if (copy.error.isEmpty())
            showBackupStatus(page_,
                             QStringLiteral("起動時のバックアップを作りました: %1")
                                 .arg(QFileInfo(copy.path).fileName()),
                             false);
        else
            showBackupStatus(
                page_, QStringLiteral("起動時のバックアップに失敗しました: %1").arg(copy.error),
                true);
        startCopy_.reset();
    }
    // The folder is listed afresh on each call, which is why the methods that add or remove a
    // backup end by coming back here.
    showBackups(page_, backups::folderOf(databasePath_), backups::list(databasePath_),
                services_.clock->now());
}

// A failure with a message of its own is shown on the page and then thrown on, so the caller still
// learns of it. The list is refreshed either way. The busy cursor ends with the try block, before
// the page is updated.
void DataManagementController::makeBackup() {
    QString path;
    try {
        const BusyCursor busy;
        path = backups::make(databasePath_, services_.clock->now(), backups::Kind::Manual);
    } catch (const AppError& e) {
        showBackupStatus(page_, e.message(), true);
        showDataManagement();
        throw;
    }
    showBackupStatus(page_,
                     QStringLiteral("バックアップを作りました: %1").arg(QFileInfo(path).fileName()),
                     false);
    showDataManagement();
}

// Calls must come in pairs, true then false: Qt stacks override cursors, and one left unrestored
// would keep the wait cursor over the whole application.
void DataManagementController::setRestoring(bool busy) {
    if (page_.list) page_.setButtonsEnabled(!busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    emit restoring(busy);
}

void DataManagementController::restore() {
    if (work_.busy()) return;
    // A backup selected in the list is taken without asking for a file; the chooser is for when
    // nothing is selected.
    QString path = selectedBackup(page_);
    if (path.isEmpty()) {
        const QString folder = backups::folderOf(databasePath_);
        std::optional<QString> chosen;
        if (services_.chooseRestoreFile) {
            chosen = services_.chooseRestoreFile(folder);
        } else {
            const QString file = QFileDialog::getOpenFileName(
                window_, QStringLiteral("復元するファイル"),
                QDir(folder).exists() ? folder : QFileInfo(databasePath_).absolutePath(),
                QStringLiteral("データベースファイル(*.nx1)"));
            // The dialog returns an empty name when cancelled; it is turned into no value here, so
            // both ways of choosing share the one test below.
            if (!file.isEmpty()) chosen = file;
        }
        if (!chosen) return;
        path = *chosen;
    }
    // The chosen file is copied and checked away from the window.
    auto candidate = std::make_shared<std::shared_ptr<backups::Candidate>>();
    // The outer pointer is shared by both callbacks: the job fills it, and the second reads it
    // once the job has ended. The database path is copied in, so the job does not touch this
    // object.
    restoreStep(
        [candidate, path, database = databasePath_] {
            *candidate = std::make_shared<backups::Candidate>(path, database);
        },
        [this, candidate] { confirmRestore(*candidate); });
}

// Runs one background stage of a restore, then its follow-up on the window's thread. The follow-up
// may start the next stage, as confirmRestore() does, because the work is no longer busy by then.
// A full restore therefore emits restoring as true, false, true, false.
void DataManagementController::restoreStep(std::function<void()> job, std::function<void()> then) {
    setRestoring(true);
    work_.start(std::move(job), [this, then = std::move(then)](std::exception_ptr failure) {
        // Ended before the follow-up, which may open a question: the user should not meet it under
        // a wait cursor with the page's buttons disabled.
        setRestoring(false);
        runGuarded(*services_.prompter, [&] {
            // Rethrown inside the guard, so a failed job and a failing follow-up are reported the
            // same way, and the follow-up is skipped after a failed job.
            if (failure) std::rethrow_exception(failure);
            then();
        });
    });
}

void DataManagementController::confirmRestore(std::shared_ptr<backups::Candidate> candidate) {
    if (!services_.prompter->confirm(confirmationText(*candidate))) return;
    // The current file is kept as a copy first; with no store open (a start that refused the
    // file), nothing reads it, and the candidate is put in place at once.
    auto kept = std::make_shared<QString>();
    // Whether a store is open, and the time, are settled here on the window's thread as the
    // captures are made; the job works from these copies.
    restoreStep(
        [kept, candidate, storeOpen = store_ != nullptr, database = databasePath_,
         now = services_.clock->now()] {
            *kept = storeOpen ? backups::make(database, now, backups::Kind::BeforeRestore)
                              : backups::restoreClosed(*candidate, database, now);
        },
        [this, kept, candidate] { finishRestore(candidate, *kept); });
}

void DataManagementController::finishRestore(std::shared_ptr<backups::Candidate> candidate,
                                             const QString& kept) {
    // With a store open, the job has made just the safety copy and the swap happens here; without
    // one, the job has already put the candidate in place. If the swap throws, the steps below are
    // skipped and restoreStep() reports the failure.
    if (store_) {
        const BusyCursor busy;
        store_->replaceDatabase(candidate->preparedPath());
    }
    services_.startOnRestoredFile();  // as a start does, on the restored file
    showBackupStatus(
        page_,
        kept.isEmpty()
            ? QStringLiteral("復元しました。")
            : QStringLiteral("復元しました。元のデータの写し: %1").arg(QFileInfo(kept).fileName()),
        false);
    showDataManagement();
}

void DataManagementController::deleteBackup() {
    // Unlike restore(), this offers no file dialog: without a selection nothing is deleted.
    const QString path = selectedBackup(page_);
    if (path.isEmpty()) {
        services_.prompter->message(QStringLiteral("削除するバックアップを一覧から選んでください"));
        return;
    }
    if (!services_.prompter->confirm(QStringLiteral("バックアップ %1 を削除します。よろしいですか?")
                                         .arg(QFileInfo(path).fileName())))
        return;
    backups::remove(path);
    showBackupStatus(page_, QStringLiteral("削除しました: %1").arg(QFileInfo(path).fileName()),
                     false);
    showDataManagement();
}

void DataManagementController::import() {
    if (!store_) return;
    std::optional<QString> chosen;
    if (services_.chooseImportFile) {
        chosen = services_.chooseImportFile();
    } else {
        const QString file =
            QFileDialog::getOpenFileName(window_, QStringLiteral("取り込むファイル"),
                                         QDir::homePath(), imports::openDialogFilter());
        if (!file.isEmpty()) chosen = file;
    }
    if (!chosen) return;
    const QString path = *chosen;
    // Held by the unique pointer while the file is probed and its layout read, so an exception
    // there destroys the half-prepared window. After release(), closing it deletes it.
    auto preview = std::make_unique<ImportPreview>(path, window_);
    if (imports::Probe(path).isText()) preview->offerCsvLayout(imports::csvLayout(path, {}));
    preview_ = preview.release();
    preview_->setAttribute(Qt::WA_DeleteOnClose);
    connect(preview_, &ImportPreview::layoutChanged, this, [this, path] {
        // Another encoding or header line: the header is read again, its columns proposed.
        imports::ReadOptions asked = preview_->readOptions();
        // Columns picked under the old header may not match the new one, so they are left out of
        // the question.
        asked.columns.reset();
        try {
            preview_->offerCsvLayout(imports::csvLayout(path, asked));
        } catch (const AppError& e) {
            preview_->showFailure(e.message());
            return;
        }
        previewImport(path);
    });
    connect(preview_, &ImportPreview::optionsChanged, this, [this, path] { previewImport(path); });
    // applyImport() can throw before its job starts, and an exception must not escape from a slot
    // into Qt's event loop.
    connect(preview_, &ImportPreview::applyRequested, this,
            [this] { runGuarded(*services_.prompter, [this] { applyImport(); }); });
    // This just raises a flag: the job learns of it from the false its next progress report
    // returns.
    connect(preview_, &ImportPreview::cancelRequested, this, [this] { work_.cancel(); });
    // The signal is emitted from the worker thread; as the preview belongs to the window's thread,
    // Qt queues the call to it there.
    connect(&work_, &BackgroundWork::progressed, preview_, &ImportPreview::showProgress);
    applyAccessibleNames(preview_);
    // open() returns at once, unlike exec(), so the reading below starts with the preview already
    // on screen.
    preview_->open();
    previewImport(path);
}

void DataManagementController::previewImport(const QString& path) {
    if (work_.busy()) return;
    // Dropped before reading starts: applyImport() refuses to run without a plan, so one made
    // under earlier options cannot be written.
    importPlan_.reset();
    preview_->setWorking(true);
    auto plan = std::make_shared<std::optional<imports::ImportPlan>>();
    auto clock = std::make_shared<std::optional<imports::WrittenZone>>();
    const RecordStore* store = store_;
    // The options, the overwrite choice, the profile and the time are read here, before the worker
    // starts, since widgets may be used from the window's thread alone.
    work_.start(
        [this, plan, clock, path, store, options = preview_->readOptions(),
         overwrite = preview_->overwrite(), profile = store_->currentProfile(),
         now = services_.clock->now()] {
            const imports::SourceRead source = imports::readSource(
                path, options,
                [this](qint64 done, qint64 total) { return work_.report(done, total); });
            *plan = imports::planImport(source, store->storedDays(), profile, now.date(), now,
                                        overwrite);
            *clock = source.chosenClock;
        },
        [this, plan, clock](std::exception_ptr failure) {
            // The user may have closed the preview during the read; the result is then discarded.
            if (!preview_) return;
            preview_->setWorking(false);
            try {
                if (failure) std::rethrow_exception(failure);
                importPlan_ = std::move(*plan);
                if (*clock) preview_->offerClock(**clock);
                preview_->showPlan(*importPlan_);
            } catch (const imports::Cancelled&) {
                // Caught ahead of the general handler, so that the user's own cancelling is not
                // worded as a failure.
                preview_->showFailure(QStringLiteral("読み込みを取りやめました"));
            } catch (const std::exception&) {
                preview_->showFailure(failureText(std::current_exception()));
            }
        });
}

void DataManagementController::applyImport() {
    if (!store_ || !importPlan_ || work_.busy()) return;
    store_->database().requireIntact();  // the file's check ends before anything is written
    preview_->setWorking(true);
    // The job gets a copy of its own. importPlan_ stays in place for the counts in
    // importFinished(), and after a cancelled write it can be applied again.
    auto plan = std::make_shared<const imports::ImportPlan>(*importPlan_);
    auto kept = std::make_shared<std::optional<QString>>();
    auto rows = std::make_shared<std::vector<DayRows>>();
    work_.start(
        [this, plan, kept, rows, store = store_, now = services_.clock->now()] {
            // The connection is opened and closed within the job, so its whole life is spent on
            // the worker thread.
            const std::unique_ptr<Database> connection = store->database().anotherConnection();
            *kept = imports::applyPlan(
                *connection, *plan, now,
                [this](int done, int total) { return work_.report(done, total); }, rows.get());
        },
        [this, kept, rows](std::exception_ptr failure) {
            runGuarded(*services_.prompter, [&] {
                // The preview is released before the failure is rethrown, or it would stay in its
                // working state after the error. If it has been closed meanwhile, the import is
                // still completed below.
                if (preview_) preview_->setWorking(false);
                if (failure) std::rethrow_exception(failure);
                importFinished(*kept, std::move(*rows));
            });
        });
}

void DataManagementController::importFinished(const std::optional<QString>& kept,
                                              std::vector<DayRows> rows) {
    // No path means the import was cancelled; otherwise it names the copy made before writing,
    // shown in the status line.
    if (!kept) {
        if (preview_)
            preview_->showFailure(
                QStringLiteral("取り込みを取りやめました。何も書き込んでいません"));
        return;
    }
    // Counted while the plan still exists: a plan with 3 new and 2 changed days gives 3 and 2 to
    // both the undo history and the status line.
    const qint64 added = importPlan_->count(imports::Outcome::New);
    const qint64 changed = importPlan_->count(imports::Outcome::Changed);
    importPlan_.reset();
    if (preview_) preview_->accept();
    // The days went in on a connection of the import's own: the store says so, whatever shows
    // days follows, and the import can be undone.
    commands::importedDays(*services_.history, *store_, std::move(rows), added, changed);
    showBackupStatus(page_,
                     QStringLiteral("取り込みました: 新規 %1 日、変更 %2 日 (取り込み前の写し: %3)")
                         .arg(added)
                         .arg(changed)
                         .arg(QFileInfo(*kept).fileName()),
                     false);
    showDataManagement();
}
