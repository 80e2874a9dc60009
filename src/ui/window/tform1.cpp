#include "ui/window/tform1.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>

#include "core/apperror.h"
#include "core/clock.h"
#include "imports/formats.h"
#include "models/progressmodel.h"
#include "models/viewrefresh.h"
#include "platform/filepaths.h"
#include "platform/runfolder.h"
#include "store/recordstore.h"
#include "store/schema.h"
#include "ui/window/accelerators.h"
#include "ui/window/controlnames.h"
#include "ui/window/prompter.h"
#include "views/binding.h"
#include "views/guidepage.h"
#include "views/reportwindow.h"
#include "views/windowplace.h"
#include "walk/progress.h"

namespace {
// Runs its work once, on the event loop's turn after a widget was first painted.
class AfterFirstPaint final : public QObject {
  public:
    AfterFirstPaint(QWidget* painted, std::function<void()> work)
        : QObject(painted), work_(std::move(work)) {
        painted->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && work_) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                work_();
                deleteLater();
            });
        }
        return false;
    }

  private:
    std::function<void()> work_;
};
}  // namespace

TForm1::TForm1(FormServices services, QWidget* parent)
    : QMainWindow(parent),
      services_(std::move(services)),
      entry_(pages_.data, pages_.route, {services_.clock, services_.prompter, &history_}),
      manage_(this, {services_.clock, services_.prompter, services_.chooseRestoreFile,
                     services_.chooseImportFile, services_.workInForeground,
                     [this] { restartOnRestoredFile(); }, &history_}),
      report_(std::make_unique<WalkReport>()) {
    if (!services_.openUrl)
        services_.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    if (!services_.chooseExportFile) {
        services_.chooseExportFile = [this](const QString& lastName) -> std::optional<QString> {
            QFileDialog dialog(this);
            setUpExportDialog(dialog, lastName);
            return chosenFile(dialog);
        };
    }
    if (!services_.chooseImageFile) {
        services_.chooseImageFile = [this](const QString& suggested) -> std::optional<QString> {
            QFileDialog dialog(this, QStringLiteral("地図を画像として保存"));
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setNameFilters({QStringLiteral("PNG画像(*.png)")});
            dialog.setDefaultSuffix(QStringLiteral("png"));
            const QString pictures =
                QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
            dialog.setDirectory(QFileInfo(pictures).isDir() ? pictures : QDir::homePath());
            dialog.selectFile(suggested);
            return chosenFile(dialog);
        };
    }
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kAppTitle);
    openStore();  // first: the file's check and the day's backup run while the pages are built
    manage_.startDaysBackup();
    pages_ = buildMainPages(this);
    setCentralWidget(pages_.frame);
    // The installed theme's icon, so the task bar matches the menu; the built-in one otherwise.
    // Reading the icon and looking through the icon themes take as long as a page: both wait
    // for the pages' first paint (the window itself, covered by them, may get none).
    new AfterFirstPaint(pages_.tabs, [this] {
        setWindowIcon(QIcon::fromTheme(QStringLiteral("zeltamora"),
                                       QIcon(QStringLiteral(":/icons/zeltamora.png"))));
    });
    entry_.buildForecast();
    letters_ = new LetterAccelerators(pages_.tabs);
    letters_->watchControls();
    connectHandlers();
    connectHistory();
    applyAccessibleNames(this);
    placeOnScreen();
    FormCreate();
}

