/*
 * Drives the whole main window with keys, clicks and wheel turns, and checks what its pages then
 * show and, in places, what the database file holds. Each test makes its own Window, which can run
 * SQL to arrange the records before the program starts, with the clock fixed at 21:00 on
 * 2009/07/26. The constructor returns once the window is active, because focus and shortcuts
 * depend on that. Tests then bring a page on view, find controls by object name and act on them.
 * Errors are collected by the prompter, and the end of a run is read from the usage log in the
 * database.
 */
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "store/recordstore.h"
#include "support/platformfaults.h"
#include "support/testwindow.h"
#include "ui/window/prompter.h"
#include "ui/window/tform1.h"
#include "views/grids.h"

namespace {
struct Window : TestWindow {
    explicit Window(const QString& arrangeSql = {})
        : TestWindow(QDateTime(QDate(2009, 7, 26), QTime(21, 0, 0)), arrangeSql) {
        start();  // the save dialog is cancelled
        // Order matters: the window has to be on screen before it can be made active, and until it
        // is active, focus stays elsewhere and Alt shortcuts don't reach its buttons.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    // Reads the end times from the database file itself, not from the window, so it also works
    // after the window has closed. A run without an end time reads as "-".
    QStringList usageEnds() const {
        return sqlOn(folder.databasePath(),
                     R"(SELECT ifnull(end_date_time,'-') FROM "qvzelta:gcount")");
    }
};

// Where a key typed now goes: the focused control, or the window while none has focus (Wine
// activates a window without focusing a control in it).
QWidget* keyTarget(const Window& w) {
    return QApplication::focusWidget() ? QApplication::focusWidget() : w.form.get();
}

// Two days with a gap between them, the later one with more steps. Distances are stored as km
// times 10,000: 9,000 steps of 70 cm are 6.3 km, stored as 63000. The rate is percent times
// 10,000: 9,000 of 8,000 steps is 112.5%, stored as 1125000. Weight and body fat are left null.
const char* kTwoDays =
    R"(INSERT INTO "qvzelta:qvrecord" (cha_count,rcd_date,rcd_dateInt,rcd_youbi,rcd_ym,rcd_footstep,tgt_footstep,footstep_rate,rcd_pace,rcd_km,rcd_heigh,diary,rcd_date_time) VALUES )"
    R"((1,'2009-07-20 00:00:00',20090720,'月','2009/07',8000,8000,1000000,70,56000,1700000,'a','2009-07-20 21:00:00'),)"
    R"((1,'2009-07-22 00:00:00',20090722,'水','2009/07',9000,8000,1125000,70,63000,1700000,'b','2009-07-22 21:00:00'))";
}  // namespace

// Tests share no window or records: each one builds its Window, and with it the database, from the
// start.
class TestMainWindow : public QObject {
    Q_OBJECT
  private slots:
    void pagesInOrderOpeningOnDataEntry() {
        Window w;
        QCOMPARE(w.form->windowTitle(), QStringLiteral("Zeltamora 1.0"));
        const QStringList captions = {"データ登録",   "データ履歴", "歩行Navi",   "歩数グラフ",
                                      "達成率グラフ", "BMIグラフ",  "歩数ベスト", "歩数ワースト",
                                      "挑戦記録",     "利用記録",   "使用方法",   "データ管理",
                                      "地図"};
        // The count is compared first, so that an added page fails here instead of passing unseen
        // behind the captions listed.
        QCOMPARE(w.form->pages()->count(), captions.size());
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(w.form->pages()->tabText(i), captions[i]);
        QCOMPARE(w.form->pages()->currentIndex(), 0);
        QVERIFY(!w.find<QLineEdit>("edtStepRate")->isEnabled());
    }

