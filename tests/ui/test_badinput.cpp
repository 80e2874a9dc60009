/*
 * Feeds unusable text and failing files to the whole main window and checks that the user gets one
 * message while the stored data stays as it was. A test types through the window's own boxes and
 * buttons, then reads the database file back by SQL instead of trusting what the window shows. One
 * shared table of texts serves the step, weight, body-fat and profile boxes, with a flag for those
 * that take decimals. The later tests make the file itself fail: locked, full, unwritable or
 * corrupt.
 */
#include <QCalendarWidget>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "store/recordstore.h"
#include "support/platformfaults.h"
#include "support/testwindow.h"
#include "ui/window/tform1.h"

namespace {
struct Window : TestWindow {
    // The window is already running once constructed. A test that must spoil the file before the
    // first start therefore cannot use this struct and builds the form itself.
    Window() : TestWindow(QDateTime(QDate(2009, 7, 26), QTime(21, 0, 0))) { start(); }
    void registerDay(const QString& steps, const QString& weight, const QString& bfp,
                     const QString& memo = "m") {
        // The qualified name is needed: this overload hides the base's, and an unqualified call
        // would call itself without end.
        TestWindow::registerDay(steps, weight, bfp, memo);
    }
    // One string per record. Weight and body fat are stored in ten-thousandths, so 8000 steps, 65
    // and 20 read back as "8000|650000|200000".
    QStringList records() const {
        return TestWindow::records("rcd_footstep||'|'||rcd_weight||'|'||bfp");
    }
    // Joins the profile's fields into one string, so that a single comparison notices a change in
    // any of them. In SQL a NULL makes the whole concatenation NULL, hence the ifnull around the
    // date. The [0] needs the profile's row to exist.
    QString profile() const {
        return sqlOn(
            folder.databasePath(),
            R"(SELECT bsc_heigh||'|'||bsc_weight||'|'||bsc_pace||'|'||tgt_footstep||'|'||ifnull(bsc_date_time,'') FROM "qvzelta:gbasic")")
            [0];
    }
    // Exactly one message must have come, counting errors and plain messages together. It must
    // hold a character from U+3040 on, where hiragana begins, which a purely ASCII system text
    // lacks. The limit of 200 characters catches a message that repeats a 10,000-character input
    // in full.
    bool toldInJapanese() const {
        const QStringList all = prompter.errors + prompter.messages;
        if (all.size() != 1) return false;
        for (const QChar c : all[0])
            if (c.unicode() >= 0x3040) return all[0].size() < 200;
        return false;
    }
};

// The flag changes the expected result of one row only, the number just beyond 32 bits; the other
// rows hold for whole-number and decimal boxes alike.
void corpus(bool decimal) {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << " " << false;
    QTest::newRow("letters") << "abc" << false;
    QTest::newRow("two points") << "1.2.3" << false;
    QTest::newRow("minus") << "-5" << false;
    QTest::newRow("plus") << "+5" << true;
    // Unicode classes these characters as digits, so a check by character class alone would let
    // them through.
    QTest::newRow("full-width digits") << "１２３" << false;
    QTest::newRow("exponent") << "1e3" << false;
    QTest::newRow("hex") << "0x10" << false;
    // 2147483648 is 2^31, one more than a signed 32-bit integer holds: refused as a step count,
    // accepted as a weight.
    QTest::newRow("just beyond 32 bits") << "2147483648" << decimal;
    // Beyond what a century of daily totals can sum in 64 bits.
    QTest::newRow("eleven digits") << "99999999999" << false;
    QTest::newRow("10,000 characters") << QString(10000, '9') << false;
    QTest::newRow("line break") << "12\n" << false;
    QTest::newRow("control character") << "1\x01" << false;
    QTest::newRow("emoji") << "😀" << false;
}
}  // namespace

