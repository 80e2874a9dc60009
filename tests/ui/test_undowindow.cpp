// Undo and redo through the real window: the buttons and the keys, for a registration, a
// profile save and the next challenge; the page shows what was put back, the file holds the
// very rows, and a change made outside the history leaves nothing to undo.
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "store/recordstore.h"
#include "store/schema.h"
#include "support/testwindow.h"

namespace {
// Each test opens its own Window, acts on it by clicks or keys, and compares snapshots taken
// before and after the step. file() gives the stored rows and page() the visible state, while the
// prompter gathers errors, messages and questions and gives the answer set beforehand. A snapshot
// of the page includes the selected day, so that day has to be chosen before the snapshot is
// taken. The clock is fixed on this date, later than the days the tests register.
const QDate kToday(2009, 7, 26);

// The SQL goes to the base class before start() runs, so a test gets a window already started on
// the arranged records.
struct Window : TestWindow {
    explicit Window(const QString& arrangeSql = {})
        : TestWindow(QDateTime(kToday, QTime(21, 21, 18)), arrangeSql) {
        start();
    }
    // Every field of the walk records and the profile, with their rowids.
    QStringList file() const {
        // Both tables go into one list, so a single comparison also catches a row put back under
        // another rowid.
        return storedRows(db(), schema::kWalkRecordTable) + storedRows(db(), schema::kProfileTable);
    }
    // What the page shows: the progress strip, the selected day and its boxes, the profile, and
    // where the map puts the walker.
    QStringList page() const {
        QStringList shown;
        // The name goes before the text, so a failed comparison tells which box differs.
        for (const char* name :
             {"edtNowFootstepSum", "edtNowKMSum", "edtRestFootstep", "edtRestKM", "edtProgressRate",
              "edtNextStn", "edtNextStnKM", "edtInputdate", "edtRFootstep", "edtRWeight", "edtRBFP",
              "edtRDiary", "edtStepRate", "dbeRFootstep", "dbePace", "dbeTargetFootstep",
              "dbetargetKM", "dbeChacount", "edtAge"})
            shown << QString::fromLatin1(name) + '=' + find<QLineEdit>(name)->text();
        // A bool is formatted as a number here, giving "next=1" or "next=0".
        shown << QStringLiteral("next=%1").arg(ui().btnNextChallenge->isEnabled());
        shown << QStringLiteral("day inputs=%1").arg(ui().edtRFootstep->isEnabled());
        shown << QStringLiteral("editing=%1").arg(ui().btnPinfoRegi->isEnabled());
        shown << QStringLiteral("weight=%1").arg(ui().ckbUseWeight->isChecked());
        // The map follows where the walker stands too.
        shown << QStringLiteral("map=") + find<QLabel>("mapPosition")->text();
        return shown;
    }
    void undo() { QTest::mouseClick(ui().btnUndo, Qt::LeftButton); }
    void redo() { QTest::mouseClick(ui().btnRedo, Qt::LeftButton); }
    void saveProfile(const QString& pace, bool useWeight) {
        // Editing has to begin first: page() takes an enabled btnPinfoRegi as the sign of it, and
        // a click on a disabled button does nothing.
        QTest::mouseClick(ui().btnPinfoUpdate, Qt::LeftButton);
        ui().dbePace->setText(pace);
        ui().ckbUseWeight->setChecked(useWeight);
        QTest::mouseClick(ui().btnPinfoRegi, Qt::LeftButton);
    }
};
}  // namespace