    void displayOnlyAreasTakeNoFocusOrClick() {
        Window w(kTwoDays);
        w.find<QLineEdit>("edtRFootstep")->setFocus();
        for (const char* name :
             {"edtNowFootstepSum", "edtAge", "dbeKm", "dbetargetKM", "edtInputdate"}) {
            auto* box = w.find<QLineEdit>(name);
            // A disabled box would refuse focus as well, so being enabled is checked first: these
            // boxes have to look normal and still turn the click away.
            QVERIFY2(box->isEnabled(), name);
            QTest::mouseClick(box, Qt::LeftButton);
            QVERIFY2(!box->hasFocus(), name);
            QCOMPARE(box->focusPolicy(), Qt::NoFocus);
        }
        w.showPage("tabRailroad");
        auto* route = w.find<QTableView>("dbgRailRoad");
        // The route's current row is the program's to move, so it is noted here and must be the
        // same after a click on another row and an arrow key.
        const int before = w.form->store()->route().currentRow();
        QTest::mouseClick(route->viewport(), Qt::LeftButton, {},
                          route->visualRect(route->model()->index(5, 1)).center());
        // Sent straight to the table, the key arrives even though the table has no focus, and must
        // still move nothing.
        QTest::keyClick(route, Qt::Key_Down);
        QCOMPARE(w.form->store()->route().currentRow(), before);
        QVERIFY(!route->hasFocus());
    }

    void altAcceleratorsPressEnabledButtonsOnThePageOnView() {
        Window w;
        // The spy counts clicks on the button itself, so it doesn't matter what the button would
        // do.
        QSignalSpy next(w.find<QPushButton>("btnNextChallenge"), &QPushButton::clicked);
        QTest::keyClick(keyTarget(w), Qt::Key_N, Qt::AltModifier);
        // A click made by a mnemonic comes a moment after the key. Without this wait a count of
        // zero would prove nothing.
        QTest::qWait(200);
        QCOMPARE(next.count(), 0);  // disabled until the goal
        w.showPage("tabWalkRecord");
        QSignalSpy exportClicks(w.find<QPushButton>("Button11"), &QPushButton::clicked);
        QTest::keyClick(keyTarget(w), Qt::Key_C, Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(exportClicks.count(), 1,
                                  kPatientMs);  // a mnemonic animates the click
        w.showPage("tabChallengRecord");
        // Here Alt+E ends the program: the window closes and the end of the run is written to the
        // usage log, with the fixed clock's time.
        QTest::keyClick(keyTarget(w), Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!w.form->isVisible(), kPatientMs);
        QCOMPARE(w.usageEnds(), QStringList({"2009-07-26 21:00:00"}));
    }

    void lettersAloneActOnlyOutsideTextBoxes() {
        Window w(kTwoDays);
        auto* steps = w.find<QLineEdit>("edtRFootstep");
        steps->setFocus();
        // In a text box the letter must neither close the window nor be entered, as the box takes
        // a number of steps.
        QTest::keyClick(steps, Qt::Key_E);
        QVERIFY(w.form->isVisible());
        QCOMPARE(steps->text(), QString());

        w.showPage("tabWalkRecord");
        auto* history = w.find<QTableView>("dbgWalkRecord");
        history->setFocus();
        QSignalSpy exportClicks(w.find<QPushButton>("Button11"), &QPushButton::clicked);
        // With the focus on a grid the letter needs no Alt. The click has already been counted
        // when keyClick returns, so there is no wait here.
        QTest::keyClick(history, Qt::Key_C);
        QCOMPARE(exportClicks.count(), 1);
        QTest::keyClick(history, Qt::Key_E);
        QVERIFY(!w.form->isVisible());
        QCOMPARE(w.usageEnds(), QStringList({"2009-07-26 21:00:00"}));
    }

    // A quit with the window on screen (a logout): its views go while the store they read is
    // still there, on every page that shows records (run under AddressSanitizer to see it).
    void aWindowOnScreenGoesInOrder_data() {
        QTest::addColumn<QString>("grid");
        QTest::newRow("history") << "dbgWalkRecord";
        QTest::newRow("challenges") << "dbgChallengeRecord";
        QTest::newRow("usage log") << "dbgProgSDateTime";
    }
    void aWindowOnScreenGoesInOrder() {
        // The grid's page is brought on view first, so the view is visible and in use when the
        // window is destroyed.
        QFETCH(QString, grid);
        Window w(kTwoDays);
        auto* shown = w.find<QTableView>(grid.toLatin1().constData());
        QVERIFY(shown);
        w.showPageOf(shown);
        QVERIFY(shown->isVisible());
        // A QPointer turns null when its object is destroyed, so it can be asked after the reset,
        // when the plain pointer must no longer be used.
        QPointer<QTableView> view(shown);
        w.form.reset();
        QVERIFY(view.isNull());
    }

    void gridsShowTheirColumnsAndTheLatestRow() {
        Window w(kTwoDays);
        auto* history = w.find<QTableView>("dbgWalkRecord");
        w.showPageOf(history);
        QStringList titles;
        for (int c = 0; c < history->model()->columnCount(); ++c)
            titles << history->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, QStringList({"挑戦回数", "歩行日", "曜日", "歩数(歩)", "距離(km)",
                                      "体重(kg)", "BMI(%)", "体脂肪率(%)", "メモ"}));
        QCOMPARE(history->horizontalHeader()->sectionSize(8), 478);
        // Days are listed oldest first, so row 1 is the later of the two and is the row selected
        // when the page opens.
        QCOMPARE(history->model()->index(1, 1).data().toString(), QStringLiteral("2009/07/22"));
        QCOMPARE(history->model()->index(1, 4).data().toString(), QStringLiteral("6.3"));
        QCOMPARE(history->selectionModel()->selectedRows().value(0).row(), 1);

        // Registering an earlier day still leaves the newest day highlighted.
        w.showPage("tabInput");
        // The calendar's signal is emitted directly to pick 2009/07/01, a day before both records.
        // Its row goes in at the top and the newest day moves from row 1 to row 2, so a selection
        // that kept its row number would be on the wrong day.
        emit w.form->dataPage().MonthCalendar1->clicked(QDate(2009, 7, 1));
        w.form->dataPage().edtRFootstep->setText("5000");
        w.form->dataPage().edtRWeight->setText("65");
        w.form->dataPage().edtRBFP->setText("20");
        QTest::mouseClick(w.form->dataPage().btnWalkRecord, Qt::LeftButton);
        w.showPageOf(history);
        QCOMPARE(history->model()->rowCount(), 3);
        QCOMPARE(history->selectionModel()->selectedRows().value(0).row(), 2);
        QCOMPARE(history->model()->index(2, 1).data().toString(), QStringLiteral("2009/07/22"));

        auto* best = w.find<QTableView>("dbgFootstepBest");
        w.showPageOf(best);
        // The best list starts with the highest of 8,000, 9,000 and 5,000 steps.
        QCOMPARE(best->model()->index(0, 3).data().toString(), QStringLiteral("9000"));
        auto* challenges = w.find<QTableView>("dbgChallengeRecord");
        w.showPageOf(challenges);
        // The challenge's total includes the day just registered: 8,000 + 9,000 + 5,000 = 22,000.
        QCOMPARE(challenges->model()->index(0, 3).data().toString(), QStringLiteral("22000"));
        auto* log = w.find<QTableView>("dbgProgSDateTime");
        w.showPageOf(log);
        QCOMPARE(log->model()->index(0, 0).data().toString(),
                 QStringLiteral("2009/07/26 21:00:00"));
        // The columns of the usage log stay in place, while those of the history can be dragged
        // into another order.
        QVERIFY(!log->horizontalHeader()->sectionsMovable());
        QVERIFY(history->horizontalHeader()->sectionsMovable());
    }

