#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <optional>

#include "store/backups.h"
#include "support/childprocess.h"
#include "support/fixtures.h"
#include "support/platformfaults.h"
#include "support/testwindow.h"

// The real program beside the real window, on files as a hostile or unlucky user leaves them.
namespace {
const QDateTime kNow(QDate(2009, 7, 26), QTime(21, 0));

ChildRun program(const QStringList& arguments, const QStringList& environment = {}) {
    return runChild(QStringLiteral(ZELTAMORA_PROGRAM), arguments,
                    QStringList{"QT_QPA_PLATFORM=offscreen"} + environment);
}

QString said(const ChildRun& run) {
    return QStringLiteral("status %1 signal %2: %3%4")
        .arg(run.status)
        .arg(run.signal)
        .arg(run.out, run.err);
}

QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    return path;
}

// A command of the real program on a database with sixty days, its temporary folder a private
// one, so what it leaves there is seen.
struct Command {
    Command() {
        sqlOn(folder.databasePath(), insertDays(0, 60));
        report = QDir(folder.path()).filePath("r.pdf");
        writeFile(report, "an earlier report");
        csv = writeFile(QDir(sources.path()).filePath("days.csv"),
                        "date,steps\n2009/03/02,8000\n2009/03/03,9000\n");
    }
    QStringList arguments(const QString& which) const {
        if (which == "report")
            return {"--report-pdf", "2009-01-01", "2009-03-01",
                    report,         "--database", folder.databasePath()};
        if (which == "status") return {"--status", "--database", folder.databasePath()};
        return {"--import", csv, "--database", folder.databasePath()};
    }
    // The command started, for a test that acts on it while it runs.
    void start(QProcess& run, const QString& which) const {
        run.setProcessEnvironment(childEnvironment(QStringList{"QT_QPA_PLATFORM=offscreen"} +
                                                   temporaryFolderIs(temp.path())));
        startChild(run, QStringLiteral(ZELTAMORA_PROGRAM), arguments(which));
    }
    ChildRun run(const QString& which, const QStringList& environment = {}) const {
        return program(arguments(which), temporaryFolderIs(temp.path()) + environment);
    }
    // Files of the user's data that no run should leave: partial outputs beside the report or
    // the database, and the runs' private folders. (A journal an ended transaction leaves is
    // the database's own: the next opening rolls it back, as after any kill.)
    QStringList leftovers() const {
        QStringList found = leftoversBeside();
        found << QDir(temp.path()).entryList({"zeltamora-*"}, QDir::Dirs | QDir::Hidden);
        return found;
    }
    QStringList leftoversBeside() const {
        const QDir here(folder.path());
        return here.entryList({"*.zeltamora-*", "*.partial"}, QDir::Files | QDir::Hidden) +
               here.entryList({"zeltamora-*"}, QDir::Dirs | QDir::Hidden);
    }
    // The calls that change files in a whole run of the command.
    int changingCalls(const QString& which) const {
        const QString count = QDir(sources.path()).filePath("count");
        run(which, {"LD_PRELOAD=" ZELTAMORA_KILLPOINT, "ZELTAMORA_KILL_COUNT=" + count});
        QFile f(count);
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
    }
    TestFolder folder;
    QTemporaryDir sources;
    QTemporaryDir temp;
    QString report;
    QString csv;
};

// The program with a folder as full as a disk can be: every write to a file in it fails.
ChildRun programOnFullDisk(const QString& fullFolder, const QStringList& arguments,
                           const QString& temp) {
    return program(arguments, {"TMPDIR=" + temp, "LD_PRELOAD=" ZELTAMORA_KILLPOINT,
                               "ZELTAMORA_FULL_IN=" + QFileInfo(fullFolder).canonicalFilePath()});
}

// Every twelfth of the calls that change files, and each of the last ones (a run's own cleaning
// up as it ends).
QList<int> sweepPoints(int calls) {
    QList<int> points;
    for (int at = 1; at <= calls; at += std::max(1, calls / 12)) points << at;
    for (int at = std::max(1, calls - 5); at <= calls; ++at)
        if (!points.contains(at)) points << at;
    return points;
}

