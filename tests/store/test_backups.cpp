/*
 * Runs the backup code against real database files in temporary folders: making copies, thinning
 * them by age, checking a chosen file and putting it in place of the database. A restore goes in
 * two stages: a Candidate checks the chosen file and holds a prepared copy, which restoreClosed or
 * putFileInPlace then puts in place. Expected failures arrive as AppError and are told apart by
 * words in the message. The results are checked on disk, by names, bytes and permission bits.
 * Dates are passed in, so the expected names do not depend on the day of the run.
 */
#include <sqlite3.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <atomic>
#include <csignal>
#include <thread>

#include "core/apperror.h"
#include "store/backups.h"
#include "store/database.h"
#include "support/fixtures.h"
#include "support/platformfaults.h"
#include "support/sqlitefaults.h"

namespace {
// Names without folders, in the order backups::list gives them, so a comparison checks the order
// as well as the choice.
QStringList keptNames(const QString& databasePath) {
    QStringList names;
    for (const backups::Entry& e : backups::list(databasePath))
        names << QFileInfo(e.path).fileName();
    return names;
}

// Statements run on one connection through SQLite itself (a pragma that must precede them).
void sqliteExec(const QString& path, const char* statements) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    // A statement that fails here ends the whole run, since the test would otherwise go on with a
    // file that is not in the state it describes. The message is read before the connection it
    // belongs to is closed.
    if (sqlite3_exec(db, statements, nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(db));
    sqlite3_close(db);
}

// Takes the day as yyyymmdd; the fixed 090000 matches the QTime(9, 0) at which the tests make
// their automatic copies.
QString automaticName(const char* day) {
    return QStringLiteral("qvzelta-%1-090000.nx1").arg(QString::fromLatin1(day));
}
}  // namespace

class TestBackups : public QObject {
    Q_OBJECT
  private slots:
    void aYearOfStartsKeepsSevenDaysFourWeeksTwelveMonths() {
        TestFolder folder;
        const QString db = folder.databasePath();
        for (QDate day(2025, 1, 1); day <= QDate(2025, 12, 31); day = day.addDays(1)) {
            QVERIFY(backups::dueOn(db, day));
            {
                // The inner block ends the StartCopy's life before dueOn is asked again.
                backups::StartCopy copy(db, QDateTime(day, QTime(9, 0)));
                QCOMPARE(copy.outcome().error, QString());
            }
            QVERIFY(!backups::dueOn(db, day));  // a second start that day takes none
            if (day == QDate(2025, 2, 14))
                backups::make(db, QDateTime(day, QTime(12, 0)), backups::Kind::Manual);
        }
        // Newest first: the last 7 days; the newest of the 4 latest weeks (Monday to Sunday:
        // 12-29..12-31 is a week of its own); the newest of each of the 12 months; the copy
        // made by hand stays.
        QStringList expected;
        // Worked through: 12-31 is a Wednesday, and the seven days reach back to 12-25. The four
        // weeks give 12-31, 12-28, 12-21 and 12-14, of which the first two are already there as
        // days. December's newest is there too, so the months add eleven more, from 11-30 back to
        // 01-31: 7 + 2 + 11 = 20 automatic copies.
        for (const char* day :
             {"20251231", "20251230", "20251229", "20251228", "20251227", "20251226", "20251225",
              "20251221", "20251214", "20251130", "20251031", "20250930", "20250831", "20250731",
              "20250630", "20250531", "20250430", "20250331", "20250228"})
            expected << automaticName(day);
        // The copy made by hand takes its place by date, between the ends of February and January,
        // and comes on top of the twenty.
        expected << QStringLiteral("qvzelta-20250214-120000-manual.nx1")
                 << automaticName("20250131");
        QCOMPARE(keptNames(db), expected);
    }

