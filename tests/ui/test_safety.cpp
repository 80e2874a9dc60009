// Ordinary accidents on the real window: files left beside the database, files restored by
// hand, a second start, exports onto the program's own files, special files, values no entry
// could make, a full disk, and what the window does after a start that failed.
#include <sys/stat.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <csignal>

#include "store/recordstore.h"
#include "support/platformfaults.h"
#include "support/sqlitefaults.h"
#include "support/testwindow.h"
#include "ui/window/tform1.h"
#include "views/reportwindow.h"

namespace {
// Every file in a folder with its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder) {
    // Hidden and system entries are listed as well, so a dot file or special file left behind also
    // changes the map. Comparing two maps therefore catches added, removed and altered files, but
    // not what happens inside subfolders.
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        files[name] = fileBytes(QDir(folder).filePath(name));
    return files;
}

// Building the fixture only prepares the folder and a clock fixed at 21:00 on 2009-01-01. The
// window opens in start(), so a test can alter or damage the files in between.
struct Window : TestWindow {
    Window() : TestWindow(QDateTime(QDate(2009, 1, 1), QTime(21, 0, 0))) {}
    // Supplies 65 and 20 for the two fields between steps and memo, so a test names only the
    // values it is about.
    void registerDay(const QString& steps, const QString& memo = QStringLiteral("m")) {
        TestWindow::registerDay(steps, QStringLiteral("65"), QStringLiteral("20"), memo);
    }
    // value(0) gives empty text when no error was raised, so a check on the message fails with a
    // readable result instead of indexing past the end of the list.
    QString firstError() const { return prompter.errors.value(0); }
};

