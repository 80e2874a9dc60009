// zeltamora --status: the position and the forecast as key=value lines, read without a window
// from a database arranged by SQL, on a fixed day; also while a running window holds the file.
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextStream>

#include "app/commandline.h"
#include "platform/runfolder.h"
#include "store/backups.h"
#include "store/database.h"
#include "support/fixtures.h"

namespace {
const QDateTime kNow(QDate(2026, 12, 16), QTime(8, 30));

// A day of challenge 1, 10,000 steps of 70 cm: 7 km.
QString dayOf(int daysFromToday) {
    const QDate d = kNow.date().addDays(daysFromToday);
    return QStringLiteral("(1,'%1 00:00:00',%2,'%3',10000,8000,70000)")
        .arg(d.toString(Qt::ISODate), d.toString(QStringLiteral("yyyyMMdd")),
             d.toString(QStringLiteral("yyyy/MM")));
}
}  // namespace

class TestStatus : public QObject {
    Q_OBJECT
  private slots:
    void linesForScripts_data() {
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("no records")
            << QStringList{}
            << QStringList{"challenge=1",     "walked_km=0",      "next_point=東京IC",
                           "next_point_km=0", "pace_km_per_day=", "next_point_date=2026-12-16",
                           "goal_km=536",     "goal_date="};
        // 14 km over the ten days since the first record: 1.4 km a day.
        QTest::newRow("two days") << QStringList{dayOf(-10), dayOf(-5)}
                                  << QStringList{
                                         "challenge=1",           "walked_km=14",
                                         "next_point=横浜町田IC", "next_point_km=5.7",
                                         "pace_km_per_day=1.4",   "next_point_date=2026-12-20",
                                         "goal_km=522",           "goal_date=2027-12-23"};
        // 560 km walked: past the goal nothing is left, and both are reached.
        QTest::newRow("past the goal")
            << QStringList{"(1,'2026-12-06 00:00:00',20261206,'2026/12',800000,8000,5600000)"}
            << QStringList{"challenge=1",     "walked_km=560",       "next_point=西宮IC",
                           "next_point_km=0", "pace_km_per_day=56",  "next_point_date=2026-12-16",
                           "goal_km=0",       "goal_date=2026-12-16"};
    }
    void linesForScripts() {
        QFETCH(QStringList, days);
        QFETCH(QStringList, lines);
        TestFolder folder;
        if (!days.isEmpty())
            sqlOn(
                folder.databasePath(),
                R"(INSERT INTO "qvzelta:qvrecord" (cha_count,rcd_date,rcd_dateInt,rcd_ym,rcd_footstep,tgt_footstep,rcd_km) VALUES )" +
                    days.join(u','));
        // As while the window runs: the file is held, and must come out untouched.
        const DatabaseLock held = holdDatabase(folder.databasePath());
        const QByteArray before = fileBytes(folder.databasePath());
        const QStringList arguments{"zeltamora", "--status"};
        QCOMPARE(commandline::requestOf(arguments), commandline::Request::Command);
        FakeClock clock(kNow);
        QString printed, said;
        QTextStream out(&printed), err(&said);
        QCOMPARE(commandline::run(arguments, folder.path(), clock, out, err), 0);
        out.flush();
        err.flush();
        QCOMPARE(said, QString());
        QCOMPARE(printed.split(u'\n', Qt::SkipEmptyParts), lines);
        QCOMPARE(fileBytes(folder.databasePath()), before);
    }

    // A script or widget killed while it read leaves its copy of the records in the temporary
    // folder: the next reading removes it, and one whose removal was cut short after its lock
    // (a folder gets its lock before anything else), and leaves one still in use.
    void aKilledReadingsCopyIsRemovedByTheNext() {
        auto reading = [](const char* name, bool lockFile) {
            const QString path =
                QDir::temp().filePath(QLatin1String(runfolder::kFolderPrefix) + name);
            QDir().mkpath(path);
            QFile copy(QDir(path).filePath("qvzelta.nx1"));
            copy.open(QIODevice::WriteOnly);
            copy.write("records");
            if (lockFile) {
                QFile lock(QDir(path).filePath(runfolder::kLockName));
                lock.open(QIODevice::WriteOnly);
            }
            return path;
        };
        const QString killed = reading("testKilled", true);
        const QString inUse = reading("testInUse", true);
        const QString cutShort = reading("testCut", false);
        FileLock held;
        QVERIFY(FileLock::tryTake(QDir(inUse).filePath(runfolder::kLockName), held));
        QVERIFY(held.held());

        TestFolder folder;
        FakeClock clock(kNow);
        QString printed, said;
        QTextStream out(&printed), err(&said);
        QCOMPARE(commandline::run({"zeltamora", "--status"}, folder.path(), clock, out, err), 0);
        QVERIFY(!QFileInfo::exists(killed));
        QVERIFY(QFileInfo::exists(QDir(inUse).filePath("qvzelta.nx1")));
        QVERIFY(!QFileInfo::exists(cutShort));
        QDir(inUse).removeRecursively();
    }
};

QTEST_MAIN(TestStatus)
#include "test_status.moc"