    void aCopyIsCheckedAndMarkedAndADamagedOneRemoved() {
        TestFolder folder;
        const QString db = folder.databasePath();
        sqlOn(db, insertDays(0, 400));
        const QString path =
            backups::make(db, QDateTime(QDate(2010, 3, 1), QTime(8, 0)), backups::Kind::Manual);
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("qvzelta-20100301-080000-manual.nx1"));
        QVERIFY(!(QFileInfo(path).permissions() & QFile::WriteOwner));
        const backups::Summary copied = backups::summaryOf(path);
        // The copy is compared with its source as well as with fixed numbers, so a wrong count in
        // both would still be seen.
        QCOMPARE(copied, backups::summaryOf(db));
        QCOMPARE(copied.records, 400);
        // 400 days in a row that end here begin on 2009/01/01: 365 days on is 2010/01/01, and the
        // last day, at offset 399, is 34 days further.
        QCOMPARE(copied.lastDay, QStringLiteral("2010/02/04"));
        QCOMPARE(sqlOn(path, "PRAGMA quick_check"), QStringList{"ok"});

        // A damaged file gives a damaged copy: it fails the check and is removed.
        damageRootPage(db, "qvrecord_worst");
        // QFAIL returns from the test, so the test goes on only by way of the catch.
        try {
            backups::make(db, QDateTime(QDate(2010, 3, 2), QTime(8, 0)), backups::Kind::Manual);
            QFAIL("a damaged copy was kept");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains("削除しました"), qPrintable(e.message()));
        }
        // Only the first copy may be left in the folder: neither the damaged one nor a partly
        // written file.
        QCOMPARE(QDir(backups::folderOf(db)).entryList(QDir::Files),
                 QStringList{QFileInfo(path).fileName()});
    }

    void filesThatCannotBeRestored_data() {
        QTest::addColumn<QString>("situation");
        // A part of the message that the user must be shown; where a table or field is missing,
        // that part is its name.
        QTest::addColumn<QString>("told");
        QTest::newRow("not a database") << "text"
                                        << "データベースファイルではありません";
        QTest::newRow("damaged") << "damaged"
                                 << "壊れています";
        QTest::newRow("an index out of step with its table (quick check misses it)")
            << "index"
            << "壊れています";
        QTest::newRow("table missing") << "no usage log"
                                       << "qvzelta:gcount";
        QTest::newRow("field missing") << "no reading"
                                       << "stn_read";
        QTest::newRow("route without points") << "no route"
                                              << "地点がありません";
        QTest::newRow("another program's database") << "foreign"
                                                    << "テーブル";
        QTest::newRow("the database in use") << "itself"
                                             << "今使っている";
        QTest::newRow("missing") << "missing"
                                 << "見つかりません";
    }
    void filesThatCannotBeRestored() {
        QFETCH(QString, situation);
        QFETCH(QString, told);
        // One folder holds the database in use, the other supplies the file to restore, so each
        // situation spoils only the chosen copy.
        TestFolder current;
        TestFolder other;
        QString chosen = QDir(other.path()).filePath("chosen.nx1");
        QVERIFY(QFile::copy(other.databasePath(), chosen));
        if (situation == "text") {
            QFile f(chosen);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("日付,歩数\n2009/10/20,8000\n");
        } else if (situation == "damaged") {
            sqlOn(chosen, insertDays(0, 600));
            damageRootPage(chosen, "qvrecord_best");
        } else if (situation == "index") {
            sqlOn(chosen, insertDays(0, 30));
            sqliteExec(chosen, R"(PRAGMA writable_schema=ON;
                UPDATE sqlite_schema SET sql='CREATE INDEX "qvrecord_date" ON "qvzelta:qvrecord" (rcd_date) WHERE rcd_footstep < 0'
                WHERE name='qvrecord_date';)");
            // Proves the premise: quick_check does not compare index entries with table rows, so
            // only a fuller check can refuse this file.
            QCOMPARE(sqlOn(chosen, "PRAGMA quick_check"), QStringList{"ok"});
        } else if (situation == "no usage log") {
            sqlOn(chosen, R"(DROP TABLE "qvzelta:gcount")");
        } else if (situation == "no reading") {
            sqlOn(chosen, R"(ALTER TABLE "qvzelta" DROP COLUMN stn_read)");
        } else if (situation == "no route") {
            sqlOn(chosen, R"(DELETE FROM "qvzelta")");
        } else if (situation == "foreign") {
            QFile::remove(chosen);
            // With the file removed first, SQLite creates a new one that holds nothing but this
            // table.
            sqlOn(chosen, "CREATE TABLE notes(x)");
        } else if (situation == "itself") {
            chosen = current.databasePath();
        } else {
            // The last case, a missing file; a misspelt situation would end up here too.
            QFile::remove(chosen);
        }
        // Taken before the attempt: a refusal must leave the chosen file byte for byte as it was.
        const QByteArray before = fileBytes(chosen);
        try {
            backups::Candidate candidate(chosen, current.databasePath());
            QFAIL("the file was taken");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(told), qPrintable(e.message()));
            QVERIFY2(!e.message().contains("zeltamora-"), qPrintable(e.message()));  // no scratch
        }
        QCOMPARE(fileBytes(chosen), before);
    }

    void aFileWithItsLogIsTakenWhole() {
        // A copy of an earlier version's file, in log mode with its log beside it.
        TestFolder current;
        TestFolder other;
        const QString chosen = other.databasePath();
        sqlitefaults::leaveInWriteAheadLog(chosen, {insertDays(0, 30)});
        // Without a filled log the test would prove nothing, as the days would already be in the
        // main file.
        QVERIFY(QFileInfo(chosen + "-wal").size() > 0);
        // An ordinary SQLite connection that is the last to close writes the log into the file and
        // deletes it, so both are kept here to show that this did not happen.
        const QByteArray file = fileBytes(chosen), log = fileBytes(chosen + "-wal");
        const backups::Candidate candidate(chosen, current.databasePath());
        QCOMPARE(candidate.summary().records, 30);
        QVERIFY(!QFileInfo::exists(candidate.preparedPath() + "-wal"));  // one file to put in place
        // Read from the prepared file alone, the 30 days show that the log's content was carried
        // into it.
        QCOMPARE(backups::summaryOf(candidate.preparedPath()).records, 30);
        QCOMPARE(fileBytes(chosen), file);  // the chosen file and its log are only read
        QCOMPARE(fileBytes(chosen + "-wal"), log);
    }

    // Another program commits to the chosen file all the while: every candidate is one
    // consistent state of it, whole to the last index entry.
    void aFileBeingWrittenIsRestoredWhole() {
        TestFolder current;
        TestFolder other;
        const QString chosen = other.databasePath();
        sqlOn(chosen, insertDays(0, 200));
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            sqlite3* db = nullptr;
            sqlite3_open(QFile::encodeName(chosen).constData(), &db);
            // The writer waits up to five seconds for a lock held by the copying side instead of
            // failing at once.
            sqlite3_busy_timeout(db, 5000);
            for (int round = 0; !stop; ++round) {
                // Takes the write lock at the start, so the update and the new day are committed
                // together. A copy that mixed two states would break the match between table and
                // indexes.
                sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
                sqlite3_exec(db, R"(UPDATE "qvzelta:qvrecord" SET rcd_footstep = rcd_footstep + 1,
                                    rcd_date = rcd_date)",
                             nullptr, nullptr, nullptr);
                // Each round adds a day of its own: round 0 adds the one at offset 200, round 1
                // the one at 201.
                sqlite3_exec(db, insertDays(200 + round, 1).toUtf8().constData(), nullptr, nullptr,
                             nullptr);
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            }
            sqlite3_close(db);
        });
        // A failing check returns early, and destroying a thread that is still joinable ends the
        // process. The guard is declared after the thread, so it stops and joins it first on every
        // way out.
        const auto joined = qScopeGuard([&] {
            stop = true;
            writer.join();
        });
        for (int i = 0; i < 25; ++i) {
            // The optional lets the candidate be built inside the try and still be used after it.
            std::optional<backups::Candidate> taken;
            try {
                taken.emplace(chosen, current.databasePath());
            } catch (const AppError& e) {
                QFAIL(qPrintable(e.message()));
            }
            const backups::Candidate& candidate = *taken;
            // The full check, unlike quick_check, also compares index entries with the rows of
            // their tables.
            QCOMPARE(sqlOn(candidate.preparedPath(), "PRAGMA integrity_check"), QStringList{"ok"});
            // The writer only adds days, so no state of the file has fewer than the 200 it began
            // with.
            QVERIFY(candidate.summary().records >= 200);
        }
    }

    // Whatever the umask: the folder the user's alone, each copy read-only for the user alone,
    // and a restored file readable and writable by the user alone.
    void copiesAndRestoredFilesAreTheUsersAlone() {
        // A umask of 0 takes no bits away, so the modes below can come only from the code that
        // makes the files. It belongs to the whole process, hence the guard that puts it back even
        // when a check fails.
        const mode_t before = ::umask(0);
        const auto restoreUmask = qScopeGuard([&] { ::umask(before); });
        TestFolder current;
        TestFolder other;
        const QDateTime now(QDate(2025, 6, 1), QTime(9, 0));
        const QString copy = backups::make(current.databasePath(), now, backups::Kind::Manual);
        COMPARE_MODE(backups::folderOf(current.databasePath()), 0700);
        COMPARE_MODE(copy, 0400);
        QString kept;
        try {
            // Names carry the time to the second; a minute later, a copy made during the restore
            // cannot collide with the one made above.
            kept = backups::restoreClosed(
                backups::Candidate(other.databasePath(), current.databasePath()),
                current.databasePath(), now.addSecs(60));
        } catch (const AppError& e) {
            QFAIL(qPrintable(e.message()));
        }
        COMPARE_MODE(kept, 0400);
        COMPARE_MODE(current.databasePath(), 0600);
        QVERIFY(!QFileInfo::exists(partialOf(current.databasePath())));
    }

    // A clock a year behind: the copy just made stays, and so do the copies dated after it.
    void aClockSetBackNeverThinsAwayTheNewest() {
        TestFolder folder;
        const QString db = folder.databasePath();
        QStringList made;
        for (int d = 0; d < 20; ++d)
            made << backups::make(db, QDateTime(QDate(2026, 1, 1).addDays(d), QTime(9, 0)),
                                  backups::Kind::Automatic);
        const QDateTime behind(QDate(2025, 1, 1), QTime(9, 0));
        const QString now = backups::make(db, behind, backups::Kind::Automatic);
        // Twenty daily copies are more than the seven days kept, so thinning that counted them
        // would have some to remove. The copy just made is passed in as well, and the list of
        // removed paths must be empty.
        QCOMPARE(backups::thin(db, behind, now), QStringList());
        QVERIFY(QFileInfo::exists(now));
        for (const QString& path : made) QVERIFY(QFileInfo::exists(path));
        // The copy dated exactly at the given time is not counted as after it, which leaves the
        // twenty.
        QCOMPARE(backups::countAfter(backups::list(db), behind), 20);
    }

    // A link planted among the copies is neither listed, nor followed, nor removed.
    void thinningLeavesLinksAlone() {
        TestFolder folder;
        const QString db = folder.databasePath();
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath("precious.nx1");
        QVERIFY(QFile::copy(db, target));
        // 0640 differs from the 0400 of copies and the 0600 of the database, so a permission
        // change made through the link would show in the check at the end.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        // No copy has been made yet, so the folder has to be created before a link can be put in
        // it.
        QVERIFY(QDir().mkpath(backups::folderOf(db)));
        SKIP_ON_WINDOWS("QFile::link makes a shortcut, a file of its own");
        // The link bears the name of an automatic copy and the oldest date, so its name alone
        // would not keep it from being thinned.
        const QString link = QDir(backups::folderOf(db)).filePath(automaticName("20240101"));
        QVERIFY(QFile::link(target, link));
        for (int d = 0; d < 40; ++d)
            backups::make(db, QDateTime(QDate(2025, 1, 1).addDays(d), QTime(9, 0)),
                          backups::Kind::Automatic);
        const QStringList removed =
            backups::thin(db, QDateTime(QDate(2025, 3, 1), QTime(9, 0)), QString());
        QVERIFY(!removed.contains(link));
        QVERIFY(QFileInfo(link).isSymLink());
        COMPARE_MODE(target, 0640);
        for (const backups::Entry& e : backups::list(db)) QVERIFY(e.path != link);
    }

    // What a crash leaves of the program's own work goes at the next opening; nothing else.
    void leftoversOfACrashAreRemovedAtTheNextOpening() {
        TestFolder folder;
        const QString db = folder.databasePath();
        const QDir copies(backups::folderOf(db));
        QVERIFY(QDir().mkpath(copies.filePath(".restore-AbC123")));
        // Work cut short at different points: a partly written copy, its journal, a file in a
        // restore's scratch folder, and the partial file of the database itself.
        QStringList ours = {copies.filePath("qvzelta-20250101-090000.nx1.partial"),
                            copies.filePath("qvzelta-20250101-090000.nx1.partial-journal"),
                            copies.filePath(".restore-AbC123/qvzelta.nx1"), partialOf(db)};
        // Neighbours that must stay, one of them with a name that begins like the database's own.
        const QStringList theirs = {copies.filePath("notes.txt"),
                                    QDir(folder.path()).filePath("qvzelta.nx1.backup")};
        for (const QString& path : ours + theirs) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        {
            // The leftovers are removed while the database is open, and the block closes it before
            // the files are looked for.
            const std::unique_ptr<Database> opened = Database::openExisting(db);
            backups::removeLeftovers(db);
        }
        for (const QString& path : ours) QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        QVERIFY(!QFileInfo::exists(copies.filePath(".restore-AbC123")));
        for (const QString& path : theirs) QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    }

    // Faults said as what they are.
    void aHotJournalAndAFullDiskAreSaidAsSuch() {
        TestFolder current;
        const QString db = current.databasePath();
        // A writer killed while its transaction had already spilled pages into the file.
        sqlitefaults::leaveUnfinishedTransaction(db, {insertDays(0, 3000)});
        QVERIFY(QFileInfo(db + "-journal").size() > 0);
        try {
            backups::make(db, QDateTime(QDate(2025, 1, 1), QTime(9, 0)), backups::Kind::Manual);
            QFAIL("a copy was made past a journal");
        } catch (const AppError& e) {
            // SQLite answers a read-only connection that meets such a journal with a read-only
            // error. Passed on as it is, that would mislead the user, so the message must speak of
            // the abnormal end instead.
            QVERIFY2(e.message().contains("異常終了") && !e.message().contains("読み取り専用"),
                     qPrintable(e.message()));
        }

        TestFolder other;
        sqlOn(other.databasePath(), insertDays(0, 3000));
        // Prepared before space runs out, so that the failure comes from putting the file in
        // place.
        const backups::Candidate candidate(other.databasePath(), current.databasePath());
#ifdef _WIN32
        // Windows: the records on the run's own small drive, filled before the restore.
        platformfaults::FullDisk drive;
        if (drive.folder().isEmpty()) QSKIP(platformfaults::FullDisk::kMissing);
        const QString target = QDir(drive.folder()).filePath("qvzelta.nx1");
        QVERIFY(QFile::copy(db, target));
        QVERIFY(drive.fill());
#else
        const QString& target = db;
#endif
        const QByteArray before = fileBytes(target);
        try {
#ifndef _WIN32
            // Half the size of a database of 3000 days is too little for another of as many days.
            // The limit ends with the try block, so the checks after it run without it.
            const platformfaults::FileSizeLimit full(QFileInfo(db).size() / 2);
#endif
            putFileInPlace(candidate.preparedPath(), target);
            QFAIL("the file was put in place past a full disk");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains("空き容量"), qPrintable(e.message()));
        }
        // A failed replacement must leave the old records exactly as they were, with no partial
        // file beside them.
        QCOMPARE(fileBytes(target), before);
        QVERIFY(!QFileInfo::exists(partialOf(target)));
    }
};

QTEST_MAIN(TestBackups)
#include "test_backups.moc"
