#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "support/fixtures.h"
#include "walk/computations.h"

// Kills a process that is registering days, saving the profile and starting challenges at
// random moments, then checks that the database holds everything it reported, nothing half.
namespace {
struct Worker {
    explicit Worker(const QString& folder, const QStringList& extra = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", kChildPlatform);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(ZELTAMORA_CRASHWORKER), QStringList{folder} + extra);
    }
    // The next line the worker prints, waiting for it.
    QString line() {
        while (!process.canReadLine() && process.waitForReadyRead(kPatientMs)) {
        }
        return QString::fromUtf8(process.readLine()).trimmed();
    }
    void kill() {
        process.kill();  // SIGKILL, or TerminateProcess on Windows
        process.waitForFinished(kPatientMs);
    }
    QProcess process;
};

}  // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT
  private slots:
    // A user who copies the one database file after a crash has every day the program took.
    void theFileAloneHoldsWhatWasAcknowledged() {
        TestFolder folder;
        Worker worker(folder.path(), {"--one-day"});
        QCOMPARE(worker.line(), QStringLiteral("START"));
        const QString reported = worker.line();
        QVERIFY2(reported.startsWith("OK day "), qPrintable(reported));
        worker.kill();
        QTemporaryDir elsewhere;
        QVERIFY(QFile::copy(folder.databasePath(), elsewhere.filePath("copy.nx1")));
        const QStringList p = reported.split(' ');
        QCOMPARE(sqlOn(elsewhere.filePath("copy.nx1"),
                       QStringLiteral(
                           R"(SELECT rcd_footstep FROM "qvzelta:qvrecord" WHERE rcd_dateInt=%1)")
                           .arg(p[2])),
                 QStringList({p[3]}));
    }

    // A second start while one runs writes nothing and ends; a killed first copy blocks nothing.
    void oneRunningCopyPerDatabase() {
        TestFolder folder;
        Worker first(folder.path(), {"--one-day"});
        QCOMPARE(first.line(), QStringLiteral("START"));
        QVERIFY(first.line().startsWith("OK day "));
        const QByteArray before = fileBytes(folder.databasePath());
        Worker second(folder.path());
        QVERIFY(second.process.waitForFinished(kPatientMs));
        const QString said = QString::fromUtf8(second.process.readAllStandardOutput());
        QVERIFY2(said.contains("Zeltamora はすでに起動しています") && !said.contains("START"),
                 qPrintable(said));
        QCOMPARE(fileBytes(folder.databasePath()), before);
        first.kill();
        Worker third(folder.path(), {"--one-day"});
        QCOMPARE(third.line(), QStringLiteral("START"));
        third.kill();
    }

    void survivesKillsAtRandomMoments() {
        const int kills = qEnvironmentVariableIntValue("ZELTAMORA_SOAK_KILLS") > 0
                              ? qEnvironmentVariableIntValue("ZELTAMORA_SOAK_KILLS")
                              : 150;
        TestFolder folder;
        QRandomGenerator random(20091020);
        QStringList reported;
        int starts = 0;
        for (int k = 0; k < kills; ++k) {
            QProcess worker;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", kChildPlatform);
            worker.setProcessEnvironment(env);
            worker.start(QStringLiteral(ZELTAMORA_CRASHWORKER), {folder.path()});
            QVERIFY(worker.waitForStarted(kPatientMs));
            QTest::qWait(static_cast<int>(random.bounded(80, 450)));
            worker.kill();  // SIGKILL, or TerminateProcess on Windows
            worker.waitForFinished(kPatientMs);
            for (const QByteArray& read : worker.readAllStandardOutput().split('\n')) {
                const QByteArray line = read.trimmed();  // a Windows worker ends lines with CR LF
                if (line.isEmpty()) continue;
                QVERIFY2(!line.startsWith("ERR") && !line.startsWith("MSG"), line.constData());
                if (line == "START")
                    ++starts;
                else
                    reported << QString::fromUtf8(line);
            }
        }
        const QString db = folder.databasePath();
        QCOMPARE(sqlOn(db, "PRAGMA integrity_check"), QStringList({"ok"}));

        // Every reported day is there in full; no record is half-written.
        int days = 0;
        for (const QString& line : reported) {
            const QStringList p = line.split(' ');
            if (p[1] != "day") continue;
            ++days;
            QCOMPARE(
                sqlOn(db, QStringLiteral(
                              R"(SELECT rcd_footstep FROM "qvzelta:qvrecord" WHERE rcd_dateInt=%1)")
                              .arg(p[2])),
                QStringList({p[3]}));
        }
        // However few days the kills let through (a busy machine may let none), the file goes on
        // taking days: a worker after the sweep registers one and it is there.
        Worker after(folder.path(), {"--one-day"});
        QCOMPARE(after.line(), QStringLiteral("START"));
        QString last = after.line();
        if (last.startsWith("OK next ")) {  // the sweep left the walker at the goal
            reported << last;
            last = after.line();
        }
        QVERIFY2(last.startsWith("OK day "), qPrintable(last));
        after.kill();
        const QStringList lastDay = last.split(' ');
        QCOMPARE(
            sqlOn(db, QStringLiteral(
                          R"(SELECT rcd_footstep FROM "qvzelta:qvrecord" WHERE rcd_dateInt=%1)")
                          .arg(lastDay[2])),
            QStringList({lastDay[3]}));
        ++days;
        const QStringList records = sqlOn(
            db,
            R"(SELECT rcd_footstep||'|'||rcd_pace||'|'||rcd_km||'|'||rcd_weight||'|'||bmi||'|'||bfp||'|'||diary||'|'||rcd_date_time FROM "qvzelta:qvrecord")");
        QVERIFY(records.size() >= days);
        for (const QString& r : records) {
            const QStringList f = r.split('|');
            QCOMPARE(f.size(), 8);
            QCOMPARE(f[2].toLongLong(),
                     walkcalc::distanceKm(Steps(f[0].toInt()), Stride(f[1].toInt())).value.count());
            QCOMPARE(f[3], QStringLiteral("645000"));
            QVERIFY(!f[4].isEmpty() && !f[5].isEmpty() && f[6].startsWith("day ") &&
                    !f[7].isEmpty());
        }
        // The challenge number is at least the last one reported, and the profile is consistent.
        int lastChallenge = 1;
        for (const QString& line : reported)
            if (line.startsWith("OK next ")) lastChallenge = line.split(' ')[2].toInt();
        QVERIFY(sqlOn(db, R"(SELECT cha_count FROM "qvzelta:gbasic")")[0].toInt() >= lastChallenge);
        const QStringList profile =
            sqlOn(
                db,
                R"(SELECT bsc_pace||'|'||tgt_footstep||'|'||tgt_km||'|'||cha_footstep FROM "qvzelta:gbasic")")
                [0]
                    .split('|');
        QCOMPARE(profile[2].toLongLong(),
                 walkcalc::targetKm(Stride(profile[0].toInt()), StepTarget(profile[1].toInt()))
                     .value.count());
        QCOMPARE(profile[3].toLongLong(),
                 walkcalc::wholeRouteSteps(Stride(profile[0].toInt())).count());
        // One usage-log row per start that got that far, each with its start time.
        const int logged =
            sqlOn(db,
                  R"(SELECT count(*) FROM "qvzelta:gcount" WHERE start_date_time IS NOT NULL)")[0]
                .toInt();
        QVERIFY(logged >= starts);
        QCOMPARE(sqlOn(db, R"(SELECT count(*) FROM "qvzelta:gcount")")[0].toInt(), logged);
    }
};

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "test_crashsafety.moc"