class TestUndoWindow : public QObject {
    Q_OBJECT
  private slots:
    // The first column picks the action in the test below; the second is the part of the tooltip
    // shared by undo and redo, without its prefix.
    void undoAndRedoEachChange_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("undoText");
        QTest::newRow("a new day") << "new day"
                                   << "2009/07/22の歩行データの登録";
        QTest::newRow("a day corrected") << "correction"
                                         << "2009/07/21の歩行データの登録";
        QTest::newRow("the profile") << "profile"
                                     << "基礎データの登録";
    }
    void undoAndRedoEachChange() {
        QFETCH(QString, change);
        QFETCH(QString, undoText);
        Window w(insertDays(201, 1));  // 2009/07/21: 1201 steps
        // The arranged day was written by SQL, outside the history, so there is nothing to undo
        // yet.
        QVERIFY(!w.ui().btnUndo->isEnabled() && !w.ui().btnRedo->isEnabled());
        // The correction below names no date and so works on the selected day, which makes this
        // step necessary before both the snapshot and the change.
        w.selectDay(QDate(2009, 7, 21));
        const QStringList fileBefore = w.file(), pageBefore = w.page();
        if (change == "new day") w.registerDay(QDate(2009, 7, 22), "9000", "66", "21", "晴れ");
        if (change == "correction") w.registerDay("8000", "64.5", "19.5", "雨");
        if (change == "profile") w.saveProfile("80", false);
        QCOMPARE(w.prompter.errors + w.prompter.messages, QStringList());
        const QStringList fileAfter = w.file(), pageAfter = w.page();
        // Without this, a change that stored nothing would let the comparisons after the undo pass
        // for no reason.
        QVERIFY(fileAfter != fileBefore);
        QVERIFY(w.ui().btnUndo->isEnabled() && !w.ui().btnRedo->isEnabled());
        QCOMPARE(w.ui().btnUndo->toolTip(), "元に戻す: " + undoText);

        w.undo();
        QCOMPARE(w.prompter.errors + w.prompter.questions, QStringList());
        QCOMPARE(w.file(), fileBefore);
        // The new day is left out because pageBefore was taken with 07/21 selected, while the undo
        // leaves 07/22 on view.
        if (change != "new day") QCOMPARE(w.page(), pageBefore);
        QVERIFY(!w.ui().btnUndo->isEnabled() && w.ui().btnRedo->isEnabled());
        QCOMPARE(w.ui().btnRedo->toolTip(), "やり直す: " + undoText);
        if (change == "new day") {
            // The day undone is shown, empty as before it was registered.
            QCOMPARE(w.ui().MonthCalendar1->selectedDate(), QDate(2009, 7, 22));
            QCOMPARE(w.ui().edtRFootstep->text(), QString());
            QCOMPARE(w.ui().edtRDiary->text(), QString());
        }

        w.redo();
        QCOMPARE(w.prompter.errors, QStringList());
        QCOMPARE(w.file(), fileAfter);
        QCOMPARE(w.page(), pageAfter);
        QVERIFY(w.ui().btnUndo->isEnabled() && !w.ui().btnRedo->isEnabled());
        // The grids show what the file holds after each step.
        w.showPage("tabWalkRecord");
        // The new day adds a row to the arranged one, making 2; a correction changes the row in
        // place and a profile save adds none, leaving 1.
        QCOMPARE(w.form->store()->history().rowCount(), change == "new day" ? 2 : 1);
    }

    void theUndoOfTheNextChallengeAsksFirst() {
        Window w;
        // One day of 765714 steps is enough to reach the goal, which enables the next challenge.
        w.registerDay(QDate(2009, 7, 20), "765714");
        QVERIFY(w.ui().btnNextChallenge->isEnabled());
        const QStringList fileBefore = w.file(), pageBefore = w.page();
        QTest::mouseClick(w.ui().btnNextChallenge, Qt::LeftButton);
        const QStringList fileAfter = w.file(), pageAfter = w.page();
        QCOMPARE(w.ui().btnUndo->toolTip(), QStringLiteral("元に戻す: 2回目の挑戦の開始"));

        // A refusal must leave the file, the page and the place in the history as they were, so
        // the same undo can be asked for again.
        w.prompter.answer = false;
        w.undo();
        const QString question =
            QStringLiteral("2回目の挑戦の開始を取り消して、1回目の挑戦に戻しますか？");
        QCOMPARE(w.prompter.questions, QStringList{question});
        QCOMPARE(w.file(), fileAfter);
        QCOMPARE(w.page(), pageAfter);
        QVERIFY(w.ui().btnUndo->isEnabled());

        w.prompter.answer = true;
        w.undo();
        // The list of questions grows over the whole test, so the refused one is still in it.
        QCOMPARE(w.prompter.questions, QStringList({question, question}));
        QCOMPARE(w.file(), fileBefore);
        QCOMPARE(w.page(), pageBefore);
        QVERIFY(w.ui().lblNextTry->isVisible());
        w.showPage("tabFootstepChart");
        // Back in the first challenge, its single registered day is the one row; after the redo
        // below, the second challenge has no days and the count is 0.
        QCOMPARE(w.form->store()->currentChallenge().rowCount(), 1);

        w.showPage("tabInput");
        w.redo();
        QCOMPARE(w.prompter.questions.size(), 2);  // a redo asks nothing
        QCOMPARE(w.file(), fileAfter);
        QCOMPARE(w.page(), pageAfter);
        w.showPage("tabFootstepChart");
        QCOMPARE(w.form->store()->currentChallenge().rowCount(), 0);
    }

    void theKeysUndoAndRedoOutsideTheBoxes() {
        Window w;
        // Keyboard focus and shortcuts need an active window, so the test waits for that before
        // sending keys.
        QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
        QApplication::setActiveWindow(w.form.get());
        QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
        w.registerDay(QDate(2009, 7, 20), "8000");
        w.registerDay(QDate(2009, 7, 21), "9000");
        QCOMPARE(w.records().size(), 2);
        w.ui().MonthCalendar1->setFocus();
        QTest::keyClick(w.ui().MonthCalendar1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.records(), QStringList{"20090720|8000"});
        QTest::keyClick(w.ui().MonthCalendar1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.records(), QStringList());
        // Ctrl+Y and Ctrl+Shift+Z both redo one step: the first brings back 07/20, the second
        // 07/21.
        QTest::keyClick(w.ui().MonthCalendar1, Qt::Key_Y, Qt::ControlModifier);
        QTest::keyClick(w.ui().MonthCalendar1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.records(), QStringList({"20090720|8000", "20090721|9000"}));
        // In a box being typed in, the keys undo the typing, not the records.
        QLineEdit* memo = w.ui().edtRDiary;
        memo->setFocus();
        memo->clear();
        // Characters typed in a row form one undo step of the line edit, so a single Ctrl+Z takes
        // away all of "abc".
        QTest::keyClicks(memo, "abc");
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo->text(), QString());
        QCOMPARE(w.records().size(), 2);
        QCOMPARE(w.prompter.errors, QStringList());
    }

    void aFailedUndoSaysWhyAndKeepsItsPlace() {
        Window w;
        w.registerDay(QDate(2009, 7, 20), "8000");
        {
            // A second, named connection holds the lock. The inner block destroys its database and
            // query objects before removeDatabase(), which needs the connection to be out of use.
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(w.db());
            QVERIFY(other.open());
            QSqlQuery lock(other);
            // An exclusive transaction keeps the window's own connection from writing until the
            // rollback, so the undo between them has to fail.
            QVERIFY(lock.exec("BEGIN EXCLUSIVE"));
            w.undo();
            QVERIFY(lock.exec("ROLLBACK"));
        }
        QSqlDatabase::removeDatabase("other");
        QCOMPARE(w.prompter.errors.size(), 1);
        QVERIFY2(w.prompter.errors[0].contains("使用中"), qPrintable(w.prompter.errors[0]));
        QCOMPARE(w.records(), QStringList{"20090720|8000"});
        QVERIFY(w.ui().btnUndo->isEnabled() && !w.ui().btnRedo->isEnabled());
        // With the lock gone, the same undo now succeeds, which shows that the failed try did not
        // use up the step.
        w.undo();
        QCOMPARE(w.records(), QStringList());
    }

    void anImportIsUndoneAskingFirst() {
        Window w;
        w.registerDay(QDate(2009, 7, 20), "8000");
        w.registerDay(QDate(2009, 7, 21), "1000");
        const QStringList fileBefore = w.file();
        QTemporaryDir dir;
        const QString csv = dir.filePath("days.csv");
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 07/21 is stored with 1000 steps and so counts as changed, while 07/22 is new: hence one
        // of each in the tooltip below.
        file.write("日付,歩数\n2009/07/21,9000\n2009/07/22,7000\n");
        file.close();
        ImportPreview* preview = w.openImportPreview(csv);
        QVERIFY(preview);
        // Ticked before applying, because the stored 07/21 is expected to go from 1000 to 9000.
        preview->findChild<QCheckBox*>("ckbImportOverwrite")->setChecked(true);
        QTest::mouseClick(preview->findChild<QPushButton*>("btnImportApply"), Qt::LeftButton);
        const QStringList imported{"20090720|8000", "20090721|9000", "20090722|7000"};
        QCOMPARE(w.records(), imported);
        // The data page has its own pair of buttons on the same history, so steps made on one page
        // can be undone or redone from the other.
        auto* undo = w.find<QPushButton>("btnManageUndo");
        QVERIFY(undo->isVisible() && undo->isEnabled());
        QCOMPARE(undo->toolTip(), QStringLiteral("元に戻す: 取り込み (新規 1 日、変更 1 日)"));

        w.prompter.answer = false;
        QTest::mouseClick(undo, Qt::LeftButton);
        QCOMPARE(w.prompter.questions.size(), 1);
        QCOMPARE(w.records(), imported);
        w.prompter.answer = true;
        QTest::mouseClick(undo, Qt::LeftButton);
        QCOMPARE(w.file(), fileBefore);
        QCOMPARE(w.prompter.errors, QStringList());
        w.showPage("tabWalkRecord");
        QCOMPARE(w.form->store()->history().rowCount(), 2);
        // The registrations before it are undone in turn.
        w.showPage("tabInput");
        w.undo();
        QCOMPARE(w.records(), QStringList{"20090720|8000"});
        w.showPage("tabDataManage");
        // Two steps were undone, so two redos are needed: the first registers 07/21 with 1000
        // steps again, the second repeats the import, which makes it 9000 and adds 07/22.
        QTest::mouseClick(w.find<QPushButton>("btnManageRedo"), Qt::LeftButton);
        QTest::mouseClick(w.find<QPushButton>("btnManageRedo"), Qt::LeftButton);
        QCOMPARE(w.records(), imported);
    }
};

// The macro supplies a main() that creates the QApplication and runs the private slots. The moc
// output is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestUndoWindow)
#include "test_undowindow.moc"