#ifdef _WIN32
// What each stage of a command's work leaves while it lasts, for a test that acts on the run as
// soon as it shows (where no call can be chosen).
bool anyIn(const QString& folder, const QString& pattern) {
    return !QDir(folder).entryList({pattern}, QDir::AllEntries | QDir::Hidden).isEmpty();
}
const QList<std::pair<QString, std::function<bool(const Command&)> > >& commandStages() {
    static const QList<std::pair<QString, std::function<bool(const Command&)> > > stages = {
        {"the run's folder made",
         [](const Command& c) { return anyIn(c.temp.path(), "zeltamora-run-*"); }},
        {"the report begun",
         [](const Command& c) { return anyIn(c.folder.path(), "r.pdf.zeltamora-*"); }},
        {"the copy begun",
         [](const Command& c) {
             return anyIn(QDir(c.folder.path()).filePath("backups"), "*.partial");
         }},
        {"the records being written",
         [](const Command& c) { return QFileInfo::exists(c.folder.databasePath() + "-journal"); }}};
    return stages;
}
#endif

int records(const QString& db) {
    return sqlOn(db, R"(SELECT count(*) FROM "qvzelta:qvrecord")").value(0).toInt();
}
}  // namespace

class TestSteadiness : public QObject {
    Q_OBJECT
  private slots:
    // Two names of one file are one file: a hard link (or a bind mount) meets the window's lock.
    void anotherNameOfTheOpenFileIsRefused_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("import") << "--import";
        QTest::newRow("restore") << "--restore";
    }
    void anotherNameOfTheOpenFileIsRefused() {
        QFETCH(QString, command);
        TestWindow w(kNow);
        w.start();
        QTemporaryDir elsewhere;
        const QString hard = elsewhere.filePath("hard.nx1");
        QVERIFY(platformfaults::makeHardLink(w.db(), hard));
        const QString csv =
            writeFile(elsewhere.filePath("days.csv"), "date,steps\n2009/07/20,8000\n");
        TestFolder other;
        const QString argument = command == "--import" ? csv : other.databasePath();
        const QByteArray before = fileBytes(w.db());
        const ChildRun run = program({command, argument, "--database", hard});
        QVERIFY2(run.status == 1 && run.err.contains("起動中"), qPrintable(said(run)));
        QCOMPARE(fileBytes(w.db()), before);
        QCOMPARE(fileBytes(hard), before);
        QVERIFY(!QFileInfo::exists(elsewhere.filePath("backups")));
    }

    // The window's CSV export refuses a backup copy as its target, however its path is spelt.
    void theWindowsExportLeavesTheBackupsAlone() {
        TestWindow w(kNow);
        w.start();
        const QString copy = backups::make(w.db(), kNow, backups::Kind::Manual);
        w.exportPath =
            QDir(w.folder.path()).filePath("./backups/../backups/" + QFileInfo(copy).fileName());
        const QByteArray before = fileBytes(copy);
        w.showPage("tabWalkRecord");
        QTest::mouseClick(w.find<QPushButton>("Button11"), Qt::LeftButton);
        QCOMPARE(fileBytes(copy), before);
        QVERIFY2(w.prompter.errors.join(' ').contains("使っているファイル"),
                 qPrintable(w.prompter.errors.join(' ')));
        QCOMPARE(QDir(QFileInfo(copy).absolutePath()).entryList({"*.zeltamora-*"}, QDir::Files),
                 QStringList());
    }

    // A failure names its cause and the user's own file, never a copy in the temporary folder, in
    // sentences that end in 「。」; nothing is written and nothing left.
    // The position is read in place, one moment of the file: no copy of the records is made,
    // so it answers even where no temporary folder can be written to.
    void statusReadsTheFileInPlace() {
        TestFolder folder;
        const QString nowhere = QDir(folder.path()).filePath("no-such-folder");
        const ChildRun run =
            program({"--status", "--database", folder.databasePath()}, temporaryFolderIs(nowhere));
        QVERIFY2(run.status == 0 && run.out.startsWith("challenge=1"), qPrintable(said(run)));
    }

    void aFailureSaysWhatHappened_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("told");
        QTest::newRow("the status of a damaged file") << "damaged"
                                                      << "壊れています";
        QTest::newRow("a CSV in two encodings") << "mixed"
                                                << "文字コードが混ざっている";
        // A full temporary folder is named as such, not taken for a database that is unreadable.
        QTest::newRow("a restore on a full disk")
            << "restore full"
            << "一時フォルダー \"%TEMP%\" に確認用の写しを作れません "
               "(ディスクの空き容量が足りません)";
        QTest::newRow("a report with a full temporary folder")
            << "report, temp full"
            << "一時フォルダー \"%TEMP%\" に読み取り用の写しを作れません: "
               "ディスクの空き容量が足りない";
        QTest::newRow("a report on a full disk") << "report full"
                                                 << "空き容量が足りません";
        // A view that would never end is not read at all: only real tables are.
        QTest::newRow("a reading that would never end") << "endless"
                                                        << "表ではありません";
        QTest::newRow("a report onto a backup copy") << "onto a copy"
                                                     << "使っているファイル";
        QTest::newRow("a report named as a folder") << "onto a folder"
                                                    << "フォルダーです";
    }
    void aFailureSaysWhatHappened() {
        QFETCH(QString, situation);
        QFETCH(QString, told);
        Command c;
        // On Windows a full drive of the run's own stands in for the preloaded library's full
        // folder: the report's own target there, or the temporary folder.
        std::optional<platformfaults::FullDisk> fullDrive;
#ifdef _WIN32
        if (situation.endsWith(u" full")) {
            fullDrive.emplace();
            if (fullDrive->folder().isEmpty()) QSKIP(platformfaults::FullDisk::kMissing);
        }
        const QString temp = situation.endsWith(u"temp full") || situation == u"restore full"
                                 ? fullDrive->folder()
                                 : c.temp.path();
#else
        const QString temp = c.temp.path();
#endif
        told.replace("%TEMP%", QDir::toNativeSeparators(temp));
        const QString db = c.folder.databasePath();
        const QString source = QDir(c.sources.path()).filePath("source");
        ChildRun run;
        if (situation == "damaged") {
            damageRootPage(db, "qvzelta:qvrecord");
            run = c.run("status");
        } else if (situation == "mixed") {
            writeFile(source, "日付,歩数\n" + QStringLiteral("2009/03/02,8000,散歩\n").toUtf8() +
                                  "2009/03/03,9000,\x8e\x55\x95\xe0\n");
            run = program({"--import", source, "--dry-run", "--database", db},
                          temporaryFolderIs(c.temp.path()));
        } else if (situation == "restore full" || situation == "report, temp full") {
            TestFolder chosen;
            const QStringList arguments =
                situation == "restore full"
                    ? QStringList{"--restore", chosen.databasePath(), "--database", db}
                    : c.arguments("report");
#ifdef _WIN32
            QVERIFY(fullDrive->fill());
            run = program(arguments, temporaryFolderIs(temp));
            QCOMPARE(QDir(temp).entryList({"zeltamora-*"}, QDir::AllEntries | QDir::Hidden),
                     QStringList());
#else
            run = programOnFullDisk(temp, arguments, temp);
#endif
        } else if (situation == "report full") {
#ifdef _WIN32
            c.report = writeFile(QDir(fullDrive->folder()).filePath("r.pdf"), "an earlier report");
            QVERIFY(fullDrive->fill());
            run = c.run("report");
            QCOMPARE(QDir(fullDrive->folder()).entryList({"*.zeltamora-*"}, QDir::Files),
                     QStringList());
#else
            run = programOnFullDisk(c.folder.path(), c.arguments("report"), c.temp.path());
#endif
        } else if (situation == "onto a copy" || situation == "onto a folder") {
            QStringList arguments = c.arguments("report");
            if (situation == "onto a copy") {
                const ChildRun backup = program({"--backup", "--database", db});
                QVERIFY2(backup.status == 0, qPrintable(said(backup)));
                arguments[3] = backup.out.section(": ", 1).trimmed();
            } else {
                arguments[3] = c.sources.path();
            }
            const QByteArray before = fileBytes(arguments[3]);
            run = program(arguments, temporaryFolderIs(c.temp.path()));
            QCOMPARE(fileBytes(arguments[3]), before);
            QDir(QDir(c.folder.path()).filePath("backups")).removeRecursively();
        } else {
            sqlOn(source, "CREATE TABLE MI_BAND_ACTIVITY_SAMPLE (TIMESTAMP, DEVICE_ID, STEPS)");
            sqlOn(source, "INSERT INTO MI_BAND_ACTIVITY_SAMPLE VALUES (1248000000, 1, 500)");
            sqlOn(source,
                  "CREATE VIEW WATCH_ACTIVITY_SAMPLE AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                  "SELECT i + 1 FROM n) SELECT i AS TIMESTAMP, 1 AS DEVICE_ID, i AS STEPS FROM n");
            run = program(
                {"--import", source, "--database", db},
                temporaryFolderIs(c.temp.path()) + QStringList{"ZELTAMORA_READ_LIMIT_SECONDS=2"});
        }
        QVERIFY2(run.status == 1 && run.err.contains(told), qPrintable(said(run)));
        // Nothing inside the temporary folder is named: the run's copies are no business of the
        // user's.
        QVERIFY2(!run.err.contains(QDir::toNativeSeparators(temp + '/')), qPrintable(said(run)));
        for (const QString& line : run.err.split('\n', Qt::SkipEmptyParts))
            QVERIFY2(line.endsWith(QStringLiteral("。")), qPrintable(line));
        if (situation == "damaged")
            QVERIFY2(run.err.contains(QDir::toNativeSeparators(db)), qPrintable(said(run)));
        QCOMPARE(fileBytes(c.report), QByteArray("an earlier report"));
        QVERIFY2(c.leftovers().isEmpty(), qPrintable(c.leftovers().join(' ')));
        QVERIFY(!QFileInfo::exists(QDir(c.folder.path()).filePath("backups")));
    }

    // Ctrl+C (or a request to end) at any instant: the run ends at once with one line, the report
    // is the earlier one or the new one whole, the records the old or the new ones, and nothing
    // of the run is left beside them or in the temporary folder.
    void anInterruptedCommandLeavesNothingHalf_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("signal");
        QTest::newRow("report, Ctrl+C") << "report" << SIGINT;
        QTest::newRow("import, Ctrl+C") << "import" << SIGINT;
        QTest::newRow("import, asked to end") << "import" << SIGTERM;
    }
    void anInterruptedCommandLeavesNothingHalf() {
        QFETCH(QString, which);
        QFETCH(int, signal);
        // Windows ends a command on any of its console's events with the status Ctrl+C has here.
#ifdef _WIN32
        const int interruptedStatus = 128 + SIGINT;
#else
        const int interruptedStatus = 128 + signal;
#endif
        const auto check = [&](const Command& c, int status, const QString& err,
                               const QString& seen) {
            QVERIFY2(status == interruptedStatus || status == 0, qPrintable(seen));
#ifdef _WIN32
            // Windows removes no file the work still has open: the run says so, and the next
            // start removes it.
            if (err.contains("次に起動したときに消します")) c.run("status");
#endif
            QVERIFY2(c.leftovers().isEmpty(), qPrintable(c.leftovers().join(' ') + seen));
            const QByteArray report = fileBytes(c.report);
            QVERIFY2(report == "an earlier report" || report.endsWith("%%EOF\n"), qPrintable(seen));
            const int held = records(c.folder.databasePath());
            QVERIFY2(held == 60 || held == 62, qPrintable(QString::number(held) + seen));
            // Interrupted only while its work is not done; once it is (the report in place, the
            // days stored), the command ends as it would and says what it did.
            const bool done = which == "report" ? report != "an earlier report" : held == 62;
            if (done) {
                QVERIFY2(status == 0 && !err.contains("中断"), qPrintable(seen));
            } else {
                QVERIFY2(status == interruptedStatus, qPrintable(seen));
                QVERIFY2(err.contains("中断しました") && err.count('\n') == 1, qPrintable(seen));
            }
            QCOMPARE(sqlOn(c.folder.databasePath(), "PRAGMA integrity_check"), QStringList{"ok"});
        };
#ifdef _WIN32
        // No kill point can be preloaded: Ctrl+C is pressed in the command's console as soon as
        // each stage of its work shows, one run a stage.
        const auto how = signal == SIGINT ? platformfaults::Interruption::CtrlC
                                          : platformfaults::Interruption::AskedToEnd;
        platformfaults::shareConsoleWithChildren();
        if (!platformfaults::interrupt(0, how))
            QSKIP(qPrintable(QStringLiteral("the system sends this console no such event "
                                            "(GenerateConsoleCtrlEvent: error %1)")
                                 .arg(GetLastError())));
        int interrupted = 0;
        for (const auto& [stage, reached] : commandStages()) {
            Command c;
            QProcess run;
            c.start(run, which);
            QVERIFY(run.waitForStarted(kPatientMs));
            const bool pressed = actWhenReached(
                run, [&c, &reached = reached] { return reached(c); },
                [how] { platformfaults::interrupt(0, how); });
            QVERIFY(run.state() == QProcess::NotRunning || run.waitForFinished(kPatientMs));
            const QString err =
                QString::fromUtf8(run.readAllStandardError()).replace(QStringLiteral("\r\n"), "\n");
            const QString seen = QStringLiteral(" as %1 showed (%2): status %3: %4")
                                     .arg(stage, pressed ? "pressed" : "ended first")
                                     .arg(run.exitCode())
                                     .arg(err);
            check(c, run.exitCode(), err, seen);
            if (QTest::currentTestFailed()) return;
            interrupted += run.exitCode() == interruptedStatus ? 1 : 0;
        }
        qInfo("%s: %d of the runs interrupted", qPrintable(which), interrupted);
#else
        const int calls = Command().changingCalls(which);
        QVERIFY(calls > 5);
        for (const int at : sweepPoints(calls)) {
            Command c;
            const ChildRun run =
                c.run(which, {"LD_PRELOAD=" ZELTAMORA_KILLPOINT,
                              QStringLiteral("ZELTAMORA_KILL_AT=%1").arg(at),
                              QStringLiteral("ZELTAMORA_KILL_SIGNAL=%1").arg(signal)});
            check(c, run.status, run.err,
                  QStringLiteral("at %1 of %2: %3").arg(at).arg(calls).arg(said(run)));
            if (QTest::currentTestFailed()) return;
        }
#endif
    }

    // A reader that stops reading (`--status | head -1`) neither kills the command nor leaves
    // its copies behind.
    void anOutputNoOneReadsEndsNothingHalf() {
#ifdef _WIN32
        QSKIP("a pipe without a reader ends no program on Windows");
#else
        Command c;
        int ends[2];
        QVERIFY(::pipe(ends) == 0);
        ::close(ends[0]);  // no one will ever read what the command writes
        const int writeEnd = ends[1];
        QProcess p;
        p.setProcessEnvironment(
            childEnvironment({"QT_QPA_PLATFORM=offscreen", "TMPDIR=" + c.temp.path()}));
        p.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
        p.start(QStringLiteral(ZELTAMORA_PROGRAM), c.arguments("status"));
        const bool ended = p.waitForFinished(120000);
        ::close(writeEnd);
        QVERIFY(ended);
        QVERIFY2(p.exitStatus() == QProcess::NormalExit, qPrintable(p.readAllStandardError()));
        QVERIFY2(c.leftovers().isEmpty(), qPrintable(c.leftovers().join(' ')));
#endif
    }

    // Folders another user makes under the runs' names, as many as they like, neither stop a
    // command nor are touched by its clean-up.
    void anotherUsersFoldersNeitherStopNorAreTouched() {
#ifdef _WIN32
        QSKIP("each user has a temporary folder of their own");
#else
        if (::geteuid() != 0) QSKIP("only root can make folders of another user");
        Command c;
        const QDir temp(c.temp.path());
        QStringList theirs;
        for (int i = 0; i < 300; ++i) {
            const QString name = QStringLiteral("zeltamora-run-%1").arg(i, 6, 10, QChar(u'0'));
            QVERIFY(temp.mkdir(name));
            if (::chown(QFile::encodeName(temp.filePath(name)).constData(), 65534, 65534) != 0)
                QSKIP("no other user to give a folder to here (a user namespace)");
            theirs << name;
        }
        for (const QString& which : {QStringLiteral("import"), QStringLiteral("report")}) {
            const ChildRun run = c.run(which);
            QVERIFY2(run.status == 0, qPrintable(said(run)));
        }
        QCOMPARE(temp.entryList({"zeltamora-*"}, QDir::Dirs | QDir::Hidden), theirs);
#endif
    }

    // A run killed outright leaves what it was making (a report beside its target, a copy of
    // the records trying a crash's journal); the next run of the program removes it.
    void whatAKilledRunLeftTheNextRemoves_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("journalBeside");
        QTest::addColumn<bool>("anotherTemporaryFolder");
        QTest::newRow("report onto an existing file") << "report" << false << false;
        QTest::newRow("a start trying a journal on a copy") << "import" << true << false;
        // What the killed run copied stays in a temporary folder no later run looks into; the
        // report it was making beside its target does not.
        QTest::newRow("report, the next run with another temporary folder")
            << "report" << false << true;
    }
    void whatAKilledRunLeftTheNextRemoves() {
        QFETCH(QString, which);
        QFETCH(bool, journalBeside);
        QFETCH(bool, anotherTemporaryFolder);
        // The next run, and what it must leave.
        const auto checkTheNext = [&](const Command& c, const QString& seen) {
            const QTemporaryDir anotherTemp;
            if (anotherTemporaryFolder)
                program(c.arguments("status"), temporaryFolderIs(anotherTemp.path()));
            else
                c.run("status");
            QStringList left = anotherTemporaryFolder ? c.leftoversBeside() : c.leftovers();
            left.removeAll(QFileInfo(c.folder.databasePath()).fileName() + "-journal");
            QVERIFY2(left.isEmpty(), qPrintable(seen + left.join(' ')));
        };
#ifdef _WIN32
        // No call can be chosen: killed (TerminateProcess) as each stage of its work shows.
        for (const auto& [stage, reached] : commandStages()) {
            Command c;
            if (journalBeside)
                writeFile(c.folder.databasePath() + "-journal", "left by no transaction");
            QProcess run;
            c.start(run, which);
            QVERIFY(run.waitForStarted(kPatientMs));
            const bool killed = actWhenReached(
                run, [&c, &reached = reached] { return reached(c); }, [&run] { run.kill(); });
            if (run.state() != QProcess::NotRunning) run.waitForFinished(kPatientMs);
            checkTheNext(c, QStringLiteral("killed as %1 showed (%2): ")
                                .arg(stage, killed ? "killed" : "ended first"));
            if (QTest::currentTestFailed()) return;
        }
#else
        Command counting;
        if (journalBeside)
            writeFile(counting.folder.databasePath() + "-journal", "left by no transaction");
        const int calls = counting.changingCalls(which);
        QVERIFY(calls > 5);
        for (const int at : sweepPoints(calls)) {
            Command c;
            if (journalBeside)
                writeFile(c.folder.databasePath() + "-journal", "left by no transaction");
            c.run(which, {"LD_PRELOAD=" ZELTAMORA_KILLPOINT,
                          QStringLiteral("ZELTAMORA_KILL_AT=%1").arg(at)});
            checkTheNext(c, QStringLiteral("at %1 of %2: ").arg(at).arg(calls));
            if (QTest::currentTestFailed()) return;
        }
#endif
    }
};

QTEST_MAIN(TestSteadiness)
#include "test_steadiness.moc"
