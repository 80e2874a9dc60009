#pragma once

#include <QMainWindow>
#include <QSet>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "app/mainpages.h"
#include "app/runlog.h"
#include "store/backups.h"
#include "views/backuppage.h"
#include "views/chartpages.h"
#include "views/recordgrids.h"
#include "walk/importplan.h"

class Clock;
class ImportPreview;
class LetterAccelerators;
class Prompter;
class QPushButton;
class QTabWidget;
class RecordStore;
class WalkReport;
struct RegistrationInputs;

// What the window needs from outside; tests pass their own folder, clock and prompter.
struct FormServices {
    QString databaseFolder;  // the folder of qvzelta.nx1 (and of the report definition)
    const Clock* clock = nullptr;
    Prompter* prompter = nullptr;
    // The export's save dialog: the chosen path, or nothing when cancelled. Empty: the real one.
    std::function<std::optional<QString>(const QString& lastName)> chooseExportFile = {};
    // Hands an address to the desktop's browser. Empty: the real one.
    std::function<void(const QUrl&)> openUrl = {};
    // The guide page's home-page address. Nothing: the one given when the program was built.
    std::optional<QString> homePage = {};
    // The open dialog of a restore, starting in the backups folder: the chosen file, or nothing
    // when cancelled. Empty: the real one.
    std::function<std::optional<QString>(const QString& folder)> chooseRestoreFile = {};
    // The open dialog of an import. Empty: the real one.
    std::function<std::optional<QString>()> chooseImportFile = {};
    // Where WalkRecord.rav is read; empty: the database's folder.
    QString reportFolder = {};
    // Another database file (--database); empty: qvzelta.nx1 in databaseFolder.
    QString databaseFile = {};
};

// The main window: assembles the pages and routes each user action to its handler.
class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    explicit TForm1(FormServices services, QWidget* parent = nullptr);
    ~TForm1() override;

    RecordStore* store() const { return store_.get(); }
    // True when the start found the database in use by another running copy: the program ends
    // at once, having written nothing.
    bool endsAtOnce() const { return endsAtOnce_; }
    const DataPage& dataPage() const { return ui_; }
    QTabWidget* pages() const { return pages_.tabs; }
    const RecordGrids& grids() const { return grids_; }

    // Handlers, named after their control and event.
    void FormCreate();
    void Button26Click();
    void EndProgram();
    void MonthCalendar1Click(const QDate& date);
    void ApplyInputLock();
    void btnWalkRecordClick();
    void UpdateProgress(bool afterRegistration);
    void btnPinfoUpdateClick();
    void btnPinfoRegiClick();
    void btnNextChallengeClick();
    void Button11Click();       // CSV export
    void Button12Click();       // walk report
    void PageControl1Change();  // a page comes on view: its views catch up
    // The data-management page.
    void btnBackupNowClick();
    void btnRestoreClick();
    void btnDeleteBackupClick();
    void btnImportClick();

  private:
    // Opens the database file; a file it refuses is said in the error box and leaves no store.
    void openStore();
    void connectHandlers();
    // The run's start after the store is bound: the usage-log row, the profile, the window's
    // initial state. Also after a restore has put another file in place.
    void startRun();
    QString databasePath() const;
    // The day's automatic backup, when none was taken today; the run's first write waits for
    // its snapshot.
    void startDaysBackup();
    void showDataManagement();
    // Reads the file with the preview's options and shows what importing it would do.
    void previewImport(ImportPreview* preview, const QString& path);
    void applyImport(ImportPreview* preview);
    void bindToStore();
    // What a tab page shows beyond its frame (grids, charts, the guide's texts), made the first
    // time it comes on view, so a start pays only for the page on view.
    void buildPageContents(QWidget* page);
    void initialWindowState();
    // The day's texts, its record and the four input boxes; the rate box and the lock rule follow.
    void selectDay(const QDate& date);
    void loadDayRecord();
    void showProfileEditors();
    // Until the profile is first saved, a note above its editors asks for it, and a start
    // puts the focus on 修正.
    void showProfileNote(bool atStart);
    void setProfileEditMode(bool editing);
    void setGoalState(bool reached);
    void showProgress(const QString& stepSum, const QString& kmSum, const QString& restSteps,
                      const QString& restKm, const QString& rate);
    int profileChaCount() const;
    QString profileText(const QString& field) const;
    RegistrationInputs registrationInputs() const;
    // Runs a handler body; a failure ends it and is shown in the error box.
    void guarded(const std::function<void()>& body);
    // Handlers that work on the records call this first: after a start that failed, it says so
    // instead of working on an empty window.
    void requireDatabase() const;
    QString reportFolder() const;
    // The database with its companions, the report definition and the program itself.
    QStringList programFiles() const;

    FormServices services_;
    std::unique_ptr<RecordStore> store_;
    bool started_ = false;  // the start ran to its end
    bool endsAtOnce_ = false;
    RunLog runLog_;
    MainPages pages_;
    DataPage& ui_ = pages_.data;
    RouteArea& route_ = pages_.route;
    RecordGrids grids_;
    bool bound_ = false;  // the data page's boxes are bound: page views may be built
    QSet<const QWidget*> built_;
    LetterAccelerators* letters_ = nullptr;
    BackupPage backupPage_;
    std::unique_ptr<backups::StartCopy> startCopy_;
    std::optional<imports::ImportPlan> importPlan_;  // the plan the preview shows
    QString lastExportName_;
    std::unique_ptr<WalkReport> report_;
};
