#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "imports/importplan.h"
#include "store/backups.h"
#include "store/recordchange.h"
#include "ui/datamanagement/backgroundwork.h"
#include "ui/datamanagement/importpreview.h"
#include "views/backuppage.h"

class Clock;
class CommandHistory;
class Prompter;
class QWidget;
class RecordStore;

// What the data-management page works with besides its controls.
struct DataManagementServices {
    const Clock* clock = nullptr;
    Prompter* prompter = nullptr;
    // The open dialog of a restore, starting in the backups folder: the chosen file, or nothing
    // when cancelled. Empty: the real one.
    std::function<std::optional<QString>(const QString& folder)> chooseRestoreFile;
    // The open dialog of an import. Empty: the real one.
    std::function<std::optional<QString>()> chooseImportFile;
    // The import's and the restore's work runs on the calling thread (tests that look at once).
    bool workInForeground = false;
    // After a restore has put another file in place: the window starts on it as a start does.
    std::function<void()> startOnRestoredFile;
    // Where an import is kept to be undone.
    CommandHistory* history = nullptr;
};

// The data-management page's work: the backups, a restore and an import. The reading of a file
// to import, the storing of its days and the checks and copies of a restore run away from the
// window's thread; the window stays painted, and a restore keeps the page's buttons disabled
// until it ends.
class DataManagementController : public QObject {
    Q_OBJECT
  public:
    DataManagementController(QWidget* window, DataManagementServices services,
                             QObject* parent = nullptr);
    ~DataManagementController() override;

    // The store the work is on (null while none is open) and the database file's path.
    void attach(RecordStore* store, const QString& databasePath);
    // The page's controls, once built.
    void setPage(const BackupPage& page);

    // The day's automatic backup, when none was taken today; the run's first write waits for
    // its snapshot.
    void startDaysBackup();
    // The list of backups, and the start's copy said once.
    void showDataManagement();

    void makeBackup();
    void restore();
    void deleteBackup();
    void import();

    bool busy() const { return work_.busy(); }
    // The preview of the import under way, if any.
    ImportPreview* importPreview() const { return preview_; }

  signals:
    // True while a restore works (a wait cursor, the page's buttons disabled): the window takes
    // no input meanwhile.
    void restoring(bool busy);

  private:
    // One step of a restore on the worker, the window held still meanwhile; then, unless it
    // failed (said in the error box), the next step on the window's thread.
    void restoreStep(std::function<void()> job, std::function<void()> then);
    void confirmRestore(std::shared_ptr<backups::Candidate> candidate);
    void finishRestore(std::shared_ptr<backups::Candidate> candidate, const QString& kept);
    // Reads the file with the preview's options and shows what importing it would do.
    void previewImport(const QString& path);
    void applyImport();
    void importFinished(const std::optional<QString>& kept, std::vector<DayRows> rows);
    void setRestoring(bool busy);

    QWidget* window_;
    DataManagementServices services_;
    RecordStore* store_ = nullptr;
    QString databasePath_;
    BackupPage page_;
    BackgroundWork work_;
    std::unique_ptr<backups::StartCopy> startCopy_;
    QPointer<ImportPreview> preview_;
    std::optional<imports::ImportPlan> importPlan_;  // the plan the preview shows
};
