/*
 * Builds the main window and runs its start and end. The constructor opens the database before it
 * makes the pages; FormCreate then takes the outcome of the file's check, binds the boxes and puts
 * today on view. Tab pages get their grids, charts or texts when first shown, through
 * buildPageContents. Two members record how far the start came: store_ is null when no usable file
 * is open, and started_ turns true once startRun has reached its end.
 */
#include "app/tform1.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>

#include "app/accelerators.h"
#include "app/clock.h"
#include "app/controlnames.h"
#include "app/prompter.h"
#include "store/apperror.h"
#include "store/backups.h"
#include "store/conversions.h"
#include "store/recordstore.h"
#include "store/viewrefresh.h"
#include "views/binding.h"
#include "views/guidepage.h"
#include "views/reportwindow.h"
#include "walk/progress.h"

TForm1::TForm1(FormServices services, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)), report_(std::make_unique<WalkReport>()) {
    if (!services_.openUrl)
        services_.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    if (!services_.chooseExportFile) {
        services_.chooseExportFile = [this](const QString& lastName) -> std::optional<QString> {
            QFileDialog dialog(this);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            // A name typed without an extension gets the one of the type chosen.
            const QStringList types = {QStringLiteral("CSVファイル(*.csv)"),
                                       QStringLiteral("テキストファイル(*.txt)")};
            dialog.setNameFilters(types);
            dialog.setDefaultSuffix(QStringLiteral("csv"));
            // QFileDialog does not change its default suffix with the filter, so this signal does:
            // "walk" comes back as walk.csv at first and as walk.txt once the text type is chosen.
            connect(&dialog, &QFileDialog::filterSelected, &dialog,
                    [&dialog, types](const QString& type) {
                        dialog.setDefaultSuffix(type == types.last() ? QStringLiteral("txt")
                                                                     : QStringLiteral("csv"));
                    });
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
            dialog.setOption(QFileDialog::ReadOnly, false);
            if (!lastName.isEmpty()) {
                dialog.selectFile(lastName);
            } else {
                // The first export of a run goes among the user's documents, never into the
                // hidden folder the records live in.
                const QString documents =
                    QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
                dialog.setDirectory(QFileInfo(documents).isDir() ? documents : QDir::homePath());
            }
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return std::nullopt;
            return dialog.selectedFiles().first();
        };
    }
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kAppTitle);
    // The installed theme's icon, so the task bar matches the menu; the built-in one otherwise.
    setWindowIcon(QIcon::fromTheme(QStringLiteral("zeltamora"),
                                   QIcon(QStringLiteral(":/icons/zeltamora.png"))));
    openStore();  // first: the file's check and the day's backup run while the pages are built
    startDaysBackup();
    // ui_ and route_ are references into pages_, so this assignment fills them too.
    // connectHandlers and FormCreate use their controls and have to come after it.
    pages_ = buildMainPages(this);
    setCentralWidget(pages_.tabs);
    letters_ = new LetterAccelerators(pages_.tabs);
    letters_->watchControls();
    connectHandlers();
    applyAccessibleNames(this);
    resize(1004, 703);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

TForm1::~TForm1() = default;

// Qt does not support exceptions that leave a slot, so handlers wrap their body in this. The body
// stops at the throw: later steps do not run, and what was done before stays done. bad_alloc
// derives from std::exception, so its handler has to stand before the general one.
void TForm1::guarded(const std::function<void()>& body) {
    try {
        body();
    } catch (const AppError& e) {
        services_.prompter->error(e.message());
    } catch (const std::bad_alloc&) {
        services_.prompter->error(
            QStringLiteral("メモリが足りないため、操作を続けられませんでした"));
    } catch (const std::exception& e) {
        services_.prompter->error(
            QStringLiteral("予期しないエラーのため、操作を続けられませんでした (%1)")
                .arg(QString::fromLocal8Bit(e.what())));
    }
}

// Throws instead of returning a flag, so it belongs inside a guarded body, before the first use of
// store_. An open store is not enough: when startRun fails midway, store_ is set but started_ is
// still false.
void TForm1::requireDatabase() const {
    if (!store_ || !started_)
        throw AppError(QStringLiteral(
            "データベースが開かれていないため、この操作はできません。"
            "起動時のエラーの原因を取り除いてから、プログラムを起動し直してください"));
}

// Runs after the pages are made, so no currentChanged reaches the window for the page first on
// view; bindToStore builds that one itself.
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
}

