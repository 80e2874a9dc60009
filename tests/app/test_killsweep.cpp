// A restore and an import, from the command line and the window, and an import's dry run, killed
// with SIGKILL just before each call that changes a file, one run per call: after every kill the
// next start opens the old data or the new data whole, and leaves nothing of the killed run behind.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "support/childprocess.h"
#include "support/fixtures.h"
#include "support/platformfaults.h"

namespace {
const QString kProgram = QStringLiteral(ZELTAMORA_PROGRAM);
const QString kKillPoint = QStringLiteral("LD_PRELOAD=" ZELTAMORA_KILLPOINT);

int records(const QString& db) {
    return sqlOn(db, R"(SELECT count(*) FROM "qvzelta:qvrecord")").value(0).toInt();
}

// Names only a killed run of this program leaves: unfinished copies, a restore's private
// folder, the file a restore writes beside the database, a journal.
QStringList leftovers(const QString& folder) {
    QStringList found;
    const QDir here(folder), copies(QDir(folder).filePath("backups"));
    found << here.entryList({"*.partial", "*-journal", "*-wal"}, QDir::Files | QDir::Hidden);
    found << copies.entryList({"*.partial", "*.partial-journal", ".restore-*"},
                              QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    return found;
}

// What a sweep restores from and imports: another database of 120 days, a CSV of 30 new days,
// and a CSV of none (what the next start imports, to open the file as a start does).
struct SweepSources {
    SweepSources() {
        sqlOn(other.databasePath(), insertDays(0, 120));
        QByteArray days = "date,steps,weight,body fat\n";
        for (int d = 0; d < 30; ++d)
            days +=
                QDate(2009, 3, 1).addDays(d).toString("yyyy/MM/dd").toLatin1() + ",8000,65,20\n";
        write(csv, days);
        write(none, "date,steps\n");
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("sources");
    }
    QTemporaryDir folder;
    TestFolder other;
    const QString csv = folder.filePath("days.csv");
    const QString none = folder.filePath("none.csv");
};
// The program a sweep runs for an operation ("restore", "import", "dry run", "window restore",
// "window import") on a folder's database, and its arguments: the window's operations through
// the worker that drives the real window.
struct SweptRun {
    SweptRun(const QString& operation, const TestFolder& folder, const QString& source) {
        const QString db = folder.databasePath();
        if (operation.startsWith("window")) {
            program = QStringLiteral(ZELTAMORA_WORKER);
            arguments = {folder.path(), operation.section(' ', 1), source};
        } else {
            program = kProgram;
            arguments = operation == "restore" ? QStringList{"--restore", source}
                                               : QStringList{"--import", source};
            if (operation == "dry run") arguments << "--dry-run";
            arguments << "--database" << db;
        }
    }
    QString program;
    QStringList arguments;
};
}  // namespace

class TestKillSweep : public QObject {
    Q_OBJECT
  private slots:
    // Where no kill point can be preloaded (Windows), the command or the window is killed
    // (TerminateProcess; SIGKILL here) as soon as each stage of its work shows in its folder, one
    // run a stage. Where a stage passes before it is seen, the kill lands later, or the run ends:
    // either way the next start opens the old data or the new whole, and nothing of the killed
    // run stays.
    void killedAsEachStageShowsLeavesOldOrNewWhole_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("restore") << "restore";
        QTest::newRow("import") << "import";
        QTest::newRow("the window's restore") << "window restore";
        QTest::newRow("the window's import") << "window import";
    }
    void killedAsEachStageShowsLeavesOldOrNewWhole() {
        QFETCH(QString, operation);
        const SweepSources sources;
        const bool restore = operation.endsWith("restore");
        const int oldRecords = 10, newRecords = restore ? 120 : 40;
        const QString source = restore ? sources.other.databasePath() : sources.csv;
        // What each stage leaves in the folder while it lasts.
        const QList<std::pair<QString, std::function<bool(const QString&)> > > stages = {
            {"the start", [](const QString&) { return true; }},
            {"the copy begun",
             [](const QString& db) {
                 return !QDir(QFileInfo(db).dir().filePath("backups"))
                             .entryList({"*.partial"}, QDir::Files | QDir::Hidden)
                             .isEmpty();
             }},
            {"the copy made",
             [](const QString& db) {
                 return !QDir(QFileInfo(db).dir().filePath("backups"))
                             .entryList({"*.nx1"}, QDir::Files)
                             .isEmpty();
             }},
            {"the records being written", [](const QString& db) {
                 return QFileInfo::exists(db + "-journal") || QFileInfo::exists(db + ".partial");
             }}};
        int caught = 0;
        for (const auto& [stage, reached] : stages) {
            TestFolder folder;
            const QString db = folder.databasePath();
            sqlOn(db, insertDays(0, oldRecords));
            QProcess program;
            program.setProcessEnvironment(
                childEnvironment({QStringLiteral("QT_QPA_PLATFORM=") + kChildPlatform}));
            const SweptRun swept(operation, folder, source);
            startChild(program, swept.program, swept.arguments);
            QVERIFY(program.waitForStarted(kPatientMs));
            // TerminateProcess on Windows: no code of the program runs after it.
            const bool killed = actWhenReached(
                program, [&db, &reached = reached] { return reached(db); },
                [&program] { program.kill(); });
            program.waitForFinished(kPatientMs);
            caught += killed && program.exitStatus() == QProcess::CrashExit ? 1 : 0;
            const ChildRun next = runChild(kProgram, {"--import", sources.none, "--database", db});
            const QString seen = QStringLiteral("%1, killed as %2 showed; next start: %3%4")
                                     .arg(operation, stage, next.out, next.err);
            QVERIFY2(next.status == 0, qPrintable(seen));
            const int now = records(db);
            QVERIFY2(now == oldRecords || now == newRecords, qPrintable(seen));
            QCOMPARE(sqlOn(db, "PRAGMA integrity_check"), QStringList{"ok"});
            QVERIFY2(leftovers(folder.path()).isEmpty(),
                     qPrintable(seen + leftovers(folder.path()).join(' ')));
        }
        QVERIFY(caught > 0);  // the start at least is always caught
        qInfo("%s: %d stages caught", qPrintable(operation), caught);
    }