class TestBadInput : public QObject {
    Q_OBJECT
  private slots:
    void stepsBox_data() { corpus(false); }
    void stepsBox() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        Window w;
        w.registerDay(text, "65", "20");
        // A new window per row starts without records, so the count alone tells whether this text
        // was stored. The failure text is cut to 300 characters in case a message repeats a very
        // long input.
        QCOMPARE(w.records().size(), valid ? 1 : 0);
        if (!valid)
            QVERIFY2(w.toldInJapanese(),
                     qPrintable((w.prompter.errors + w.prompter.messages).join(';').left(300)));
    }

    void weightAndBodyFatBoxes_data() { corpus(true); }
    void weightAndBodyFatBoxes() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // The text goes into one box while the other holds a good value, so a refusal can only
        // come from the box under test. The window is made anew inside the loop, or a record from
        // the first round would be counted in the second.
        for (bool weight : {true, false}) {
            Window w;
            w.registerDay("8000", weight ? text : "65", weight ? "20" : text);
            QCOMPARE(w.records().size(), valid ? 1 : 0);
            if (!valid) QVERIFY(w.toldInJapanese());
        }
    }

    void profileEditors_data() { corpus(true); }
    void profileEditors() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const char* editors[] = {"dbeHeigh", "dbeWeight", "dbePace", "dbeTargetFootstep"};
        for (const char* name : editors) {
            Window w;
            // The shared table is asked for decimal boxes, yet pace and target take whole numbers.
            // For "2147483648" the table says valid, which holds for dbeHeigh and dbeWeight; the
            // two integer editors must refuse it.
            const bool integer =
                QByteArray(name) == "dbePace" || QByteArray(name) == "dbeTargetFootstep";
            const bool accepted =
                valid && !(integer && (text == "2147483648" || text == "99999999999"));
            // The stored profile is read before editing begins, since acceptance is judged by
            // whether it differs afterwards. That works because the accepted texts differ from the
            // values stored at the start.
            const QString before = w.profile();
            w.form->findChild<QPushButton*>("btnPinfoUpdate")->click();
            w.form->findChild<QLineEdit*>(name)->setText(text);
            w.form->findChild<QPushButton*>("btnPinfoRegi")->click();
            QCOMPARE(w.profile() != before, accepted);
            // After a refusal the register button stays enabled, so the user can correct the text
            // and try again; after a success it is disabled.
            QCOMPARE(w.form->findChild<QPushButton*>("btnPinfoRegi")->isEnabled(), !accepted);
            if (!accepted) QVERIFY2(w.toldInJapanese(), name);
        }
    }

    void memoIsStoredVerbatim_data() {
        QTest::addColumn<QString>("memo");
        QTest::newRow("quotes") << "'\"`";
        // Pasted into the statement's text instead of being bound as a value, this would end the
        // INSERT and drop the records' table.
        QTest::newRow("sql") << "x'); DROP TABLE \"qvzelta:qvrecord\"; --";
        // U+6B69 takes three bytes in UTF-8, so the memo is 300,000 bytes long there and a limit
        // counted in bytes would show as well.
        QTest::newRow("100,000 characters") << QString(100000, QChar(0x6B69));
    }
    void memoIsStoredVerbatim() {
        QFETCH(QString, memo);
        Window w;
        w.registerDay("8000", "65", "20", memo);
        QCOMPARE(w.prompter.errors, QStringList());
        QCOMPARE(sqlOn(w.folder.databasePath(), R"(SELECT diary FROM "qvzelta:qvrecord")"),
                 QStringList({memo}));
    }

    void lockedDatabaseIsReported() {
        Window w;
        // A connection name of its own keeps this second connection apart from the default one,
        // which addDatabase would otherwise replace.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
        other.setDatabaseName(w.folder.databasePath());
        QVERIFY(other.open());
        QSqlQuery lock(other);
        QVERIFY(lock.exec("BEGIN EXCLUSIVE"));
        w.registerDay("8000", "65", "20");
        // The lock is given up before the checks read the file. The query is finished and the
        // handle emptied before removeDatabase, because Qt warns about a connection that is still
        // in use.
        QVERIFY(lock.exec("ROLLBACK"));
        lock.finish();
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("other");
        QCOMPARE(w.prompter.errors.size(), 1);
        QVERIFY2(w.prompter.errors[0].contains("使用中"), qPrintable(w.prompter.errors[0]));
        QCOMPARE(w.records(), QStringList());
    }

    void fullDiskWhileRegistering() {
        Window w;
        w.registerDay("8000", "65", "20");
        const int pages = sqlOn(w.folder.databasePath(), "PRAGMA page_count")[0].toInt();
        // Capping the database at its present page count imitates a full disk: the
        // 20,000-character memo needs pages that the file may no longer gain.
        w.form->store()->database().setPageLimit(pages);
        // Selecting the next day makes the second registration a new record instead of a
        // replacement of the first.
        emit w.form->dataPage().MonthCalendar1->clicked(QDate(2009, 7, 27));
        w.registerDay("9000", "65", "20", QString(20000, 'x'));
        QCOMPARE(w.prompter.errors.size(), 1);
        QVERIFY2(w.prompter.errors[0].contains("空き容量"), qPrintable(w.prompter.errors[0]));
        // The failed write must leave nothing of itself behind: the first day is unchanged, the
        // second absent, and the file still passes SQLite's own check.
        QCOMPARE(w.records(), QStringList({"8000|650000|200000"}));
        QCOMPARE(sqlOn(w.folder.databasePath(), "PRAGMA integrity_check"), QStringList({"ok"}));
    }

    void deviceAsExportTarget() {
        // On Linux this device opens normally and fails writes with "no space left". The expected
        // message names the kind of file, so the refusal comes from that and not from a failed
        // write.
        if (!QFile::exists("/dev/full")) QSKIP("no /dev/full here");
        Window w;
        w.registerDay("8000", "65", "20");
        w.exportPath = QStringLiteral("/dev/full");
        QTest::mouseClick(w.form->findChild<QPushButton*>("Button11"), Qt::LeftButton);
        QCOMPARE(w.prompter.errors,
                 QStringList({"\"/dev/full\" は通常のファイルではないため、出力先にできません."}));
        QCOMPARE(w.records(), QStringList({"8000|650000|200000"}));
    }

    void readOnlyDatabaseFile() {
        Window w;
        // The window is destroyed first, so that the later start has to open the file anew and
        // meets the mark.
        w.form.reset();
        if (!platformfaults::makeUnwritable(w.folder.databasePath()))
            QSKIP(
                "no mark makes a file unwritable here (chattr missing; Wine run as root "
                "writes a read-only file)");
        const QByteArray before = [&] {
            QFile f(w.folder.databasePath());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        w.prompter.errors.clear();
        w.start();
        // The mark is lifted before the first check, because a failing QCOMPARE returns at once
        // and would leave a file that the temporary folder may be unable to remove.
        platformfaults::makeWritable(w.folder.databasePath());
        QCOMPARE(w.prompter.errors.size(), 1);
        QVERIFY2(w.prompter.errors[0].contains("読み取り専用") ||
                     w.prompter.errors[0].contains("開けません"),
                 qPrintable(w.prompter.errors[0]));
        QFile f(w.folder.databasePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void corruptDatabaseAtStartup() {
        TestFolder folder;
        {
            QFile f(folder.databasePath());
            // ReadWrite keeps the existing content, which WriteOnly would truncate. Bytes 4096 to
            // 12287 are overwritten, while SQLite's header in the first 100 bytes stays intact, so
            // the file still passes for a database at first sight. The block's end closes the file
            // and flushes the damage before it is read back.
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(4096);
            f.write(QByteArray(8192, '\x5a'));
        }
        QFile f(folder.databasePath());
        f.open(QIODevice::ReadOnly);
        const QByteArray before = f.readAll();
        f.close();
        FakeClock clock(QDateTime(QDate(2009, 7, 26), QTime(21, 0, 0)));
        RecordingPrompter prompter;
        TForm1 form({folder.path(), &clock, &prompter});
        QCOMPARE(prompter.errors.size(), 1);
        QVERIFY2(prompter.errors[0].contains("qvzelta.nx1") || prompter.errors[0].contains("壊れ"),
                 qPrintable(prompter.errors[0]));
        f.open(QIODevice::ReadOnly);
        // Startup must neither repair nor replace the damaged file, since it may still hold data
        // that can be recovered.
        QCOMPARE(f.readAll(), before);
    }
};

QTEST_MAIN(TestBadInput)
#include "test_badinput.moc"
