/*
 * Exercises backing up, restoring and deleting copies, first through the window's data page and
 * then through the command line on the same kind of database. Tests arrange a file by SQL, start
 * the window or run a command, and compare the file's bytes, its records and the list of copies
 * afterwards. Two rules run through them: an operation that is refused or cancelled changes
 * nothing, and a restore first keeps a copy of the file it replaces. Window does not start by
 * itself, so a test can prepare or damage the database first and must call start() before using
 * the form.
 */
#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextStream>
#include <atomic>
#include <thread>

#include "app/commandline.h"
#include "store/backups.h"
#include "store/database.h"
#include "store/recordstore.h"
#include "support/platformfaults.h"
#include "support/testwindow.h"

namespace {
// A fixed moment in the evening gives the copies predictable dates. Only the test of the start's
// own copy picks another hour.
const QDateTime kEvening(QDate(2009, 10, 20), QTime(20, 0, 0));

struct Window : TestWindow {
    explicit Window(const QDateTime& now = kEvening) : TestWindow(now) {}
    // Fetching the list also turns the window to the data page, so a test that registers a day
    // afterwards goes back to tabInput first.
    QTableWidget* list() {
        showPage("tabDataManage");
        return find<QTableWidget>("dbgBackups");
    }
    QString status() { return find<QLabel>("lblBackupStatus")->text(); }
    void click(const char* button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
    // Counts the usage log by SQL, so it works before the window is started too. Each start adds
    // one row, which lets a test tell the state before a start from the one after it.
    qint64 usageRows() const {
        return sqlOn(db(), R"(SELECT count(*) FROM "qvzelta:gcount")").value(0).toLongLong();
    }
};

// What the eleven pages show: every box's text, every button's and check box's state, every
// spinner's value, and the rows of the history, keyed by control name.
QMap<QString, QString> shownTexts(Window& w) {
    QMap<QString, QString> shown;
    // The data page is left out of the comparison: its copies and status depend on what was done
    // in this window, not on the restored file.
    QWidget* own = w.find<QWidget>("tabDataManage");
    for (QWidget* c : w.form->findChildren<QWidget*>()) {
        const QString name = c->objectName();
        // Names beginning with "qt_" belong to Qt's inner widgets, such as the line edit inside a
        // spin box, whose value is taken from the spin box itself. The tab bar's scroll buttons
        // are skipped through their parent.
        if (name.isEmpty() || name.startsWith("qt_") || own->isAncestorOf(c) ||
            qobject_cast<QTabBar*>(c->parentWidget()))
            continue;
        if (auto* box = qobject_cast<QLineEdit*>(c)) shown[name] = box->text();
        if (auto* b = qobject_cast<QAbstractButton*>(c))
            shown[name] = QStringLiteral("%1 %2").arg(b->isEnabled()).arg(b->isChecked());
        if (auto* s = qobject_cast<QSpinBox*>(c)) shown[name] = QString::number(s->value());
    }
    w.showPage("tabWalkRecord");
    // The rows are taken from the store's query result. Row and column are part of the key, as in
    // "history 0 2", so a missing or surplus row makes the two maps differ too.
    QueryResult& history = w.form->store()->history();
    for (int row = 0; row < history.rowCount(); ++row)
        for (int column = 0; column < history.columnCount(); ++column)
            shown[QStringLiteral("history %1 %2").arg(row).arg(column)] = history.text(row, column);
    return shown;
}

// A database of 120 days and another walker's name, in a folder of its own.
QString anotherDatabase(const TestFolder& folder) {
    // The inserted days run from 2009-01-01: 31+28+31+30 is 120, so the last one is April 30, the
    // date the restore question must name. The returned path is good only while the caller keeps
    // the folder.
    sqlOn(folder.databasePath(), insertDays(0, 120));
    sqlOn(folder.databasePath(), R"(UPDATE "qvzelta:gbasic" SET bsc_name='復元 太郎')");
    return folder.databasePath();
}
}  // namespace

class TestDataManagement : public QObject {
    Q_OBJECT
  private slots:
    void theStartTakesTheDaysCopyBeforeItWrites() {
        Window w(QDateTime(QDate(2009, 10, 20), QTime(8, 0)));
        // Read before the start. The copy must hold this number of rows and the live file one
        // more, which proves that the copy was taken before the start logged itself.
        const qint64 before = w.usageRows();
        w.start();
        QCOMPARE(w.prompter.errors, QStringList());
        QTableWidget* list = w.list();
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(list->item(0, 0)->text(), QStringLiteral("2009/10/20 08:00:00"));
        QCOMPARE(list->item(0, 1)->text(), QStringLiteral("自動"));
        QCOMPARE(list->item(0, 6)->text(), QStringLiteral("確認済み"));
        QVERIFY2(w.status().contains("起動時のバックアップを作りました"), qPrintable(w.status()));
        const QString copy = list->item(0, 0)->data(Qt::UserRole).toString();
        QCOMPARE(backups::summaryOf(copy).usageRows, before);  // as the last run left the file
        QCOMPARE(w.usageRows(), before + 1);

        // The clock now says 09:00 on the same date, so no copy is due. The 24 hours added further
        // down reach October 21, and the next start makes one.
        w.clock.advanceSeconds(3600);
        w.start();  // the same day: no second copy
        QCOMPARE(w.list()->rowCount(), 1);
        w.clock.advanceSeconds(24 * 3600);
        w.start();
        QCOMPARE(w.list()->rowCount(), 2);
    }