    void everyInstantLeavesOldOrNewWhole_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("restore") << "restore";
        QTest::newRow("import") << "import";
        QTest::newRow("a dry run") << "dry run";
        QTest::newRow("the window's restore") << "window restore";
        QTest::newRow("the window's import") << "window import";
    }
    void everyInstantLeavesOldOrNewWhole() {
        SKIP_ON_WINDOWS(
            "the kill at each file-changing call is a preloaded library (LD_PRELOAD); "
            "killedAsEachStageShowsLeavesOldOrNewWhole kills through TerminateProcess");
        QFETCH(QString, operation);
        const SweepSources sources;
        const bool window = operation.startsWith("window");
        const bool dryRun = operation == "dry run";
        const int oldRecords = 10, newRecords = operation.endsWith("restore") ? 120
                                                : dryRun                      ? oldRecords
                                                                              : 40;
        // A dry run's private copy goes to the temporary folder: one of the test's own.
        const QString temporary = sources.folder.filePath("tmp");
        QVERIFY(QDir().mkpath(temporary));
        bool finished = false;
        int points = 0;
        for (int at = 1; at < 3000 && !finished; ++at) {
            TestFolder folder;
            const QString db = folder.databasePath();
            sqlOn(db, insertDays(0, oldRecords));
            const QString source =
                operation.endsWith("restore") ? sources.other.databasePath() : sources.csv;
            const SweptRun swept(operation, folder, source);
            QStringList environment = {kKillPoint, QStringLiteral("ZELTAMORA_KILL_AT=%1").arg(at),
                                       QStringLiteral("QT_QPA_PLATFORM=offscreen")};
            // The window's start is swept by the crash test: count from the operation on.
            if (window) environment << QStringLiteral("ZELTAMORA_KILL_AFTER_ARM=1");
            environment << temporaryFolderIs(temporary);
            const QByteArray before = fileBytes(db);
            const ChildRun killed = runChild(swept.program, swept.arguments, environment, 60);
            if (dryRun) {
                QCOMPARE(fileBytes(db), before);
                // What a kill leaves of its private copy stays the user's alone.
                QDirIterator left(temporary, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDirIterator::Subdirectories);
                while (left.hasNext()) {
                    const QString path = left.next();
                    COMPARE_MODE(path, QFileInfo(path).isDir() ? 0700 : 0600);
                }
            }
            finished = killed.signal == 0;
            if (finished) QVERIFY2(killed.status == 0, qPrintable(killed.out + killed.err));
            // The next start: opens the file as a start does and clears what the kill left.
            // (An import with no day: a dry run would read a copy and leave the folder alone.)
            const ChildRun next = runChild(kProgram, {"--import", sources.none, "--database", db});
            const QString seen = QStringLiteral("killed at call %1 of the %2; next start: %3%4")
                                     .arg(at)
                                     .arg(operation, next.out, next.err);
            QVERIFY2(next.status == 0, qPrintable(seen));
            const int now = records(db);
            QVERIFY2(now == oldRecords || now == newRecords, qPrintable(seen));
            if (finished) QVERIFY2(now == newRecords, qPrintable(seen));
            QCOMPARE(sqlOn(db, "PRAGMA integrity_check"), QStringList{"ok"});
            QVERIFY2(leftovers(folder.path()).isEmpty(),
                     qPrintable(seen + leftovers(folder.path()).join(' ')));
            points = at;
        }
        QVERIFY2(finished, "the run never finished");
        qInfo("%s: %d instants", qPrintable(operation), points);
    }
};

QTEST_GUILESS_MAIN(TestKillSweep)
#include "test_killsweep.moc"