// WriteOnly replaces whatever the file held. A failed QVERIFY returns from this helper only: the
// test is marked as failed, but its caller runs on.
void fileWrite(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Puts the definition beside the database, where the report button looks for it, so it has to be
// written before that button is clicked.
void useReportDefinition(const Window& w, const QByteArray& text) {
    QFile f(QDir(w.folder.path()).filePath("WalkRecord.rav"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}
}  // namespace

// The usual pattern is to arrange the folder, open the window, act, and then compare both the
// messages and the bytes or rows left behind. The prompter's error list only grows during a test,
// so an unchanged size after a further action shows that the action raised nothing new.
class TestSafety : public QObject {
    Q_OBJECT
  private slots:
    // "situation" picks the branch that prepares the files, and "told" is a fragment the single
    // error must contain. A situation that no branch names falls through to the plain-text case.
    void refusedFileIsLeftByteIdentical_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("told");
        QTest::newRow("backup restored over a later log") << "backup"
                                                          << "qvzelta.nx1-wal";
        QTest::newRow("log of another database") << "foreign log"
                                                 << "qvzelta.nx1-wal";
        QTest::newRow("backup restored beside a journal") << "journal"
                                                          << "qvzelta.nx1-journal";
        QTest::newRow("route without points") << "no route"
                                              << "地点がありません";
        // An index the start never reads: only the check of every page, which runs beside the
        // start, finds it, and the start still writes nothing.
        QTest::newRow("damaged index") << "index"
                                       << "壊れています";
        QTest::newRow("not a database") << "text"
                                        << "データベースファイルではありません";
    }
    void refusedFileIsLeftByteIdentical() {
        QFETCH(QString, situation);
        QFETCH(QString, told);
        Window w;
        if (situation == "backup") {
            // The user keeps a copy, works on, and after a crash puts the copy back.
            const QByteArray backup = fileBytes(w.db());
            // The copy is taken before these 305 days exist. The first 300 go in normally and the
            // last five stay in the -wal file, so the log is newer than the copy put back below.
            sqlitefaults::runInWriteAheadLog(w.db(), {insertDays(0, 300)});
            sqlitefaults::leaveInWriteAheadLog(w.db(), {insertDays(300, 5)});
            QFile f(w.db());
            // Overwriting in place leaves the -wal file where it is. The QFile is local to this
            // branch, so the bytes are flushed and the file closed before the snapshot is taken.
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(backup);
        } else if (situation == "journal") {
            // Killed while deleting days; the user then puts back a copy made before those days.
            const QByteArray backup = fileBytes(w.db());
            sqlOn(w.db(), insertDays(0, 300));
            // A rollback journal holds the earlier content of the pages a transaction changes.
            // Deleting by remainder spreads the change across the table, which makes the journal
            // large enough for the size check below.
            const QByteArray journal = sqlitefaults::journalOfUnfinishedTransaction(
                w.db(), {R"(DELETE FROM "qvzelta:qvrecord" WHERE rcd_dateInt % 3 = 0)"});
            QVERIFY(journal.size() > 4096);
            // The journal belongs to the database with 300 days, the copy to the time before them.
            // Playing the journal back into the copy would mix pages of two different states, so
            // the pair has to be refused.
            for (const auto& [path, bytes] :
                 {std::pair{w.db(), backup}, std::pair{w.db() + "-journal", journal}}) {
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(bytes);
            }
        } else if (situation == "foreign log") {
            // Only the log of the other database is copied. It is a well-formed -wal file, but its
            // pages describe a table called notes that this database does not have.
            QTemporaryDir other;
            const QString path = other.filePath("other.db");
            sqlitefaults::leaveInWriteAheadLog(
                path, {"CREATE TABLE notes(x)", "INSERT INTO notes VALUES ('x')"});
            QVERIFY(QFile::copy(path + "-wal", w.db() + "-wal"));
        } else if (situation == "index") {
            sqlOn(w.db(), insertDays(0, 600));
            damageRootPage(w.db(), "qvrecord_worst");
        } else if (situation == "no route") {
            // The file remains a valid SQLite database; only the route's rows are gone. Refusal
            // therefore has to come from looking at the content, not from failing to open the
            // file.
            sqlOn(w.db(), R"(DELETE FROM "qvzelta")");
        } else {
            QFile f(w.db());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("歩数,体重\n8000,65\n");
        }
        // Taken after the damage is arranged and before the window starts, so a difference can
        // only come from the start itself. It covers the side files too: deleting a stray log
        // would fail the comparison.
        const auto before = snapshot(w.folder.path());
        // workInForeground keeps its default here, so the check of every page has finished when
        // start() returns and the error can be compared without waiting.
        w.start();
        // Checked while the window and its error are still there.
        QCOMPARE(w.prompter.errors.size(), 1);
        QVERIFY2(w.firstError().contains(told), qPrintable(w.firstError()));
        QVERIFY(snapshot(w.folder.path()) == before);
        QVERIFY(w.form->store() == nullptr);
    }

    // The window shows the records while the check of every page goes on beside it; the run's
    // first write waits for the verdict: a damaged file is said once, emptied from the window
    // and left byte for byte, and a whole one gets the run's usage-log row.
    void aStartShownBeforeItsCheckWritesOnlyAWholeFile_data() {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("damaged index") << true;
        QTest::newRow("whole file") << false;
    }
    void aStartShownBeforeItsCheckWritesOnlyAWholeFile() {
        QFETCH(bool, damaged);
        Window w;
        // Has to be set before start(). The page check then runs beside the window, and the
        // results below must be waited for with the QTRY macros, which keep the event loop
        // running.
        w.workInForeground = false;
        sqlOn(w.db(), insertDays(0, 600));
        if (damaged) damageRootPage(w.db(), "qvrecord_worst");
        const auto before = snapshot(w.folder.path());
        const QString runs = R"(SELECT count(*) FROM "qvzelta:gcount")";
        // The log is counted before the start, because the expected result is one row more than it
        // already held: 0 becomes 1, and 4 would become 5.
        const QStringList runsBefore = sqlOn(w.db(), runs);
        w.start();
        if (damaged) {
            QTRY_COMPARE_WITH_TIMEOUT(w.prompter.errors.size(), 1, kPatientMs);
            QVERIFY2(w.firstError().contains("壊れて"), qPrintable(w.firstError()));
            QVERIFY(w.form->store() == nullptr);
            // The records were already on screen when the verdict came, so the name field must
            // have been cleared again once the store was dropped.
            QCOMPARE(w.ui().dbeName->text(), QString());
            QVERIFY(snapshot(w.folder.path()) == before);
            w.ui().btnWalkRecord->click();  // said, not done
            QCOMPARE(w.prompter.errors.size(), 2);
            QVERIFY(snapshot(w.folder.path()) == before);
        } else {
            // The row is written only after the check has passed, at a moment the test cannot
            // know, so the count is polled for up to kPatientMs.
            QTRY_COMPARE_WITH_TIMEOUT(sqlOn(w.db(), runs),
                                      QStringList{QString::number(runsBefore.value(0).toInt() + 1)},
                                      kPatientMs);
            w.registerDay("8000");
            QCOMPARE(w.prompter.errors, QStringList());
        }
    }

    void logOfAnEarlierCrashIsRecoveredIntoTheOneFile() {
        Window w;
        // The three days exist in the -wal file when the window starts. Unlike the refused logs
        // above, this one belongs to the database beside it, so its rows must be taken over.
        sqlitefaults::leaveInWriteAheadLog(w.db(), {insertDays(0, 3)});
        QVERIFY(QFile::exists(w.db() + "-wal"));
        w.start();
        QCOMPARE(w.prompter.errors, QStringList());
        w.showPage("tabWalkRecord");
        QCOMPARE(w.form->store()->history().rowCount(), 3);
        QVERIFY(!QFile::exists(w.db() + "-wal"));
        // The file alone now holds the days and stays in rollback-journal mode.
        QTemporaryDir elsewhere;
        // Only the main file is copied, so the query cannot draw on a side file. If the days were
        // still in a log, the copy would count fewer than 3.
        QVERIFY(QFile::copy(w.db(), elsewhere.filePath("copy.nx1")));
        QCOMPARE(
            sqlOn(elsewhere.filePath("copy.nx1"), R"(SELECT count(*) FROM "qvzelta:qvrecord")"),
            QStringList({"3"}));
        // "delete" is SQLite's name for the rollback-journal mode that removes the journal after
        // each commit. Write-ahead mode is recorded in the file itself, so a copy would still
        // report "wal".
        QCOMPARE(sqlOn(elsewhere.filePath("copy.nx1"), "PRAGMA journal_mode"),
                 QStringList({"delete"}));
    }

    void secondCopyEndsWithoutWriting() {
        Window first;
        first.start();
        QCOMPARE(first.prompter.errors, QStringList());
        // Read after the first copy has started and logged its run, so a later difference would
        // come from the second copy.
        const QByteArray before = fileBytes(first.db());
        RecordingPrompter prompter;
        FakeClock clock(first.clock.now());
        {
            // The second form lives only in this block. It has its own prompter, which keeps its
            // message apart from the errors of the first copy.
            TForm1 second({first.folder.path(), &clock, &prompter});
            QVERIFY(second.endsAtOnce());
            QCOMPARE(prompter.errors.size(), 1);
            QVERIFY2(prompter.errors[0].contains("Zeltamora はすでに起動しています"),
                     qPrintable(prompter.errors[0]));
        }
        QCOMPARE(fileBytes(first.db()), before);
        // The first copy works on; once it has ended, the next start is an ordinary one.
        first.registerDay("8000");
        QCOMPARE(first.prompter.errors, QStringList());
        // Destroying the form ends the first copy and gives up its lock. Calling start() while it
        // still lived would meet that lock.
        first.form.reset();
        first.start();
        QVERIFY(!first.form->endsAtOnce());
        QCOMPARE(first.prompter.errors, QStringList());
    }

    // The lock is the system's, held by a live process: nothing a crash or another hand leaves
    // at the lock's name blocks a start.
    void aLeftLockNeverBlocks_data() {
        QTest::addColumn<QString>("left");
        QTest::newRow("an empty file") << "empty";
        QTest::newRow("garbage") << "garbage";
        QTest::newRow("a dead copy's process number") << "pid";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a link elsewhere") << "link";
        QTest::newRow("a file no one may read") << "unreadable";
    }
    void aLeftLockNeverBlocks() {
        QFETCH(QString, left);
        Window w;
        const QString lock = w.db() + ".lock";
        QTemporaryDir elsewhere;
        if (left == "empty") fileWrite(lock, "");
        // The length is given because the second byte is zero: a plain C string would stop after
        // the first byte. One byte of 0xff, one zero, seven letters and a line feed make 10.
        if (left == "garbage") fileWrite(lock, QByteArray("\xff\x00garbage\n", 10));
        if (left == "pid") fileWrite(lock, "999999\nzeltamora\nlocalhost\n");
        if (left == "folder") QVERIFY(QDir().mkdir(lock));
        if (left == "link") {
            SKIP_ON_WINDOWS("QFile::link makes a shortcut, a file of its own");
            // The link's target does not exist. Opening the lock for writing through the link
            // would create it, and the check after the registration looks for exactly that file.
            QVERIFY(QFile::link(elsewhere.filePath("target"), lock));
        }
        if (left == "unreadable") {
            fileWrite(lock, "1\n");
            // An empty permission set takes access from everyone, the owner included, so it has to
            // come after the file has been written.
            QFile::setPermissions(lock, {});
        }
        w.start();
        QVERIFY(!w.form->endsAtOnce());
        QCOMPARE(w.prompter.errors, QStringList());
        w.registerDay("8000");
        QCOMPARE(w.prompter.errors, QStringList());
        QVERIFY(!QFile::exists(elsewhere.filePath("target")));  // a link is never followed
        // Held now: a second start, by any spelling of the path, ends at once.
        RecordingPrompter prompter;
        QTemporaryDir links;
#ifdef _WIN32
        // A hard link is used here because QFile::link would make a shortcut on Windows, which is
        // a separate file and not another name for the database.
        QVERIFY(platformfaults::makeHardLink(w.db(), links.filePath("link.nx1")));
#else
        QVERIFY(QFile::link(w.db(), links.filePath("link.nx1")));
#endif
        // Folder and clock stay the same and only the spelling of the database path changes. The
        // second spelling is recognised only if the lock depends on the file itself, not on the
        // text of its path. Each refused start adds one message, hence two in the end.
        for (const QString& spelling : {w.db(), links.filePath("link.nx1")}) {
            TForm1 second(FormServices{.databaseFolder = w.folder.path(),
                                       .clock = &w.clock,
                                       .prompter = &prompter,
                                       .databaseFile = spelling});
            QVERIFY(second.endsAtOnce());
        }
        QCOMPARE(prompter.errors.size(), 2);
    }

    // Each row names one way to reach a file the program depends on. Comparing path text would
    // catch only the plainest of them; the others need links resolved or the identity of the file
    // compared.
    void exportNeverOverwritesTheProgramsFiles_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("the database") << "db";
        QTest::newRow("the database, spelt another way") << "spelling";
        QTest::newRow("a link to the database") << "symlink";
        QTest::newRow("a hard link to the database") << "hardlink";
        QTest::newRow("the journal, not there yet") << "journal";
        QTest::newRow("the journal through two links") << "journal via two links";
        QTest::newRow("the report definition") << "definition";
        QTest::newRow("the program") << "program";
    }
    void exportNeverOverwritesTheProgramsFiles() {
        QFETCH(QString, target);
        Window w;
        w.start();
        w.registerDay("8000");
        QTemporaryDir out;
        const QString db = w.db();
        QString path;
        if (target == "db") path = db;
        // For a folder /tmp/ab this gives /tmp/ab/./../ab/qvzelta.nx1, which leaves the folder and
        // comes back to the same database under different text.
        if (target == "spelling")
            path = w.folder.path() + "/./../" + QDir(w.folder.path()).dirName() + "/qvzelta.nx1";
        // QFile::link makes a shortcut (a file of its own) on Windows, not a second name.
        if (target == "symlink" || target == "journal via two links")
            SKIP_ON_WINDOWS("a shortcut is a file of its own; hard links are the second names");
        // The assignment inside the call sets path to the link while creating it, so the export
        // below is aimed at walk.txt and not at the database's own name.
        if (target == "symlink") QFile::link(db, path = out.filePath("walk.txt"));
        if (target == "hardlink")
            QVERIFY(platformfaults::makeHardLink(db, path = out.filePath("walk.txt")));
        // No journal exists at this moment, so there is no file whose identity could be compared;
        // the name alone has to be enough for a refusal.
        if (target == "journal") path = db + "-journal";
        // walk.txt points to inner, and inner points to the missing journal. Following one link
        // only would stop at inner, which looks like an ordinary target.
        if (target == "journal via two links") {
            QFile::link(db + "-journal", out.filePath("inner"));
            QFile::link(out.filePath("inner"), path = out.filePath("walk.txt"));
        }
        if (target == "definition") path = QDir(w.folder.path()).filePath("WalkRecord.rav");
        if (target == "program") path = QCoreApplication::applicationFilePath();
        // The running test binary is the program here, so its bytes are read before the click and
        // compared afterwards for every target.
        const QByteArray program = fileBytes(QCoreApplication::applicationFilePath());
        const QByteArray before = fileBytes(db);
        w.exportPath = path;
        QTest::mouseClick(w.form->findChild<QPushButton*>("Button11"), Qt::LeftButton);
        QCOMPARE(w.prompter.errors.size(), 1);
        QVERIFY2(w.firstError().contains("このプログラムが使っているファイル"),
                 qPrintable(w.firstError()));
        QCOMPARE(fileBytes(db), before);
        // Neither file existed before the export, so finding one now would mean the refusal came
        // only after the target had been created.
        QVERIFY(!QFile::exists(db + "-journal") &&
                !QFile::exists(QDir(w.folder.path()).filePath("WalkRecord.rav")));
        QCOMPARE(fileBytes(QCoreApplication::applicationFilePath()), program);
        // Registering another day shows that the refused export left the database connection
        // usable; the error count has to stay at one.
        w.registerDay("9000");
        QCOMPARE(w.prompter.errors.size(), 1);
    }

    void exportToAPipeIsRefusedAtOnce() {
        Window w;
        w.start();
        QTemporaryDir out;
        SKIP_ON_WINDOWS("no named pipes in folders; device names have their own test");
        const QString fifo = out.filePath("pipe.txt");
        // Opening a pipe for writing waits until something reads from it, and nothing does here.
        // The kind of file must be checked before it is opened, or the click would hang.
        QVERIFY(platformfaults::makeFifo(fifo));
        w.exportPath = fifo;
        QTest::mouseClick(w.form->findChild<QPushButton*>("Button11"), Qt::LeftButton);
        QCOMPARE(w.prompter.errors.size(), 1);
        QVERIFY2(w.firstError().contains("通常のファイルではない"), qPrintable(w.firstError()));
    }

    void failedExportLeavesTheEarlierFileWhole() {
        Window w;
        w.start();
        w.registerDay("8000");
        QTemporaryDir temporary;
#ifdef _WIN32
        // Windows: the run's own small drive, filled once the earlier export is on it.
        platformfaults::FullDisk drive;
        if (drive.folder().isEmpty()) QSKIP(platformfaults::FullDisk::kMissing);
        const QDir out(drive.folder());
#else
        const QDir out(temporary.path());
#endif
        w.exportPath = out.filePath("walk.txt");
        auto* exportButton = w.form->findChild<QPushButton*>("Button11");
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QCOMPARE(w.prompter.errors, QStringList());
        // This first export, made with room on the disk, is the reference: after the failed one
        // the same path must still hold exactly these bytes.
        const QByteArray good = fileBytes(*w.exportPath);
        QVERIFY(good.size() > 100);
        // Many days later the disk has room for 16 KB more: the export fails part-way.
        sqlOn(w.db(), insertDays(10, 2000, QStringLiteral("長いメモ %1 ").repeated(4)));
        // The 2000 days went in through SQL behind the window's back, so the form is closed and
        // started again to read them.
        w.form.reset();
        w.start();
        {
#ifdef _WIN32
            QVERIFY(drive.fill());  // no room at all: the export fails at its first write
#else
            // The limit lasts until the end of this block, so the checks after it run without it.
            // 16 * 1024 is 16384 bytes, which 2000 days exceed as soon as each takes nine bytes.
            const platformfaults::FileSizeLimit full(16 * 1024);
#endif
            QTest::mouseClick(w.form->findChild<QPushButton*>("Button11"), Qt::LeftButton);
        }
        QCOMPARE(w.prompter.errors.size(), 1);
        QCOMPARE(fileBytes(*w.exportPath), good);
        QCOMPARE(out.entryList(QDir::Files), QStringList({"walk.txt"}));  // nothing half-written
    }

    void storedMemoIsNeverShortened_data() {
        QTest::addColumn<QString>("memo");
        // Five characters over kMemoMaxLength: a line edit cuts text set beyond its maximum
        // length, so loading such a memo needs the limit to give way.
        QTest::newRow("longer than the box takes") << QString(kMemoMaxLength + 5, QChar(u'歩'));
        QTest::newRow("line breaks") << QStringLiteral("朝\n夕\r\n夜");
    }
    void storedMemoIsNeverShortened() {
        QFETCH(QString, memo);
        Window w;
        sqlOn(w.db(), insertDays(0, 1, QStringLiteral("x")));
        // The memo goes between SQL quotes as it stands, so the rows of this test must not contain
        // an apostrophe.
        sqlOn(w.db(), QStringLiteral(R"(UPDATE "qvzelta:qvrecord" SET diary='%1')").arg(memo));
        w.start();
        // Only the length is compared here. The exact characters, line breaks included, are
        // checked in the table after saving.
        QCOMPARE(w.ui().edtRDiary->text().size(), memo.size());
        // Only the steps are edited, but registering saves the whole day. The memo has to come
        // through this unchanged although the user did not touch it.
        w.ui().edtRFootstep->setText("9000");
        QTest::mouseClick(w.ui().btnWalkRecord, Qt::LeftButton);
        QCOMPARE(w.prompter.errors, QStringList());
        QCOMPARE(sqlOn(w.db(), R"(SELECT rcd_footstep FROM "qvzelta:qvrecord")"),
                 QStringList({"9000"}));
        QVERIFY(sqlOn(w.db(), R"(SELECT diary FROM "qvzelta:qvrecord")") == QStringList({memo}));
    }

    void brokenUtf16IsReplacedNotMerged() {
        Window w;
        w.start();
        // Holds a high surrogate without its partner, a low one without its partner, the
        // noncharacter U+FFFF and finally an emoji, which is a valid pair. Each of the first three
        // becomes one U+FFFD and the pair stays, so the text keeps its nine UTF-16 units.
        const QString memo = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("bc") +
                             QChar(0xDC00) + QStringLiteral("d") + QChar(0xFFFF) +
                             QStringLiteral("😀");
        w.registerDay("8000", memo);
        QCOMPARE(w.prompter.errors, QStringList());
        const QString expected = QStringLiteral("a\uFFFDbc\uFFFDd\uFFFD😀");
        QCOMPARE(sqlOn(w.db(), R"(SELECT diary FROM "qvzelta:qvrecord")"), QStringList({expected}));
    }

    // Typed through the keyboard, as an input method might send them: the boxes drop them and
    // the rest of what was typed is registered.
    void loneSurrogatesTypedIntoTheBoxes() {
        Window w;
        w.start();
        const DataPage& ui = w.form->dataPage();
        // The low surrogate comes before the high one. In that order the two do not form a
        // character, so both are invalid even side by side.
        const QString lone = QString(QChar(0xDC00)) + QChar(0xD800);
        for (QLineEdit* box : {ui.edtRFootstep, ui.edtRWeight, ui.edtRBFP, ui.edtRDiary}) {
            box->clear();
            box->setFocus();
            // Each UTF-16 unit travels in its own key event, with an unknown key so that only the
            // text counts. The box receives 8, DC00, D800 and 0, and should keep "80".
            for (const QChar c : QStringLiteral("8") + lone + QStringLiteral("0")) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(box, &press);
                QApplication::sendEvent(box, &release);
            }
        }
        QTest::mouseClick(ui.btnWalkRecord, Qt::LeftButton);
        QCOMPARE(w.prompter.errors, QStringList());
        QCOMPARE(w.records("rcd_footstep||'|'||diary"), QStringList{QStringLiteral("80|80")});
    }

    void valuesBeyondWhatTotalsHoldAreRefused() {
        Window w;
        // 2147483647 is the largest signed 32-bit integer. Used for both pace and steps, it gives
        // a product of about 4.6e18; that fits in 64 bits once, but three such days would pass the
        // limit of about 9.2e18.
        sqlOn(w.db(), R"(UPDATE "qvzelta:gbasic" SET bsc_pace=2147483647)");
        w.start();
        QCOMPARE(w.prompter.errors, QStringList());
        w.registerDay("2147483647");
        QCOMPARE(w.prompter.errors, QStringList({"歩行距離が大きすぎて記録できません."}));
        // The refusal must come before anything is stored, so no day remains, not even one without
        // its distance.
        QCOMPARE(sqlOn(w.db(), R"(SELECT count(*) FROM "qvzelta:qvrecord")"), QStringList({"0"}));
    }

    void damagedStoredValuesAreReported_data() {
        QTest::addColumn<QString>("update");
        QTest::addColumn<QString>("told");
        // SQLite stores the real number without complaint. It is the conversion to a 64-bit
        // integer that has no result, so a single value is enough to cause the error.
        QTest::newRow("a real beyond 64 bits") << "rcd_km=1e300"
                                               << "記録できない値";
        // The value is 807 below the largest signed 64-bit integer, so it can be read on its own.
        // Adding more than 807 to it overflows, which makes the total fail and not the cell.
        QTest::newRow("integers whose sum overflows") << "rcd_km=9223372036854775000"
                                                      << "合計が大きすぎて";
    }
    void damagedStoredValuesAreReported() {
        QFETCH(QString, update);
        QFETCH(QString, told);
        Window w;
        sqlOn(w.db(), insertDays(0, 2));
        // Only the second of the two days is changed, so the history still holds a sound row
        // beside the damaged one.
        sqlOn(w.db(),
              QStringLiteral(R"(UPDATE "qvzelta:qvrecord" SET %1 WHERE rcd_dateInt=20090102)")
                  .arg(update));
        w.start();
        QVERIFY(!w.prompter.errors.isEmpty());
        QVERIFY2(w.firstError().contains(told), qPrintable(w.firstError()));
        // The history grid still paints; a value it cannot read shows as a mark.
        auto* grid = w.find<QTableView>("dbgWalkRecord");
        w.showPageOf(grid);
        QStringList cells;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                cells << grid->model()->index(r, c).data().toString();
        QVERIFY(!cells.isEmpty());
        // The mark must appear for 1e300, which cannot be read, and must be absent for the large
        // integer, where only the sum is at fault. The comparison checks both directions at once.
        QVERIFY2(cells.contains("####") == update.contains("1e300"), qPrintable(cells.join("|")));
        // Rendering into a pixmap makes the view paint its cells now, which reading the model's
        // data alone would not do.
        grid->grab();
    }

    void diskFullIsToldInWords_data() {
        QTest::addColumn<bool>("atStart");
        QTest::newRow("at start") << true;
        QTest::newRow("at the commit of a registration") << false;
    }
    void diskFullIsToldInWords() {
        QFETCH(bool, atStart);
        Window w;
        // The fault is switched on for the whole process, not for one connection. In the "at
        // start" row it is active before the window opens; in the other it stays off so that the
        // start succeeds.
        sqlitefaults::failDatabaseWrites(atStart);
        w.start();
        if (!atStart) {
            QCOMPARE(w.prompter.errors, QStringList());
            sqlitefaults::failDatabaseWrites(true);
            w.registerDay("8000");
        }
        // Switched off before the next check, since a failing QCOMPARE returns at once and would
        // otherwise leave the fault on for later tests and for the queries below.
        sqlitefaults::failDatabaseWrites(false);
        QCOMPARE(w.prompter.errors.size(), 1);
        // The form is closed before the table is read, so the count shows what the file holds
        // without an open window beside it. A registration that failed at its commit must leave no
        // row.
        w.form.reset();
        QCOMPARE(sqlOn(w.db(), R"(SELECT count(*) FROM "qvzelta:qvrecord")"), QStringList({"0"}));
        QCOMPARE(sqlOn(w.db(), "PRAGMA integrity_check"), QStringList({"ok"}));
    }

    void handlersAfterAFailedStartSaySo_data() {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("handler");
        // Two causes times six handlers make 12 rows, named for example "damaged, export". In each
        // row one handler runs after one kind of failed start.
        for (const char* cause : {"damaged", "no profile"})
            for (const char* handler :
                 {"register", "calendar", "profile", "next", "export", "report"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(cause, handler)))
                    << cause << handler;
    }
    void handlersAfterAFailedStartSaySo() {
        QFETCH(QString, cause);
        QFETCH(QString, handler);
        Window w;
        if (cause == "damaged") {
            // ReadWrite keeps the existing content. The 8192 bytes are written from offset 4096,
            // so SQLite's header at the front stays intact and the file is still recognised as a
            // database.
            QFile f(w.db());
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(4096);
            f.write(QByteArray(8192, '\x5a'));
        } else {
            sqlOn(w.db(), R"(DELETE FROM "qvzelta:gbasic")");
        }
        TForm1& form = w.start();
        QCOMPARE(w.prompter.errors.size(), 1);
        if (cause == "no profile")
            QVERIFY2(w.firstError().contains("基礎データのテーブル"), qPrintable(w.firstError()));
        // The temporary folder is removed at the end of this statement, so the path leads nowhere.
        // The message must still be about the closed database, which therefore has to be checked
        // before the path.
        w.exportPath = QTemporaryDir().filePath("walk.txt");
        w.ui().edtRFootstep->setText("8000");
        // The handlers are called directly, not through their buttons, so each has to make the
        // check itself. One branch runs per row: the start gives the first error and the handler
        // the second.
        if (handler == "register") form.btnWalkRecordClick();
        if (handler == "calendar") form.MonthCalendar1Click(QDate(2009, 1, 2));
        if (handler == "profile") form.btnPinfoRegiClick();
        if (handler == "next") form.btnNextChallengeClick();
        if (handler == "export") form.Button11Click();
        if (handler == "report") form.Button12Click();
        QCOMPARE(w.prompter.errors.size(), 2);
        QVERIFY2(w.prompter.errors[1].startsWith("データベースが開かれていないため"),
                 qPrintable(w.prompter.errors[1]));
        // The route area stays display-only whatever happened.
        QVERIFY(
            form.findChild<QWidget*>("Panel7")->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    // After this start the other handlers treat the database as not open, as the test above shows.
    // The usage log is the exception: the run's row is added at the start and completed on exit.
    void missingProfileStillLogsTheRunAndEnds() {
        Window w;
        sqlOn(w.db(), R"(DELETE FROM "qvzelta:gbasic")");
        w.start();
        QCOMPARE(
            sqlOn(w.db(),
                  R"(SELECT count(*) FROM "qvzelta:gcount" WHERE start_date_time IS NOT NULL)"),
            QStringList({"1"}));
        w.clock.advanceSeconds(60);
        QTest::mouseClick(w.form->findChild<QPushButton*>("Button26"), Qt::LeftButton);
        QVERIFY(!w.form->isVisible());
        QCOMPARE(sqlOn(w.db(), R"(SELECT input_time FROM "qvzelta:gcount")"), QStringList({"60"}));
    }

    void aProfileValueMissingIsSaidAndTheRunStillEnds() {
        Window w;
        // The profile row exists, but its pace is NULL. It is read as empty text, which explains
        // the empty quotes in the message, and the number conversion rejects it.
        sqlOn(w.db(), R"(UPDATE "qvzelta:gbasic" SET bsc_pace=NULL)");
        w.start();
        QCOMPARE(w.prompter.errors, QStringList{"'' は整数ではありません."});
        w.clock.advanceSeconds(60);
        QTest::mouseClick(w.form->findChild<QPushButton*>("Button26"), Qt::LeftButton);
        // The count is still the one error from the start: leaving the program must not report the
        // missing value again or stop because of it.
        QCOMPARE(w.prompter.errors.size(), 1);
        QVERIFY(!w.form->isVisible());
        QCOMPARE(sqlOn(w.db(), R"(SELECT input_time FROM "qvzelta:gcount")"), QStringList({"60"}));
    }

    void reportFailuresKeepTheProgramRunning_data() {
        QTest::addColumn<QByteArray>("definition");
        QTest::addColumn<QString>("told");
        // The memo column asks for a total, so its text has to be converted to numbers. The
        // conversion fails for the memos, and this is reported while the report is being made.
        QTest::newRow("a total over a text column")
            << QByteArray("title = x\ncolumn = diary | メモ | 40 | left | total\n")
            << "浮動小数点数ではありません";
        QTest::newRow("a printer that cannot be opened")
            << QByteArray("title = x\ncolumn = rcd_date | 日 | 30\n")
            << "The printer cannot be opened";
    }
    void reportFailuresKeepTheProgramRunning() {
        QFETCH(QByteArray, definition);
        QFETCH(QString, told);
        Window w;
        sqlOn(w.db(), insertDays(0, 3));
        useReportDefinition(w, definition);
        w.start();
        QTest::mouseClick(w.form->findChild<QPushButton*>("Button12"), Qt::LeftButton);
        // A preview is found only if the report could be built. Its absence is accepted here,
        // because the error count and text checked below decide for both rows.
        if (auto* preview = w.form->findChild<ReportPreviewWindow*>()) {
            // Printing to a file in a folder that does not exist.
            preview->printer()->setOutputFormat(QPrinter::PdfFormat);
            // The temporary folder is deleted at the end of this statement, so neither it nor its
            // subfolder "missing" exists when printing tries to create the file.
            preview->printer()->setOutputFileName(QTemporaryDir().filePath("missing/report.pdf"));
            preview->printNow();
            // A failed print must leave the preview open, so that the user can choose another
            // printer or target.
            QVERIFY(preview->isVisible());
            preview->close();
        }
        QCOMPARE(w.prompter.errors.size(), 1);
        QVERIFY2(w.firstError().contains(told), qPrintable(w.firstError()));
        // A registration after the failure shows that the main window and its database still work,
        // again without a further message.
        w.registerDay("8000");
        QCOMPARE(w.prompter.errors.size(), 1);
    }

    void reportDefinitionMustBeARegularFileOfSaneSize_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("told");
        QTest::newRow("a pipe") << "fifo"
                                << "not a regular file";
        // Reading /dev/zero yields bytes without end, so a size limit tested only after reading
        // everything would never be reached. The link must be judged by what it points to.
        QTest::newRow("a link to /dev/zero") << "zero"
                                             << "not a regular file";
        QTest::newRow("two megabytes") << "large"
                                       << "larger than 1 MB";
    }
    void reportDefinitionMustBeARegularFileOfSaneSize() {
        QFETCH(QString, kind);
        QFETCH(QString, told);
        Window w;
        const QString path = QDir(w.folder.path()).filePath("WalkRecord.rav");
        if (kind == "fifo" || kind == "zero")
            SKIP_ON_WINDOWS("no named pipes or device files in folders");
        // Opening a pipe for reading waits for a writer, and there is none. The test can finish
        // only if the kind of file is checked before it is opened.
        if (kind == "fifo") QVERIFY(platformfaults::makeFifo(path));
        if (kind == "zero") QVERIFY(QFile::link("/dev/zero", path));
        // 2 * 1024 * 1024 is 2097152 bytes in a regular file, so the kind of file is acceptable
        // and only the size can lead to the refusal.
        if (kind == "large") useReportDefinition(w, QByteArray(2 * 1024 * 1024, '#'));
        w.start();
        QTest::mouseClick(w.form->findChild<QPushButton*>("Button12"), Qt::LeftButton);
        QCOMPARE(w.prompter.errors.size(), 1);
        QVERIFY2(w.firstError().contains(told), qPrintable(w.firstError()));
    }
};

// The macro supplies main() with a QApplication, which the widgets need. The .moc include has to
// follow the class, because a Q_OBJECT class defined in a .cpp file gets its meta-object code that
// way.
QTEST_MAIN(TestSafety)
#include "test_safety.moc"