    void aCopyThatFailsIsSaidOnThePageNotInABox() {
        Window w;
        // A plain file under the folder's name makes creating the folder fail on any platform,
        // without touching permissions.
        QFile blocker(QDir(w.folder.path()).filePath("backups"));  // a file where the folder goes
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        w.start();
        QCOMPARE(w.prompter.errors, QStringList());
        w.registerDay(QDate(2009, 10, 20), "8000");
        // A failed copy must not stop the user's work: the day is still registered, and the
        // failure shows only as red text on the page.
        QCOMPARE(w.records(), QStringList{"20091020|8000"});
        QCOMPARE(w.list()->rowCount(), 0);
        QVERIFY2(w.status().contains("失敗"), qPrintable(w.status()));
        QCOMPARE(w.find<QLabel>("lblBackupStatus")->palette().color(QPalette::WindowText),
                 QColor(Qt::red));
    }

    void backupNowThenDeleteIt() {
        Window w;
        w.start();
        w.click("btnBackupNow");
        QTableWidget* list = w.list();
        // The start made one copy and the button the other; the one just made by hand stands in
        // row 0.
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(list->item(0, 1)->text(), QStringLiteral("手動"));
        w.click("btnDeleteBackup");  // nothing selected: said, nothing removed
        QCOMPARE(w.prompter.messages.size(), 1);
        list->selectRow(0);
        w.click("btnDeleteBackup");
        // Deleting asks first. The row that remains is the start's own copy, so the selected one
        // was removed and not its neighbour.
        QCOMPARE(w.prompter.questions.size(), 1);
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(list->item(0, 1)->text(), QStringLiteral("自動"));
    }