    // A long history is scrolled, stepped through and clicked in as a short one, while Qt is
    // handed a window of its rows: its state per row would outgrow the rows shown.
    void aLongHistoryIsReachedEverywhereThroughAWindowOfRows() {
        constexpr int kDays = 3000;
        // The recursion adds a row while i is below 2999, which makes i run from 0 to 2999: 3000
        // days from 2000-01-01, in date order. As the steps equal i, a cell read from the grid
        // tells which row of the whole history it belongs to.
        Window w(QStringLiteral(
                     R"(WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<%1)
                        INSERT INTO "qvzelta:qvrecord" (cha_count,rcd_date,rcd_dateInt,rcd_ym,
                          rcd_footstep,tgt_footstep,rcd_km,diary)
                        SELECT 1, date('2000-01-01','+'||i||' days')||' 00:00:00', i, '',
                          i, 8000, 0, '' FROM n)")
                     .arg(kDays - 1));
        auto* history = w.find<QTableView>("dbgWalkRecord");
        w.showPageOf(history);
        QueryResult& rows = w.form->store()->history();
        QCOMPARE(rows.rowCount(), kDays);
        // The store holds all 3000 rows, but the view is given no more than the model's window of
        // them.
        QVERIFY(history->verticalHeader()->count() <= QueryTableModel::kWindowRows);
        // The steps column holds the day's number.
        auto stepsAt = [&](const QPoint& at) {
            // Reads the row under a point of the viewport, whatever index it has in the model: the
            // model's indexes count from the start of its window, not of the history.
            return history->indexAt(at).siblingAtColumn(3).data().toInt();
        };
        auto selectedSteps = [&] {
            // Gives -1 when no row or more than one is selected, which can't be mistaken for a
            // day, as they start at 0.
            const QModelIndexList selected = history->selectionModel()->selectedRows(3);
            return selected.size() == 1 ? selected[0].data().toInt() : -1;
        };
        auto shown = [&] {
            // The selected row's cell has to lie wholly inside the viewport; a row cut off at the
            // edge doesn't count as shown.
            const QModelIndexList selected = history->selectionModel()->selectedRows(3);
            return selected.size() == 1 &&
                   history->viewport()->rect().contains(history->visualRect(selected[0]));
        };
        QCOMPARE(selectedSteps(), kDays - 1);  // the newest day, on view
        QVERIFY(shown());

        history->setFocus();
        QTest::keyClick(history, Qt::Key_Home, Qt::ControlModifier);
        // Three things have to agree after each move: the store's current row, the row selected in
        // the view and the part of the history on view.
        QCOMPARE(rows.currentRow(), 0);
        QCOMPARE(selectedSteps(), 0);
        QVERIFY(shown());
        // The bar counts in rows, so its page step is the number of rows that Page Down moves by.
        const int page = history->verticalScrollBar()->pageStep();
        const int pages = QueryTableModel::kWindowRows * 2 / page;  // twice past the window
        for (int i = 0; i < pages; ++i) QTest::keyClick(history, Qt::Key_PageDown);
        // Starting from row 0, each press moves exactly one page. A row lost or repeated where the
        // window of rows moves on would make the sum wrong.
        QCOMPARE(rows.currentRow(), pages * page);
        QCOMPARE(selectedSteps(), pages * page);
        QVERIFY(shown());
        QTest::keyClick(history, Qt::Key_Up);
        QCOMPARE(selectedSteps(), pages * page - 1);

        // The bar spans every row; dragged anywhere, the rows under it are the rows shown.
        QScrollBar* bar = history->verticalScrollBar();
        // At the bar's end the last page is on view, so the highest top row is 3000 less one page.
        QCOMPARE(bar->maximum(), kDays - page);
        // The jumps go to the end, the middle, the start and forward again, so rows far from those
        // last shown have to be fetched in both directions.
        for (const int top : {bar->maximum(), 1500, 0, 2222}) {
            bar->setValue(top);
            // The point lies just inside the top row, which must be the row the bar's value names.
            // The next check reads the page's last row the same way, page - 1 row heights further
            // down.
            QCOMPARE(stepsAt(QPoint(5, 2)), top);
            QCOMPARE(stepsAt(QPoint(5, (page - 1) * history->rowHeight(0) + 2)), top + page - 1);
        }
        // The wheel scrolls the rows as the bar does.
        bar->setValue(1010);
        for (int notch = 0; notch < 10; ++notch) {
            const QPointF at(5, 5);
            // An angle of -120 is one notch towards the user. The event goes to the viewport,
            // where a real wheel's events arrive.
            QWheelEvent wheel(at, history->viewport()->mapToGlobal(at), {}, QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(history->viewport(), &wheel);
        }
        // Ten notches move ten times the system's lines per notch: with 3 lines, from row 1010 to
        // 1040.
        QCOMPARE(stepsAt(QPoint(5, 2)), 1010 + 10 * QApplication::wheelScrollLines());
        bar->setValue(2222);
        // Clicks two row heights below the top row, 2222, so the row hit is 2224. This shows that
        // a click is turned into the right row of the history and not of the window.
        QTest::mouseClick(
            history->viewport(), Qt::LeftButton, {},
            history->visualRect(history->indexAt(QPoint(5, 2)).siblingAtColumn(1)).center() +
                QPoint(0, history->rowHeight(0) * 2));
        QCOMPARE(rows.currentRow(), 2224);
        QCOMPARE(selectedSteps(), 2224);
        QTest::keyClick(history, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(rows.currentRow(), kDays - 1);
        QVERIFY(shown());
        QCOMPARE(bar->value(), bar->maximum());
    }

    void calendarSelectsByClickOrEnterOnly() {
        Window w;
        auto* calendar = w.form->dataPage().MonthCalendar1;
        auto* view = calendar->findChild<QTableView*>();
        // The keys go to the table inside the calendar, which is the part that handles them.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Left);  // moves to 2009/07/25 without selecting it
        // The calendar's own selection moves with the arrow key, but the day being entered stays
        // 2009/07/26 until Return confirms the new one. The weekday box then follows as well:
        // 2009/07/25 was a Saturday.
        QCOMPARE(calendar->selectedDate(), QDate(2009, 7, 25));
        QCOMPARE(w.form->dataPage().edtInputdate->text(), QStringLiteral("2009/07/26"));
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(w.form->dataPage().edtInputdate->text(), QStringLiteral("2009/07/25"));
        QCOMPARE(w.form->dataPage().edtInputYoubi->text(), QStringLiteral("土"));
    }

    void gridsCannotChangeData() {
        Window w(kTwoDays);
        w.showPage("tabWalkRecord");
        auto* history = w.find<QTableView>("dbgWalkRecord");
        history->setFocus();
        // These are the usual keys to delete, add and edit a row in a grid, followed by a double
        // click on the steps. None may open an editor or change the number of rows.
        QTest::keyClick(history, Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(history, Qt::Key_Insert);
        QTest::keyClick(history, Qt::Key_F2);
        QTest::mouseDClick(history->viewport(), Qt::LeftButton, {},
                           history->visualRect(history->model()->index(0, 3)).center());
        QCOMPARE(history->model()->rowCount(), 2);
        QVERIFY(!(history->model()->flags(history->model()->index(0, 3)) & Qt::ItemIsEditable));
        // Counts the rows in the file too, as the view alone could still show rows that are gone
        // from the database.
        QCOMPARE(sqlOn(w.folder.databasePath(), R"(SELECT count(*) FROM "qvzelta:qvrecord")"),
                 QStringList({"2"}));
    }

    void profileTabOrder() {
        Window w;
        // The profile's editors are enabled by this button; before that, Tab would pass them by.
        QTest::mouseClick(w.find<QPushButton>("btnPinfoUpdate"), Qt::LeftButton);
        w.find<QLineEdit>("dbeName")->setFocus();
        QStringList visited;
        for (int i = 0; i < 11; ++i) {
            QTest::keyClick(keyTarget(w), Qt::Key_Tab);
            QWidget* f = QApplication::focusWidget();
            // A spin box's focus can be on the line edit inside it, so the spin box's name is
            // taken in that case.
            visited << (qobject_cast<QSpinBox*>(f->parentWidget()) ? f->parentWidget()->objectName()
                                                                   : f->objectName());
        }
        // The first ten stops are fixed. The eleventh is compared with itself, so any control may
        // follow ckbUseWeight.
        QCOMPARE(visited, QStringList({"udnYear", "udnMonth", "udnDay", "dbeHeigh", "dbeWeight",
                                       "dbePace", "dbeTargetFootstep", "btnPinfoRegi", "ckbUseBFP",
                                       "ckbUseWeight", visited.last()}));
    }

    void spinnersAreInertInBrowseMode() {
        Window w;
        auto* year = w.find<QSpinBox>("udnYear");
        // Sent straight to the spin box, the key must leave the year at 1970. Once the profile is
        // opened for editing, the same key steps it to 1971.
        QTest::keyClick(year, Qt::Key_Up);
        QCOMPARE(year->value(), 1970);
        QTest::mouseClick(w.find<QPushButton>("btnPinfoUpdate"), Qt::LeftButton);
        year->setFocus();
        QTest::keyClick(year, Qt::Key_Up);
        QCOMPARE(year->value(), 1971);
        QTest::keyClicks(w.find<QLineEdit>("edtYear"), "5");
        QCOMPARE(year->value(), 1971);  // no typing into the box
    }

    void aFirstStartAsksForTheProfile_data() {
        QTest::addColumn<QString>("arrangeSql");
        QTest::addColumn<bool>("asked");
        // The program tells the cases apart by the profile's save time: once bsc_date_time is set,
        // it no longer asks.
        QTest::newRow("the shipped profile") << QString() << true;
        QTest::newRow("a profile once saved")
            << R"(UPDATE "qvzelta:gbasic" SET bsc_date_time='2009-07-01 20:00:00')" << false;
    }
    void aFirstStartAsksForTheProfile() {
        QFETCH(QString, arrangeSql);
        QFETCH(bool, asked);
        Window w(arrangeSql);
        QLabel* note = w.ui().profileNote;
        QCOMPARE(note->isVisible(), asked);
        QCOMPARE(w.form->pages()->currentIndex(), 0);
        QCOMPARE(w.ui().btnPinfoUpdate->hasFocus(), asked);  // 修正 is a key press away
        QVERIFY(note->text().contains("身長・体重・歩幅・目標歩数"));
        // The note sits above the editors, wholly inside its panel, on one line.
        QVERIFY(note->geometry().bottom() < w.ui().dbeName->geometry().top());
        QVERIFY(note->parentWidget()->rect().contains(note->geometry()));
        QVERIFY(note->fontMetrics().horizontalAdvance(note->text()) <= note->width());
        if (!asked) return;
        QTest::keyClick(w.ui().btnPinfoUpdate, Qt::Key_Space);
        QVERIFY(w.ui().dbeHeigh->isEnabled());
        QVERIFY(note->isVisible());  // until the profile is saved
        // Saving the profile as it stands is enough to take the note away; no value has to be
        // changed.
        QTest::mouseClick(w.ui().btnPinfoRegi, Qt::LeftButton);
        QCOMPARE(w.prompter.errors, QStringList());
        QVERIFY(!note->isVisible());
        // Starts again after the save, and the label is asked for afresh instead of through note,
        // which was taken from the earlier start.
        w.start();  // and at the next start
        QVERIFY(!w.ui().profileNote->isVisible());
    }

    void theWindowCarriesTheProgramsIcon() {
        Window w;
        // Not installed here, so the built-in picture: never the empty default. It is set once
        // the window has first been painted.
        QTRY_VERIFY(!w.form->windowIcon().isNull());
        // QIcon doesn't enlarge its pictures, so getting 64 by 64 means that the icon holds one at
        // least that large.
        QCOMPARE(w.form->windowIcon().pixmap(64).size(), QSize(64, 64));
    }

    // The same dialog as it is set up, not shown: where Windows' own dialog is the one shown
    // (and no test can drive it), what the program asks of it still holds.
    void theExportDialogIsSetUpAmongTheDocuments() {
        // A bare file name stands for the first export, when no earlier folder is known.
        QFileDialog first;
        setUpExportDialog(first, QStringLiteral("歩行記録_20090726.csv"));
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The expected folder is worked out for the machine the test runs on: its Documents folder
        // if that exists, otherwise the home folder.
        QCOMPARE(first.directory().absolutePath(),
                 QDir(QFileInfo(documents).isDir() ? documents : QDir::homePath()).absolutePath());
        QCOMPARE(first.acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(first.nameFilters(),
                 QStringList({"CSVファイル(*.csv)", "テキストファイル(*.txt)"}));
        QCOMPARE(first.defaultSuffix(), QStringLiteral("csv"));
        // The dialog isn't shown, so its signal is emitted by hand. The suffix has to follow the
        // chosen type both ways, or a name typed without one would be saved with the wrong ending.
        emit first.filterSelected(first.nameFilters().last());  // the user picks テキスト
        QCOMPARE(first.defaultSuffix(), QStringLiteral("txt"));
        emit first.filterSelected(first.nameFilters().first());
        QCOMPARE(first.defaultSuffix(), QStringLiteral("csv"));
        // The program asks before replacing a file itself, in Japanese.
        QVERIFY(first.testOption(QFileDialog::DontConfirmOverwrite));

        QTemporaryDir earlier;  // the next export of a run: where the last one went
        QFileDialog next;
        setUpExportDialog(next, earlier.filePath("先月.csv"));
        QCOMPARE(next.directory().absolutePath(), QDir(earlier.path()).absolutePath());
    }

    void theExportDialogOpensAmongTheDocumentsWithCsvFirst() {
        SKIP_ON_WINDOWS("the save dialog is Windows' own, with its own Documents folder");
        // A home folder of its own makes the result independent of the user's folders. Documents
        // has to exist in it, as the home folder itself is offered otherwise.
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkpath("Documents"));
        const QByteArray homeBefore = qgetenv("HOME");
        const QByteArray configBefore = qgetenv("XDG_CONFIG_HOME");
        // Restores both variables however the test ends, also when a failed check returns early,
        // so later tests see the real home.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", homeBefore);
            qputenv("XDG_CONFIG_HOME", configBefore);
        });
        qputenv("HOME", QFile::encodeName(home.path()));
        // The configuration folder is moved too, since a user's settings there can name another
        // place for Documents.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
        Window w;
        // The constructor has already started the window with the save dialog cancelled, so it is
        // started again for this setting and the new home to take effect.
        w.realExportDialog = true;
        w.start();
        QString folder, offered;
        QStringList types;
        QStringList suffixes;
        // Queued before the click below, because that click doesn't return until the modal dialog
        // is closed. The function runs inside the dialog's own event loop, copies what it finds to
        // the variables outside and closes the dialog with reject(), so nothing is exported.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            folder = dialog->directory().absolutePath();
            offered = dialog->selectedFiles().value(0);
            types = dialog->nameFilters();
            suffixes << dialog->defaultSuffix();
            auto* typeBox = dialog->findChild<QComboBox*>("fileTypeCombo");
            QVERIFY(typeBox);
            QTest::keyClick(typeBox, Qt::Key_Down);  // the second type, from the keyboard
            suffixes << dialog->defaultSuffix();
            dialog->reject();
        });
        QTest::mouseClick(w.find<QPushButton>("Button11"), Qt::LeftButton);
        QCOMPARE(folder, QDir(home.filePath("Documents")).absolutePath());
        QCOMPARE(QFileInfo(offered).fileName(), QStringLiteral("歩行記録_20090726.csv"));
        QCOMPARE(types, QStringList({"CSVファイル(*.csv)", "テキストファイル(*.txt)"}));
        QCOMPARE(suffixes, QStringList({"csv", "txt"}));
        QCOMPARE(w.prompter.errors, QStringList());
    }