void TForm1::placeOnScreen() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // The frame's own size once the window system has given the window one; before, a title
    // bar and borders as large as common desktops draw them at any scaling.
    const QRect outer = frameGeometry(), inner = geometry();
    const QMargins frame =
        outer == inner ? QMargins(8, 40, 8, 8)
                       : QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                  outer.right() - inner.right(), outer.bottom() - inner.bottom());
    setGeometry(windowplace::clientArea(MainPages::kSize, screen->availableGeometry(), frame,
                                        style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
}

TForm1::~TForm1() {
    // Closed before the start's check ended: the run's row is still written, on a whole file.
    if (checkPending_ && store_) {
        checkPending_ = false;
        try {
            store_->database().requireIntact();
            runLog_.start(*store_, runStartedAt_);
        } catch (const AppError&) {
            // A damaged file is not written; the window is gone, so nothing is said.
        }
    }
    // The views read the store while they are shown: they are hidden and released while it is
    // still here (a quit with the window on screen, as at a logout), then the store goes.
    hide();
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    store_.reset();
}

void TForm1::guarded(const std::function<void()>& body) {
    // Whatever the user does waits for the start's check first, as the whole start once did.
    if (settleStartCheck()) runGuarded(*services_.prompter, body);
}

void TForm1::requireDatabase() const {
    if (!store_ || !started_)
        throw AppError(QStringLiteral(
            "データベースが開かれていないため、この操作はできません。"
            "起動時のエラーの原因を取り除いてから、プログラムを起動し直してください"));
}

void TForm1::connectHandlers() {
    for (QPushButton* exit : pages_.exitButtons)
        connect(exit, &QPushButton::clicked, this, &TForm1::Button26Click);
    connect(ui_.MonthCalendar1, &QCalendarWidget::clicked, this, &TForm1::MonthCalendar1Click);
    // Enter on the calendar selects the day too, so the page works from the keyboard alone;
    // moving through the days with the arrow keys selects nothing.
    connect(ui_.MonthCalendar1, &QCalendarWidget::activated, this, &TForm1::MonthCalendar1Click);
    connect(ui_.btnWalkRecord, &QPushButton::clicked, this, &TForm1::btnWalkRecordClick);
    connect(ui_.btnNextChallenge, &QPushButton::clicked, this, &TForm1::btnNextChallengeClick);
    connect(ui_.btnPinfoUpdate, &QPushButton::clicked, this, &TForm1::btnPinfoUpdateClick);
    connect(ui_.btnPinfoRegi, &QPushButton::clicked, this, &TForm1::btnPinfoRegiClick);
    connect(pages_.tabs, &QTabWidget::currentChanged, this, &TForm1::PageControl1Change);
    connect(pages_.exportButton, &QPushButton::clicked, this, &TForm1::Button11Click);
    connect(pages_.reportButton, &QPushButton::clicked, this, &TForm1::Button12Click);
    connect(pages_.healthReportButton, &QPushButton::clicked, this, &TForm1::healthReportClicked);
    // While a restore works the window takes no input: what it would change is being replaced.
    connect(&manage_, &DataManagementController::restoring, pages_.tabs,
            [this](bool busy) { pages_.tabs->setEnabled(!busy); });
}

void TForm1::connectHistory() {
    connect(&history_.stack(), &QUndoStack::indexChanged, this, &TForm1::showHistoryState);
    connectHistoryButtons(ui_.btnUndo, ui_.btnRedo);
    // The keys work on every page; in a box being typed in, they undo the typing instead.
    auto* undo = new QAction(QStringLiteral("元に戻す"), this);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(undo, &QAction::triggered, this, &TForm1::btnUndoClick);
    auto* redo = new QAction(QStringLiteral("やり直す"), this);
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(redo, &QAction::triggered, this, &TForm1::btnRedoClick);
    addActions({undo, redo});
}

void TForm1::connectHistoryButtons(QPushButton* undo, QPushButton* redo) {
    connect(undo, &QPushButton::clicked, this, &TForm1::btnUndoClick);
    connect(redo, &QPushButton::clicked, this, &TForm1::btnRedoClick);
    historyButtons_.emplace_back(undo, redo);
    showHistoryState();
}

void TForm1::showHistoryState() {
    const QUndoStack& s = history_.stack();
    for (const auto& [undo, redo] : historyButtons_) {
        undo->setEnabled(s.canUndo());
        redo->setEnabled(s.canRedo());
        undo->setToolTip(s.canUndo() ? QStringLiteral("元に戻す: ") + s.undoText() : QString());
        redo->setToolTip(s.canRedo() ? QStringLiteral("やり直す: ") + s.redoText() : QString());
    }
}

void TForm1::btnUndoClick() {
    guarded([this] {
        requireDatabase();
        const RecordCommand* next = history_.nextUndo();
        if (!next) return;
        if (!next->undoQuestion().isEmpty() && !services_.prompter->confirm(next->undoQuestion()))
            return;
        const BusyCursor busy;  // an import's days are put back in one go
        showReplayed(history_.undo());
    });
}

void TForm1::btnRedoClick() {
    guarded([this] {
        requireDatabase();
        const BusyCursor busy;
        showReplayed(history_.redo());
    });
}

void TForm1::showReplayed(const RecordCommand* command) {
    if (command && command->day()) entry_.showChangedDay(*command->day());
}

void TForm1::bindToStore() {
    bound_ = true;
    bindStoreBoxes(
        {ui_.dbeRcha_count, ui_.dbeRFootstep, ui_.dbeRWeight, ui_.dbeBFP, ui_.dbeKm, ui_.dbeBMI,
         ui_.dbeRDateTime, ui_.dbetargetKM, ui_.dbeChafootstep, ui_.dbeChacount, ui_.dbeDatetime,
         route_.dbeNextStnCompanyName, route_.dbeexttnineame},
        *store_);
    awaitRecordGrids(pages_.grids, *store_);
    awaitCharts(pages_.charts, *store_);
    buildPageContents(pages_.tabs->currentWidget());
}

void TForm1::buildPageContents(QWidget* page) {
    if (!page || built_.contains(page)) return;
    if (page == pages_.guide) {
        buildGuidePage(page, services_.homePage.value_or(QStringLiteral(ZELTAMORA_HOMEPAGE)),
                       imports::formatNameList(), services_.openUrl);
    } else if (page == pages_.map) {
        if (!bound_) return;  // the route needs the records; tried again on the next show
        map_.build(page, *store_,
                   {[this] { return chooseMapImage(); },
                    [this](const QString& why) { services_.prompter->error(why); }});
    } else if (page == pages_.dataManagement) {
        const BackupPage backups = buildBackupPage(page);
        manage_.setPage(backups);
        connectHistoryButtons(backups.undo, backups.redo);
        connect(backups.backupNow, &QPushButton::clicked, this, [this] {
            guarded([this] {
                requireDatabase();
                manage_.makeBackup();
            });
        });
        connect(backups.restore, &QPushButton::clicked, this,
                [this] { guarded([this] { manage_.restore(); }); });
        connect(backups.deleteBackup, &QPushButton::clicked, this,
                [this] { guarded([this] { manage_.deleteBackup(); }); });
        connect(backups.import, &QPushButton::clicked, this, [this] {
            guarded([this] {
                requireDatabase();
                manage_.import();
            });
        });
    } else {
        if (!bound_) return;  // grids and charts need the records; tried again on the next show
        attachRecordGrids(pages_.grids, *store_, page, grids_);
        attachCharts(pages_.charts, *store_, page);
        if (page->isAncestorOf(route_.Panel7)) makeDisplayOnly(route_.Panel7);  // its grid too
    }
    built_.insert(page);
    applyAccessibleNames(page);
    letters_->watchControls();
}

void TForm1::openStore() {
    try {
        // The database lives in the program's own folder; tests choose another.
        store_ = std::make_unique<RecordStore>(RecordStore::File{databasePath()});
        // The views follow the store's changes first, then what the pages show of them.
        views_ = new RecordViews(*store_);
        history_.follow(*store_);
        backups::removeLeftovers(databasePath());  // what a crash left: the lock is ours now
        // and what killed runs left in the temporary folder and beside the records
        runfolder::noteOutputsBeside(QFileInfo(databasePath()).absolutePath());
        runfolder::removeAbandoned();
        entry_.attach(store_.get());
        // The map follows where the walker stands, after the page's own strip and forecast.
        connect(entry_.progress(), &ProgressModel::shown, this, [this](const WalkShown& walk) {
            map_.show(walk.progress, walk.challenge, walk.forecast);
        });
        manage_.attach(store_.get(), databasePath());
    } catch (const DatabaseInUse& e) {
        endsAtOnce_ = true;
        services_.prompter->error(e.message());
    } catch (const AppError& e) {
        services_.prompter->error(e.message());
    }
    if (!store_) manage_.attach(nullptr, databasePath());
}

QString TForm1::databasePath() const {
    // The file itself, every link followed: its lock, its backups and a restore's rename all
    // belong beside it, however its path was spelt.
    return canonicalFile(services_.databaseFile.isEmpty()
                             ? schema::databaseFileIn(services_.databaseFolder)
                             : services_.databaseFile);
}

void TForm1::FormCreate() {
    if (!store_) return;  // the opening said why
    if (services_.workInForeground) {
        if (!acceptCheckedFile()) return;
        runGuarded(*services_.prompter, [this] {
            bindToStore();
            startRun();
        });
        return;
    }
    // The check of every page goes on beside the window, which shows the records meanwhile:
    // the run's usage-log row, its first write, waits for the check's verdict.
    checkPending_ = true;
    runStartedAt_ = services_.clock->now();
    runGuarded(*services_.prompter, [this] {
        bindToStore();
        entry_.showProfileEditors();
        showRecords();
    });
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this, poll] {
        if (checkPending_ && !store_->database().intactKnown()) return;
        poll->deleteLater();
        settleStartCheck();
    });
    poll->start(10);
}