void TForm1::bindToStore() {
    // Set before the last line, where buildPageContents would otherwise turn back from a page with
    // records.
    bound_ = true;
    QueryResult& day = store_->dayRecord();
    bindBox(ui_.dbeRcha_count, day, QStringLiteral("cha_count"));
    bindBox(ui_.dbeRFootstep, day, QStringLiteral("rcd_footstep"));
    bindBox(ui_.dbeRWeight, day, QStringLiteral("rcd_weight"));
    bindBox(ui_.dbeBFP, day, QStringLiteral("bfp"));
    bindBox(ui_.dbeKm, day, QStringLiteral("rcd_km"));
    bindBox(ui_.dbeBMI, day, QStringLiteral("bmi"));
    bindBox(ui_.dbeRDateTime, day, QStringLiteral("rcd_date_time"));
    QueryResult& profile = store_->profile();
    bindBox(ui_.dbetargetKM, profile, QStringLiteral("tgt_km"));
    bindBox(ui_.dbeChafootstep, profile, QStringLiteral("cha_footstep"));
    bindBox(ui_.dbeChacount, profile, QStringLiteral("cha_count"));
    bindBox(ui_.dbeDatetime, profile, QStringLiteral("bsc_date_time"));
    QueryResult& railroad = store_->route();
    bindBox(route_.dbeNextStnCompanyName, railroad, QStringLiteral("company_name"));
    bindBox(route_.dbeexttnineame, railroad, QStringLiteral("line_name"));

    awaitRecordGrids(pages_.grids, *store_);
    awaitCharts(pages_.charts, *store_);
    buildPageContents(pages_.tabs->currentWidget());
}

void TForm1::buildPageContents(QWidget* page) {
    // currentWidget() is null for an empty tab widget, and a page already in built_ must not get
    // its contents and connections twice.
    if (!page || built_.contains(page)) return;
    if (page == pages_.guide) {
        buildGuidePage(page, services_.homePage.value_or(QStringLiteral(ZELTAMORA_HOMEPAGE)),
                       services_.openUrl);
    } else if (page == pages_.dataManagement) {
        backupPage_ = buildBackupPage(page);
        connect(backupPage_.btnBackupNow, &QPushButton::clicked, this, &TForm1::btnBackupNowClick);
        connect(backupPage_.btnRestore, &QPushButton::clicked, this, &TForm1::btnRestoreClick);
        connect(backupPage_.btnDeleteBackup, &QPushButton::clicked, this,
                &TForm1::btnDeleteBackupClick);
        connect(backupPage_.btnImport, &QPushButton::clicked, this, &TForm1::btnImportClick);
    } else {
        if (!bound_) return;  // grids and charts need the records; tried again on the next show
        attachRecordGrids(pages_.grids, *store_, page, grids_);
        attachCharts(pages_.charts, *store_, page);
        if (page->isAncestorOf(route_.Panel7)) makeDisplayOnly(route_.Panel7);  // its grid too
    }
    // Marked last: when a build throws, or turns back because nothing is bound yet, the page is
    // not in built_ and the next show tries again. The two calls below repeat the constructor's
    // for controls that did not exist then.
    built_.insert(page);
    applyAccessibleNames(page);
    letters_->watchControls();
}

// store_ is assigned only once the RecordStore constructor has returned, so a file that cannot be
// opened leaves it null, and later steps test for that. Only the in-use case sets endsAtOnce_.
void TForm1::openStore() {
    try {
        // The database lives in the program's own folder; tests choose another.
        store_ = std::make_unique<RecordStore>(RecordStore::File{databasePath()});
        backups::removeLeftovers(databasePath());  // what a crash left: the lock is ours now
    } catch (const DatabaseInUse& e) {
        endsAtOnce_ = true;
        services_.prompter->error(e.message());
    } catch (const AppError& e) {
        services_.prompter->error(e.message());
    }
}

void TForm1::FormCreate() {
    if (!store_) return;  // the opening said why
    try {
        // Asked before bindToStore, so no box, grid or chart has been given the store yet when a
        // damaged file makes it go.
        store_->database().requireIntact();
    } catch (const AppError& e) {
        store_.reset();  // a damaged file is neither shown nor written
        services_.prompter->error(e.message());
        return;
    }
    guarded([this] {
        bindToStore();
        startRun();
    });
}

// started_ is lowered first and raised last, so a throw in between leaves requireDatabase
// refusing, also when this runs again after a restore. showProfileEditors comes before
// initialWindowState because UpdateProgress takes the pace from the dbePace box, not from the
// record.
void TForm1::startRun() {
    started_ = false;
    showProfileEditors();
    runLog_.start(*store_, services_.clock->now());
    store_->requireProfileRow();
    initialWindowState();
    showProfileNote(true);
    started_ = true;
}