    void restoreGivesTheWindowOfAFreshStartOnThatFile() {
        TestFolder other;
        const QString chosen = anotherDatabase(other);
        Window w;
        w.start();
        // These two days exist only in the file about to be replaced. They must vanish from the
        // window and turn up in the copy kept before the restore.
        w.registerDay(QDate(2009, 10, 19), "7000");
        w.registerDay(QDate(2009, 10, 20), "9000");
        w.restorePath = chosen;
        w.list();
        // The checks follow at once, so they count on the restore having ended when the click
        // returns.
        w.click("btnRestore");
        QCOMPARE(w.prompter.errors, QStringList());
        QCOMPARE(w.prompter.questions.size(), 1);
        QVERIFY2(w.prompter.questions[0].contains("記録: 120 件") &&
                     w.prompter.questions[0].contains("最終記録日: 2009/04/30"),
                 qPrintable(w.prompter.questions[0]));

        // The yardstick is a second window started normally on a copy of the chosen file.
        // QFile::copy does not overwrite, so the folder's own database is removed first.
        Window fresh;
        QFile::remove(fresh.db());
        QVERIFY(QFile::copy(chosen, fresh.db()));
        fresh.start();
        QCOMPARE(shownTexts(w), shownTexts(fresh));
        QCOMPARE(w.find<QLineEdit>("dbeName")->text(), QStringLiteral("復元 太郎"));

        // The earlier data is kept, and the window now works on the restored file.
        bool kept = false;
        // The kind is compared first, so the summary is only read for a copy made before a
        // restore. Two records identify it as the data registered above.
        for (const backups::Entry& e : backups::list(w.db()))
            kept = kept || (e.kind == backups::Kind::BeforeRestore && e.summary->records == 2);
        QVERIFY(kept);
        w.showPage("tabInput");
        w.registerDay(QDate(2009, 10, 20), "8500");
        // The 120 restored days plus the new one. The earlier record for the same date is gone
        // with the old file, so this is an addition and not a replacement.
        QCOMPARE(w.records().size(), 121);
        QCOMPARE(w.records().last(), QStringLiteral("20091020|8500"));
    }

    void restoreRefusedOrCancelledLeavesEverythingAsItWas_data() {
        QTest::addColumn<QString>("situation");
        QTest::newRow("damaged") << "damaged";
        QTest::newRow("another program's database") << "foreign";
        QTest::newRow("cancelled") << "cancelled";
    }
    void restoreRefusedOrCancelledLeavesEverythingAsItWas() {
        QFETCH(QString, situation);
        TestFolder other;
        const QString chosen = anotherDatabase(other);
        // Only an index is damaged. The check made before a restore has to look further than the
        // file's header to find that.
        if (situation == "damaged") damageRootPage(chosen, "qvrecord_best");
        if (situation == "foreign") {
            // Removing the file first lets the SQL create a new database: well-formed for SQLite,
            // but with none of the program's tables.
            QFile::remove(chosen);
            sqlOn(chosen, "CREATE TABLE notes(x)");
        }
        Window w;
        w.start();
        w.registerDay(QDate(2009, 10, 20), "9000");
        w.restorePath = chosen;
        // The prompter says no only in the cancelled case. In the other two it would agree, so the
        // refusal has to come from the program.
        w.prompter.answer = situation != "cancelled";
        const QByteArray before = fileBytes(w.db());
        // Counted along with the bytes, because a restore that goes no further must not leave a
        // copy of the current file behind either.
        const int copies = w.list()->rowCount();
        w.click("btnRestore");
        QCOMPARE(fileBytes(w.db()), before);
        QCOMPARE(w.list()->rowCount(), copies);
        if (situation == "cancelled") {
            QCOMPARE(w.prompter.questions.size(), 1);
            QCOMPARE(w.prompter.errors, QStringList());
        } else {
            QCOMPARE(w.prompter.questions, QStringList());  // refused before asking
            QCOMPARE(w.prompter.errors.size(), 1);
            QVERIFY2(w.prompter.errors[0].contains("復元できません"),
                     qPrintable(w.prompter.errors[0]));
        }
        QCOMPARE(w.records(), QStringList{"20091020|9000"});
    }

    void restoreAfterAStartThatRefusedTheFile() {
        // The file is damaged; the user puts back yesterday's copy from the page.
        TestFolder other;
        const QString chosen = anotherDatabase(other);
        Window w;
        sqlOn(w.db(), insertDays(0, 600));
        damageRootPage(w.db(), "qvrecord_worst");
        w.start();
        QCOMPARE(w.prompter.errors.size(), 1);
        // A refused start leaves the form without a store, yet the data page has to work, as it is
        // the way back for the user.
        QVERIFY(w.form->store() == nullptr);
        w.restorePath = chosen;
        w.list();
        w.click("btnRestore");
        // The list of errors is not cleared after the start, so the same count of one means that
        // the restore added none.
        QCOMPARE(w.prompter.errors.size(), 1);  // nothing more went wrong
        QVERIFY(w.form->store() != nullptr);
        QCOMPARE(w.find<QLineEdit>("dbeName")->text(), QStringLiteral("復元 太郎"));
        w.showPage("tabInput");
        w.registerDay(QDate(2009, 10, 20), "8000");
        QCOMPARE(w.records().size(), 121);
        // The damaged file is kept as it was, not marked as checked.
        bool kept = false;
        // The file being replaced is known to be damaged, so its copy is kept but must not carry
        // the mark of a checked one.
        for (const backups::Entry& e : backups::list(w.db()))
            kept = kept || (e.kind == backups::Kind::BeforeRestore && !e.verified);
        QVERIFY(kept);
    }

