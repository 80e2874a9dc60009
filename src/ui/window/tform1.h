#pragma once

#include <QMainWindow>
#include <QSet>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "commands/commandhistory.h"
#include "ui/dataentry/dataentry.h"
#include "ui/datamanagement/datamanagement.h"
#include "ui/map/mappage.h"
#include "ui/window/mainpages.h"
#include "ui/window/runlog.h"
#include "views/chartpages.h"
#include "views/recordgrids.h"

class Clock;
class LetterAccelerators;
class Prompter;
class QPrinter;
class QPushButton;
class QTabWidget;
class RecordStore;
class RecordViews;
class WalkReport;

// What the window needs from outside; tests pass their own folder, clock and prompter.
struct FormServices {
    QString databaseFolder;  // the folder of qvzelta.nx1 (and of the report definition)
    const Clock* clock = nullptr;
    Prompter* prompter = nullptr;
    // The export's save dialog: the chosen path, or nothing when cancelled. Empty: the real one.
    // Offered the last file chosen in this run, else a bare name to place among the documents.
    std::function<std::optional<QString>(const QString& offered)> chooseExportFile = {};
    // Hands an address to the desktop's browser. Empty: the real one.
    std::function<void(const QUrl&)> openUrl = {};
    // The guide page's home-page address. Nothing: the one given when the program was built.
    std::optional<QString> homePage = {};
    // The open dialog of a restore, starting in the backups folder: the chosen file, or nothing
    // when cancelled. Empty: the real one.
    std::function<std::optional<QString>(const QString& folder)> chooseRestoreFile = {};
    // The open dialog of an import. Empty: the real one.
    std::function<std::optional<QString>()> chooseImportFile = {};
    // The health report's save dialog (a suggested path in, the chosen one out) and print
    // dialog (false when cancelled). Empty: the real ones.
    std::function<std::optional<QString>(const QString& suggested)> chooseReportFile = {};
    std::function<bool(QPrinter& printer)> setUpPrinter = {};
    // The map's picture's save dialog (a suggested name in, the chosen path out). Empty: the
    // real one.
    std::function<std::optional<QString>(const QString& suggested)> chooseImageFile = {};
    // Where WalkRecord.rav is read; empty: the database's folder.
    QString reportFolder = {};
    // Another database file (--database); empty: qvzelta.nx1 in databaseFolder.
    QString databaseFile = {};
    // The import's and the restore's work runs on the window's thread, ending before the click
    // that started it returns (tests that look at once). Otherwise on a thread of its own.
    bool workInForeground = false;
};

// The main window: assembles the pages, runs the start, and routes each user action to its
// handler, which hands the work to the data-entry or the data-management controller.
class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    explicit TForm1(FormServices services, QWidget* parent = nullptr);
    ~TForm1() override;

    RecordStore* store() const { return store_.get(); }
    // True when the start found the database in use by another running copy: the program ends
    // at once, having written nothing.
    bool endsAtOnce() const { return endsAtOnce_; }
    // True while the start waits for the check of the file to write the run's usage-log row.
    bool startPending() const { return checkPending_; }
    const DataPage& dataPage() const { return ui_; }
    QTabWidget* pages() const { return pages_.tabs; }
    const RecordGrids& grids() const { return grids_; }
    DataManagementController& dataManagement() { return manage_; }
    const CommandHistory& history() const { return history_; }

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
    // The last change undone (asking first where its command asks), and done again.
    void btnUndoClick();
    void btnRedoClick();
    void Button11Click();  // CSV export
    void Button12Click();  // walk report
    void healthReportClicked();
    void PageControl1Change();  // a page comes on view: its views catch up
  private:
    // Opens the database file; a file it refuses is said in the error box and leaves no store.
    void openStore();
    void connectHandlers();
    // The undo and redo buttons and keys, enabled as the history allows, told what they would do.
    void connectHistory();
    void connectHistoryButtons(QPushButton* undo, QPushButton* redo);
    void showHistoryState();
    // After an undo or a redo: the day it wrote is shown.
    void showReplayed(const RecordCommand* command);
    // The run's start after the store is bound: the usage-log row, the profile, the window's
    // initial state. Also after a restore has put another file in place.
    void startRun();
    // The start's reading part: the profile row and the window's initial state.
    void showRecords();
    // The file's check at opening: a damaged file is refused (said, nothing kept open). False
    // when refused.
    bool acceptCheckedFile();
    // A start that did not wait for the check takes its verdict: the run's usage-log row is
    // written then, or the file is refused. False when it was refused just now.
    bool settleStartCheck();
    // A restore has put another file in place: the window starts on it as a start does.
    void restartOnRestoredFile();
    QString databasePath() const;
    void bindToStore();
    // What a tab page shows beyond its frame (grids, charts, the guide's texts), made the first
    // time it comes on view, so a start pays only for the page on view.
    void buildPageContents(QWidget* page);
    void initialWindowState();
    // Runs a handler body; a failure ends it and is shown in the error box.
    void guarded(const std::function<void()>& body);
    // Handlers that work on the records call this first: after a start that failed, it says so
    // instead of working on an empty window.
    void requireDatabase() const;
    QString reportFolder() const;
    // The map's picture: the path chosen, checked as an output; nothing when cancelled or refused
    // (said).
    std::optional<QString> chooseMapImage();
    // The database with its companions, the report definition and the program itself.
    QStringList programFiles() const;
    // Opens the window on its screen at a size that fits the screen's free area, centred there.
    void placeOnScreen();

    FormServices services_;
    std::unique_ptr<RecordStore> store_;
    bool started_ = false;       // the start ran to its end
    bool checkPending_ = false;  // the start showed the records before the check's verdict
    QDateTime runStartedAt_;
    bool endsAtOnce_ = false;
    RunLog runLog_;
    MainPages pages_;
    DataPage& ui_ = pages_.data;
    RouteArea& route_ = pages_.route;
    RecordGrids grids_;
    bool bound_ = false;  // the data page's boxes are bound: page views may be built
    QSet<const QWidget*> built_;
    LetterAccelerators* letters_ = nullptr;
    MapPage map_;
    CommandHistory history_;
    std::vector<std::pair<QPushButton*, QPushButton*>> historyButtons_;  // undo, redo
    RecordViews* views_ = nullptr;  // the store's child: it goes with the store
    DataEntryController entry_;
    DataManagementController manage_;
    QString lastExportName_;
    std::unique_ptr<WalkReport> report_;
};