// The order matters: UpdateProgress reads the texts of edtChallengeKM and edtGoalStn, so both are
// set before it runs, and ApplyInputLock reads the day record that selectDay opens.
void TForm1::initialWindowState() {
    ui_.edtChallengeKM->setText(progress::kRouteLengthText);

    // Cut by position, with one separator character between the parts: "1980/04/15" gives "1980"
    // from 0, "04" from 5 and "15" from 8.
    const QString birthday = profileText(QStringLiteral("bsc_birthday"));
    ui_.udnYear->setValue(conv::toInt(birthday.mid(0, 4)));
    ui_.udnMonth->setValue(conv::toInt(birthday.mid(5, 2)));
    ui_.udnDay->setValue(conv::toInt(birthday.mid(8, 2)));

    selectDay(services_.clock->now().date());
    ApplyInputLock();

    // The profile stays locked until btnPinfoUpdateClick calls setProfileEditMode(true).
    // btnPinfoUpdate itself is not in the list, since it is the way in.
    for (QWidget* w :
         {static_cast<QWidget*>(ui_.dbeName), static_cast<QWidget*>(ui_.udnYear),
          static_cast<QWidget*>(ui_.udnMonth), static_cast<QWidget*>(ui_.udnDay),
          static_cast<QWidget*>(ui_.dbeHeigh), static_cast<QWidget*>(ui_.dbeWeight),
          static_cast<QWidget*>(ui_.dbePace), static_cast<QWidget*>(ui_.dbeTargetFootstep),
          static_cast<QWidget*>(ui_.btnPinfoRegi), static_cast<QWidget*>(ui_.ckbUseWeight),
          static_cast<QWidget*>(ui_.ckbUseBFP)})
        w->setEnabled(false);
    ui_.ckbUseWeight->setChecked(profileText(QStringLiteral("use_weight")) == u"1");
    ui_.ckbUseBFP->setChecked(profileText(QStringLiteral("use_bfp")) == u"1");

    ui_.edtStartStn->setText(progress::kStartName);
    ui_.edtGoalStn->setText(progress::kGoalName);
    refreshAllViews(*store_, profileChaCount());
    UpdateProgress(false);
    // selectDay fills the day's texts but not the rate box, so its callers set that themselves.
    ui_.edtStepRate->setText(store_->dayRecord().currentText(QStringLiteral("footstep_rate")));
    // Setting the date from code does not emit clicked, so MonthCalendar1Click does not run again
    // for the day already loaded.
    ui_.MonthCalendar1->setSelectedDate(services_.clock->now().date());
}

void TForm1::Button26Click() { EndProgram(); }

void TForm1::PageControl1Change() {
    guarded([this] {
        buildPageContents(pages_.tabs->currentWidget());
        if (pages_.tabs->currentWidget() == pages_.dataManagement) showDataManagement();
        if (store_) reopenShownViews(*store_);  // reading only: also after a start that failed
    });
}

// The end of the run is written before the window closes. When there is no store or the write
// fails, the throw skips close(): the error is shown and the window stays open.
void TForm1::EndProgram() {
    guarded([this] {
        if (!store_)
            throw AppError(
                QStringLiteral("データベースが開かれていないため、利用記録を書き込めません"));
        runLog_.finish(*store_, services_.clock->now());
        close();
    });
}

QString TForm1::profileText(const QString& field) const {
    return store_->profile().currentText(field);
}

int TForm1::profileChaCount() const {
    return conv::toInt(profileText(QStringLiteral("cha_count")));
}

void TForm1::showProfileNote(bool atStart) {
    // The shipped profile has never been saved: it has no save time.
    const bool neverSaved = profileText(QStringLiteral("bsc_date_time")).isEmpty();
    ui_.profileNote->setVisible(neverSaved);
    if (neverSaved && atStart) ui_.btnPinfoUpdate->setFocus();
}

// These five boxes are filled by hand, unlike those bindToStore binds: typing in them changes no
// record until btnPinfoRegiClick saves, and they have to be refilled after a save or a new start.
void TForm1::showProfileEditors() {
    ui_.dbeName->setText(profileText(QStringLiteral("bsc_name")));
    ui_.dbeHeigh->setText(profileText(QStringLiteral("bsc_heigh")));
    ui_.dbeWeight->setText(profileText(QStringLiteral("bsc_weight")));
    ui_.dbePace->setText(profileText(QStringLiteral("bsc_pace")));
    ui_.dbeTargetFootstep->setText(profileText(QStringLiteral("tgt_footstep")));
}