bool TForm1::acceptCheckedFile() {
    try {
        store_->database().requireIntact();
        return true;
    } catch (const AppError& e) {
        entry_.attach(nullptr);
        manage_.attach(nullptr, databasePath());
        history_.clear();  // its commands write to the store going now
        views_ = nullptr;
        store_.reset();  // a damaged file is neither shown nor written
        started_ = false;
        services_.prompter->error(e.message());
        return false;
    }
}

bool TForm1::settleStartCheck() {
    if (!checkPending_) return true;
    checkPending_ = false;
    if (!acceptCheckedFile()) {
        // What was shown came from a file now refused: the boxes go empty, as after a start
        // that refused the file at once.
        for (QLineEdit* box : findChildren<QLineEdit*>()) box->clear();
        entry_.forecastView().clear();
        return false;
    }
    runGuarded(*services_.prompter, [this] { runLog_.start(*store_, runStartedAt_); });
    return true;
}

void TForm1::startRun() {
    started_ = false;
    entry_.showProfileEditors();
    runLog_.start(*store_, services_.clock->now());
    showRecords();
}

void TForm1::showRecords() {
    store_->requireProfileRow();
    initialWindowState();
    entry_.showProfileNote(true);
    started_ = true;
}

void TForm1::restartOnRestoredFile() {
    if (store_) {
        startRun();
    } else {
        // After a start that refused the file: nothing was open on it, nothing is bound.
        openStore();
        FormCreate();
    }
}

void TForm1::initialWindowState() {
    ui_.edtChallengeKM->setText(progress::kRouteLength.toText());
    entry_.showBirthday();
    entry_.selectDay(services_.clock->now().date());
    ApplyInputLock();
    entry_.showProfileBrowse();
    ui_.edtStartStn->setText(progress::kStartName);
    ui_.edtGoalStn->setText(progress::kGoalName);
    views_->showAll();
    UpdateProgress(false);
    entry_.showStoredRate();
    ui_.MonthCalendar1->setSelectedDate(services_.clock->now().date());
}

void TForm1::Button26Click() { EndProgram(); }

void TForm1::PageControl1Change() {
    guarded([this] {
        buildPageContents(pages_.tabs->currentWidget());
        if (pages_.tabs->currentWidget() == pages_.dataManagement) manage_.showDataManagement();
        if (store_) reopenShownViews(*store_);  // reading only: also after a start that failed
    });
}

void TForm1::EndProgram() {
    guarded([this] {
        if (!store_)
            throw AppError(
                QStringLiteral("データベースが開かれていないため、利用記録を書き込めません"));
        runLog_.finish(*store_, services_.clock->now());
        close();
    });
}