    void aCopyTakenWhileRegisteringIsConsistent() {
        Window w;
        w.start();
        const QString db = w.db();
        QStringList copies;
        std::atomic<int> taken{0};
        std::atomic<bool> registering{true};
        // The string list belongs to this thread until the join; only the two atomics are shared
        // while both run. No check may stand between here and the join, since a failing one
        // returns, and destroying a thread that was not joined ends the program.
        std::thread copier([&] {
            while (registering) {
                copies << backups::make(db, kEvening, backups::Kind::Manual);
                ++taken;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));  // lets a write in
            }
        });
        // Days are registered until several copies were taken meanwhile.
        QStringList registered;
        const int takenBefore = taken;
        // Goes on until at least five copies and ten days exist. If copying is too slow, it gives
        // up after the 122 days from June 1 to September 30.
        for (QDate day(2009, 6, 1);
             (taken - takenBefore < 5 || registered.size() < 10) && day < QDate(2009, 10, 1);
             day = day.addDays(1)) {
            // The steps follow from the date: June 1 is day 152 of 2009 and gets 5152. A copy with
            // a wrong or half-written day would therefore not match the expected list.
            w.registerDay(day, QString::number(5000 + day.dayOfYear()));
            // A moment between registrations, as a person leaves, lets the copy read: SQLite
            // lets a reader wait while writes follow each other without a pause.
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            registered << QStringLiteral("%1|%2")
                              .arg(day.toString("yyyyMMdd"))
                              .arg(5000 + day.dayOfYear());
        }
        // The flag must fall before the join, or the copier would loop for ever and the join never
        // return.
        registering = false;
        copier.join();
        QCOMPARE(w.prompter.errors, QStringList());
        QSet<qsizetype> moments;
        for (const QString& copy : copies) {
            // Each copy holds the days registered up to one moment, whole, and nothing else.
            const QStringList held = sqlOn(
                copy,
                R"(SELECT rcd_dateInt||'|'||rcd_footstep FROM "qvzelta:qvrecord" ORDER BY rcd_date)");
            // A copy with three days must hold exactly the first three registered. A gap, or a
            // later day without an earlier one, fails here.
            QCOMPARE(held, registered.mid(0, held.size()));
            moments << held.size();
            QCOMPARE(sqlOn(copy, "PRAGMA quick_check"), QStringList{"ok"});
        }
        // Copies taken before the first day or after the last prove nothing about concurrent
        // writing. At least one must hold a number in between, such as 4 of 10, or the test did
        // not meet its case.
        moments.remove(0);
        moments.remove(registered.size());
        QVERIFY2(!moments.isEmpty(), "no copy was taken while registering");
    }

    // The words in capitals stand for paths, which do not exist yet when the rows are made; the
    // test puts them in. Status 0 means done, 1 refused, and 2 a command line that could not be
    // read.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("told");
        QTest::newRow("backup") << QStringList{"--backup"} << "" << 0 << "バックアップを作りました";
        QTest::newRow("list") << QStringList{"--list-backups"} << "one copy" << 0 << "確認済み";
        QTest::newRow("list of none")
            << QStringList{"--list-backups"} << "" << 0 << "バックアップはありません";
        QTest::newRow("restore") << QStringList{"--restore", "CHOSEN"} << "" << 0
                                 << "内容に戻しました";
        QTest::newRow("restore where the database is missing")
            << QStringList{"--restore", "CHOSEN"} << "missing" << 0 << "内容に戻しました";
        QTest::newRow("restore of a text file")
            << QStringList{"--restore", "TEXT"} << "" << 1 << "復元できません";
        QTest::newRow("restore while the program runs")
            << QStringList{"--restore", "CHOSEN"} << "running" << 1 << "起動中";
        // The link gives the same database a second name in another folder. The hold of the
        // running program must be noticed by the file itself, not by comparing paths.
        QTest::newRow("import through a link while the program runs")
            << QStringList{"--import", "CSV", "--database", "LINK"} << "running" << 1 << "起動中";
        QTest::newRow("restore through a link while the program runs")
            << QStringList{"--restore", "CHOSEN", "--database", "LINK"} << "running" << 1
            << "起動中";
        QTest::newRow("a folder named as the database")
            << QStringList{"--backup", "--database", "FOLDER"} << "" << 1 << "フォルダーです";
        QTest::newRow("two at once")
            << QStringList{"--backup", "--list-backups"} << "" << 2 << "どれか1つ";
        QTest::newRow("restore without a file")
            << QStringList{"--restore"} << "" << 2 << "詳しくは zeltamora --help";
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, situation);
        QFETCH(int, status);
        QFETCH(QString, told);
        TestFolder folder;
        TestFolder other;
        const QString chosen = anotherDatabase(other);
        const QString text = QDir(other.path()).filePath("notes.txt");
        QFile notes(text);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("歩数\n8000\n");
        notes.close();
        const QString csv = QDir(other.path()).filePath("days.csv");
        QFile days(csv);
        QVERIFY(days.open(QIODevice::WriteOnly));
        days.write("date,steps,weight,body fat\n2009/01/01,8000,65,20\n");
        days.close();
        const QString link = QDir(other.path()).filePath("link.nx1");
        // Windows' QFile::link makes a shortcut, a file of its own: its second name is a hard link.