    void everyControlHasAUniqueJapaneseName() {
        Window w;
        // Maps each spoken name to the control that has it, so that a duplicate is reported with
        // both object names.
        QHash<QString, QString> seen;
        // Pages make their grids and charts when first shown, so each is visited before the
        // controls are collected. Counting down leaves the first page on view at the end.
        for (int page = w.form->pages()->count() - 1; page >= 0; --page)
            w.form->pages()->setCurrentIndex(page);  // every grid and chart is made
        const auto widgets = w.form->findChildren<QWidget*>();
        int named = 0;
        for (QWidget* c : widgets) {
            const bool control = qobject_cast<QLineEdit*>(c) || qobject_cast<QAbstractButton*>(c) ||
                                 qobject_cast<QAbstractItemView*>(c) ||
                                 qobject_cast<QAbstractSpinBox*>(c) || qobject_cast<QComboBox*>(c);
            // Controls without an object name, and those that Qt makes for itself inside its own
            // widgets, are not the program's to name.
            if (!control || c->objectName().isEmpty() || c->objectName().startsWith("qt_"))
                continue;
            // The line edit inside a spin box or combo box is part of that control, which is
            // checked under its own name.
            if (qobject_cast<QLineEdit*>(c) &&
                (qobject_cast<QAbstractSpinBox*>(c->parentWidget()) ||
                 qobject_cast<QComboBox*>(c->parentWidget())))
                continue;
            // isHidden() is true for a control hidden itself, not for one whose page is merely not
            // on view, so the controls of the other pages are still checked.
            if (c->isHidden() && c->objectName().startsWith("edtInput")) continue;
            QVERIFY2(!c->accessibleName().isEmpty(), qPrintable(c->objectName()));
            QVERIFY2(!seen.contains(c->accessibleName()),
                     qPrintable(c->objectName() + " " + seen.value(c->accessibleName())));
            seen.insert(c->accessibleName(), c->objectName());
            ++named;
        }
        // Guards the loop itself: if the conditions above came to skip nearly everything, it would
        // pass without having checked anything.
        QVERIFY(named > 60);
        // Reachable by a screen reader: each choice of a chart page is named, by the label
        // related to it where its own name is its choice (Linux).
        w.showPage("tabWeightChart");
        for (const char* name : {"weightChartGrouping", "weightChartPeriod"}) {
            auto* box = w.find<QComboBox>(name);
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(box);
            // Collects the control's own name and those of the labels related to it; the expected
            // name may come from either.
            QStringList names = {node->text(QAccessible::Name)};
            for (const auto& [label, relation] : node->relations(QAccessible::Label))
                names << label->text(QAccessible::Name);
            QVERIFY2(names.contains(box->accessibleName()), qPrintable(names.join(u',')));
        }
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