#ifdef _WIN32
        QVERIFY(platformfaults::makeHardLink(folder.databasePath(), link));
#else
        QVERIFY(QFile::link(folder.databasePath(), link));
#endif
        // Each placeholder becomes a real path inside the folders made for this row.
        arguments.replaceInStrings("CHOSEN", chosen)
            .replaceInStrings("TEXT", text)
            .replaceInStrings("CSV", csv)
            .replaceInStrings("LINK", link)
            .replaceInStrings("FOLDER", other.path());
        // The first argument is the program's own name, as in main.
        arguments.prepend("zeltamora");
        FakeClock clock(kEvening);
        if (situation == "one copy")
            backups::make(folder.databasePath(), kEvening, backups::Kind::Automatic);
        if (situation == "missing") QFile::remove(folder.databasePath());
        // Declared outside the condition, so that a lock once taken is held until the test ends. A
        // lock released at the end of the if would let the command succeed.
        DatabaseLock running;
        if (situation == "running") running = holdDatabase(folder.databasePath());
        const QByteArray before = fileBytes(folder.databasePath());
        QString printed, said;
        QTextStream out(&printed), err(&said);
        const int got = commandline::run(arguments, folder.path(), clock, out, err);
        QVERIFY2(got == status, qPrintable(printed + said));
        // Success is told on the output stream and failure on the error stream; the expected words
        // must be in the right one.
        QVERIFY2((status == 0 ? printed : said).contains(told), qPrintable(printed + said));
        // One line; a command line that cannot be read adds where to read more.
        QCOMPARE((status == 0 ? printed : said).count(u'\n'), status == 2 ? 2 : 1);
        // A refused command leaves the database byte for byte as it was. No backups folder may
        // appear beside the link either, as copies belong next to the real file.
        if (status != 0) {
            QCOMPARE(fileBytes(folder.databasePath()), before);
            QVERIFY(!QDir(QDir(other.path()).filePath("backups")).exists());  // none by the link
        }
        // Also holds for the row whose database was removed beforehand: the restore then has to
        // create the file.
        if (status == 0 && arguments.contains(chosen))
            QCOMPARE(backups::summaryOf(folder.databasePath()).records, 120);
    }

    // A file that carries what the program never makes (code that would run in ordinary use, a
    // route that would make every page slow) is refused, to restore and to open, naming it;
    // the records stay as they are.
    void aFileCarryingWhatWeNeverMakeIsRefused_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("found");
        // With this trigger, registering one day would delete all the other records.
        QTest::newRow("a trigger on the records")
            << QStringList{R"(CREATE TRIGGER wipe AFTER INSERT ON "qvzelta:qvrecord" BEGIN )"
                           R"(DELETE FROM "qvzelta:qvrecord" WHERE rowid<>new.rowid; END)"}
            << "トリガー \"wipe\"";
        // The program adds a row to this log at each start, so merely opening the window would
        // raise the stored steps by 1000.
        QTest::newRow("a trigger on the usage log")
            << QStringList{R"(CREATE TRIGGER addsteps AFTER INSERT ON "qvzelta:gcount" BEGIN )"
                           R"(UPDATE "qvzelta:qvrecord" SET rcd_footstep=rcd_footstep+1000; END)"}
            << "トリガー \"addsteps\"";
        // Reading would go on as usual, since the view returns the same rows under the table's
        // name. Only a check of the object's type can tell them apart.
        QTest::newRow("a view in place of the profile")
            << QStringList{R"(ALTER TABLE "qvzelta:gbasic" RENAME TO kept)",
                           R"(CREATE VIEW "qvzelta:gbasic" AS SELECT * FROM kept)"}
            << "\"qvzelta:gbasic\"";
        QTest::newRow("a table of its own")
            << QStringList{"CREATE TABLE extra (a)"} << "テーブル \"extra\"";
        // An index on an expression makes SQLite evaluate that expression when a record is
        // written, so it too is code carried by the file.
        QTest::newRow("an index of its own")
            << QStringList{R"(CREATE INDEX odd ON "qvzelta:qvrecord" (abs(rcd_footstep)))"}
            << "索引 \"odd\"";
        QTest::newRow("a generated field")
            << QStringList{R"(ALTER TABLE "qvzelta:qvrecord" ADD COLUMN made INTEGER AS (rcd_footstep*2))"}
            << "項目 \"made\"";
        // The recursive query counts from 1 to 10001, so the added points alone exceed the limit
        // of 10000 by one, whatever the route already holds.
        QTest::newRow("a route of 10,001 points")
            << QStringList{R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<10001) )"
                           R"(INSERT INTO "qvzelta" (stn_number, stn_name, distance) SELECT 1000+i, 'x', )"
                           R"(i FROM n)"}
            << "経路の地点が 10000 件を超えている";
    }
    void aFileCarryingWhatWeNeverMakeIsRefused() {
        QFETCH(QStringList, statements);
        QFETCH(QString, found);
        TestFolder folder;
        TestFolder other;
        const QString chosen = anotherDatabase(other);
        // The order of the statements matters: the view can take the profile's name only after the
        // table was renamed.
        for (const QString& statement : statements) sqlOn(chosen, statement);
        const QByteArray before = fileBytes(folder.databasePath());
        FakeClock clock(kEvening);
        // The same file is first offered for restoring and then opened directly as the database.
        // Both ways must end with status 1 and name the object found, so that neither becomes a
        // way around the other's check.
        for (const QStringList& arguments :
             {QStringList{"zeltamora", "--restore", chosen},
              QStringList{"zeltamora", "--status", "--database", chosen}}) {
            QString printed, said;
            QTextStream out(&printed), err(&said);
            const int got = commandline::run(arguments, folder.path(), clock, out, err);
            QVERIFY2(got == 1 && said.contains(found), qPrintable(printed + said));
        }
        // Compared after both commands: the program's own database must be untouched by the
        // refused restore and by the command that named another file.
        QCOMPARE(fileBytes(folder.databasePath()), before);
    }
};

QTEST_MAIN(TestDataManagement)
#include "test_datamanagement.moc"
