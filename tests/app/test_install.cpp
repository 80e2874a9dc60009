/*
 * Checks which folder the database and the report definition are taken from, and what an installed
 * copy of the program does for a new user. Some tests call the folder functions, the window and
 * the command line in-process; others start the installed program as a child and judge it by exit
 * code, output and the files it leaves. On Linux one staged installation is made before the first
 * test and shared by those that run the installed program, while the Windows package is expected
 * ready-made. Each test works in temporary folders of its own, so neither the tester's home nor
 * the system folders serve as the data folder.
 */
#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include "app/commandline.h"
#include "app/datalocation.h"
#include "support/fixtures.h"
#include "support/platformfaults.h"
#include "support/testwindow.h"
#include "ui/window/tform1.h"

namespace {
// A throwaway set of the three places the program looks in. `root` has to stay declared before
// `folders`, whose initialisers build their paths from it. The user's folder is deliberately not
// made, so a test can tell whether the code under test made it.
struct Folders {
    QTemporaryDir root;
    DataFolders folders{root.filePath("bin"), root.filePath("home/.local/share/zeltamora"),
                        root.filePath("share/zeltamora")};
    Folders() {
        QDir().mkpath(folders.program);
        QDir().mkpath(folders.package);
    }
    // Puts the shipped database into a folder under any name. The report tests pass
    // WalkRecord.rav, so that file holds database bytes; this is enough where only the presence of
    // the name counts. QFile::copy makes no folders and replaces no file, so the folder must exist
    // and the name must still be free there.
    void ship(const QString& folder, const char* name = "qvzelta.nx1") const {
        QFile::copy(QStringLiteral(ZELTAMORA_SHIPPED_DB), QDir(folder).filePath(name));
    }
};
}  // namespace

// `stage_` is the state the slots share: initTestCase fills it, and the tests of the installed
// program read from its usr folder. On Windows it stays empty, which is why those tests skip
// themselves there before touching it.
class TestInstall : public QObject {
    Q_OBJECT
    QTemporaryDir stage_;

    // The installed program run by a user with the given home, without a display.
    static QProcessEnvironment userEnvironment(const QString& home) {
        QProcessEnvironment user = QProcessEnvironment::systemEnvironment();
        user.insert("HOME", home);
        // This variable takes precedence over HOME/.local/share, so a value inherited from the
        // tester would lead the program away from the temporary home.
        user.remove("XDG_DATA_HOME");
        user.insert("QT_QPA_PLATFORM", "offscreen");
        return user;
    }

  private slots:
    // Both the program's and the package's folder hold a database here, so the result shows
    // precedence and not merely which file exists.
    void aDatabaseBesideTheProgramIsTheOneUsed() {
        Folders f;
        f.ship(f.folders.program);
        f.ship(f.folders.package);
        QCOMPARE(databaseFolderFor(f.folders), f.folders.program);
        QVERIFY(!QDir(f.folders.user).exists());  // nothing copied
    }

    void theFirstStartCopiesTheShippedDatabaseAndNeverReplacesIt() {
        Folders f;
        f.ship(f.folders.package);
        // Read-only, as a packaged file is for an ordinary user. QFile::copy carries permissions
        // over to the copy, so the owner's write permission checked below has to be given by the
        // code under test.
        QFile::setPermissions(QDir(f.folders.package).filePath("qvzelta.nx1"),
                              QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        QCOMPARE(databaseFolderFor(f.folders), f.folders.user);
        const QString mine = QDir(f.folders.user).filePath("qvzelta.nx1");
        QCOMPARE(fileBytes(mine), fileBytes(QStringLiteral(ZELTAMORA_SHIPPED_DB)));
        QVERIFY(QFileInfo(mine).permissions() & QFile::WriteOwner);  // the user's own copy
        // Makes the user's file differ from the shipped one. Copying again on the second call
        // would then show up as changed bytes.
        sqlOn(mine, R"(UPDATE "qvzelta:gbasic" SET bsc_name='わたし')");
        const QByteArray changed = fileBytes(mine);
        QCOMPARE(databaseFolderFor(f.folders), f.folders.user);
        QCOMPARE(fileBytes(mine), changed);  // a later start opens it as it is
    }

    // Adds the definition to one place at a time, from the weakest to the strongest: package, then
    // user, then program. Each addition must change the answer, so the four comparisons together
    // fix the whole order.
    void theReportDefinitionIsFoundInOrder() {
        Folders f;
        // Made by hand because ship() cannot create the folder it copies into.
        QDir().mkpath(f.folders.user);
        QCOMPARE(reportFolderFor(f.folders), f.folders.program);  // none: the program's
        f.ship(f.folders.package, "WalkRecord.rav");
        QCOMPARE(reportFolderFor(f.folders), f.folders.package);
        f.ship(f.folders.user, "WalkRecord.rav");
        QCOMPARE(reportFolderFor(f.folders), f.folders.user);
        f.ship(f.folders.program, "WalkRecord.rav");
        QCOMPARE(reportFolderFor(f.folders), f.folders.program);
    }

    // Qt Test calls this slot once before the tests, wherever it stands in the class, and runs
    // none of them if a check in it fails.
    void initTestCase() {
#ifdef _WIN32
        return;  // the stage_windows_package test installed the package beforehand
#endif
        // cmake --install into a staging folder, as the package does.
        QProcess install;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // CMake puts DESTDIR in front of the prefix: with /usr, the program lands in the staging
        // folder's usr/bin and the real /usr is left alone.
        env.insert("DESTDIR", stage_.path());
        install.setProcessEnvironment(env);
        install.start(QStringLiteral(ZELTAMORA_CMAKE),
                      {"--install", QStringLiteral(ZELTAMORA_BUILD_DIR), "--prefix", "/usr"});
        // False both when time runs out and when cmake could not be started, so the exit code is
        // read only after a real end.
        QVERIFY(install.waitForFinished(kPatientMs));
        QCOMPARE(install.exitCode(), 0);
    }

    // First checks what was installed, then starts the program twice with the same home. The first
    // start must create the user's data with private permissions, the second must go on with that
    // same data.
    void theInstalledProgramKeepsEachUsersDataInTheirFolder() {
        SKIP_ON_WINDOWS("the Debian package (the Windows one: theWindowsPackageWorksByItself)");
        const QDir usr(stage_.filePath("usr"));
        for (const char* file :
             {"bin/zeltamora", "share/zeltamora/qvzelta.nx1", "share/zeltamora/WalkRecord.rav",
              "share/applications/zeltamora.desktop",
              "share/metainfo/io.github.zeltamora.Zeltamora.metainfo.xml",
              "share/icons/hicolor/scalable/apps/zeltamora.svg",
              "share/icons/hicolor/16x16/apps/zeltamora.png",
              "share/icons/hicolor/48x48/apps/zeltamora.png",
              "share/icons/hicolor/256x256/apps/zeltamora.png"})
            QVERIFY2(QFileInfo::exists(usr.filePath(file)), file);
        QCOMPARE(sqlOn(usr.filePath("share/zeltamora/qvzelta.nx1"),
                       R"(SELECT count(*) FROM "qvzelta:qvrecord")"),
                 QStringList{"0"});  // shipped without anyone's records
        for (const auto& [tool, arguments] :
             {std::pair{QStringLiteral("desktop-file-validate"),
                        QStringList{usr.filePath("share/applications/zeltamora.desktop")}},
              std::pair{QStringLiteral("appstreamcli"),
                        QStringList{"validate", "--no-net",
                                    usr.filePath("share/metainfo/"
                                                 "io.github.zeltamora.Zeltamora.metainfo.xml")}}}) {
            // The validators are optional: a machine without one passes over that check instead of
            // failing. Where the tool is present, it must end with 0.
            if (QStandardPaths::findExecutable(tool).isEmpty()) continue;
            QVERIFY2(QProcess::execute(tool, arguments) == 0, qPrintable(tool));
        }

        // Started by a user with an empty home: the shipped data is copied into their folder.
        QTemporaryDir home;
        const QString mine = home.filePath(".local/share/zeltamora/qvzelta.nx1");
        // Starts the program, waits until the usage log holds `expectedRuns` rows in all and a
        // backup exists, then ends it. The count is a running total, not the rows of this start: 1
        // after the first, 2 after the second. The test for the file comes first so that no query
        // runs before the database is there.
        auto startOnce = [&](int expectedRuns) {
            QProcess program;
            program.setProcessEnvironment(userEnvironment(home.path()));
            program.start(usr.filePath("bin/zeltamora"), {});
            QVERIFY(program.waitForStarted(kPatientMs));
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(mine) &&
                                         sqlOn(mine, R"(SELECT count(*) FROM "qvzelta:gcount")") ==
                                             QStringList{QString::number(expectedRuns)},
                                     kPatientMs);
            // The day's copy, made beside the start, is complete before the program ends.
            QTRY_VERIFY_WITH_TIMEOUT(!QDir(home.filePath(".local/share/zeltamora/backups"))
                                          .entryList({"*.nx1"}, QDir::Files)
                                          .isEmpty(),
                                     kPatientMs);
            // The program is a window that would wait for its user, so the test has to end it.
            program.kill();
            program.waitForFinished(kPatientMs);
        };
        // Child processes inherit the umask. Under 022, new files would ordinarily be 0644 and
        // folders 0755, so the private modes below must come from the program itself. A stricter
        // mask on the test machine, such as 077, would give 0600 and 0700 anyway and prove
        // nothing.
        const mode_t umaskBefore = ::umask(022);  // the usual umask: readable by everyone
        // Restores the mask also when a failed check leaves the test early; the later tests run in
        // this same process.
        const auto restoreUmask = qScopeGuard([&] { ::umask(umaskBefore); });
        startOnce(1);
        // Everything the program made of the user's data is theirs alone: the folder and
        // backups 0700, the database and its lock 0600, a checked copy read-only 0400.
        const QString data = QFileInfo(mine).absolutePath();
        // Hidden entries and subfolders are included, so a leftover temporary or journal file
        // would lengthen the list and fail the comparison.
        QDirIterator made(data, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                          QDirIterator::Subdirectories);
        QStringList modes;
        while (made.hasNext()) {
            const QString path = made.next();
            // The mode is written in base 8, so 0600, which is 384 in decimal, reads as 600.
            modes << QStringLiteral("%1 %2")
                         .arg(QDir(data).relativeFilePath(path))
                         .arg(fileMode(path), 0, 8);
        }
        // The directory iterator promises no order, and the comparison is with a fixed list.
        modes.sort();
        // The backup's name is not fixed, so it is read from the folder. first() has an entry to
        // take because startOnce waited for one, and the four expected lines allow just one copy.
        const QString copy = QDir(data + "/backups").entryList({"*.nx1"}, QDir::Files).first();
        QCOMPARE(modes, QStringList({"backups 700", "backups/" + copy + " 400", "qvzelta.nx1 600",
                                     "qvzelta.nx1.lock 600"}));
        // Marks the file before the second start. A fresh copy would have lost this name, and its
        // usage count would begin again at 1 instead of reaching 2.
        sqlOn(mine, R"(UPDATE "qvzelta:gbasic" SET bsc_name='わたし')");
        startOnce(2);  // the same file, not a new copy
        QCOMPARE(sqlOn(mine, R"(SELECT bsc_name FROM "qvzelta:gbasic")"), QStringList{"わたし"});
    }

    // The Windows package as the installer installs it: the program runs from it alone, with
    // only Windows' own folders on its path and no Qt setting inherited, and every command and
    // the window work with what it holds (a missing library or plugin shows a box that waits).
    void theWindowsPackageWorksByItself() {
#ifndef _WIN32
        QSKIP("the Windows package");
#else
        const QDir stage(QStringLiteral(ZELTAMORA_WINDOWS_STAGE));
        for (const char* file :
             {"zeltamora.exe", "qt.conf", "share/qvzelta.nx1", "share/WalkRecord.rav",
              "plugins/platforms/qwindows.dll", "plugins/sqldrivers/qsqlite.dll",
              "plugins/styles/qwindowsvistastyle.dll", "translations/qtbase_ja.qm"})
            QVERIFY2(QFileInfo::exists(stage.filePath(file)), file);
        QTemporaryDir data;
        const QString db = data.filePath("qvzelta.nx1");
        QVERIFY(QFile::copy(QStringLiteral(ZELTAMORA_SHIPPED_DB), db));
        // The copy takes over the shipped file's permissions, which may be read-only; the rows
        // added next need it writable.
        QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
        sqlOn(db, insertDays(0, 60));
        QProcessEnvironment alone = QProcessEnvironment::systemEnvironment();
        // Replaces the whole path, so a library found only through the developer's own path counts
        // as missing here.
        alone.insert("PATH", "C:\\windows\\system32;C:\\windows");
        for (const char* inherited :
             {"QT_QPA_PLATFORM", "QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH"})
            alone.remove(QString::fromLatin1(inherited));
        const auto start = [&](QProcess& program, const QStringList& arguments) {
            program.setProcessEnvironment(alone);
            program.start(stage.filePath("zeltamora.exe"), arguments);
        };
        // Runs one command and returns its exit code, a space, then stdout and stderr joined. One
        // prefix check can therefore cover both result and output: "0 challenge=1" means it ended
        // with 0 and printed that first. A run that does not end gives a text without a leading "0
        // ", so the callers' checks fail.
        const auto command = [&](const QStringList& arguments) {
            QProcess program;
            start(program, arguments);
            if (!program.waitForFinished(120000)) {  // a box waiting for a click
                program.kill();
                program.waitForFinished();
                return QStringLiteral("did not end");
            }
            // The two outputs go in through a single arg() call, so a percent sign with a digit in
            // the program's own text is not taken for a placeholder.
            return QStringLiteral("%1 %2%3")
                .arg(program.exitCode())
                .arg(QString::fromUtf8(program.readAllStandardOutput()),
                     QString::fromUtf8(program.readAllStandardError()));
        };
        const QString status = command({"--status", "--database", db});
        QVERIFY2(status.startsWith("0 challenge=1"), qPrintable(status));
        // A report drawn on the platform Windows has, in fonts it carries: the off-screen
        // platform has no font on Windows and draws every glyph as a box.
        const QString pdf = data.filePath("report.pdf");
        // From 1 January to 1 March 2009 is 31 + 28 + 1 = 60 days, the number given to insertDays;
        // the import below adds 2 March, the day after.
        const QString report =
            command({"--report-pdf", "2009-01-01", "2009-03-01", pdf, "--database", db});
        QVERIFY2(report.startsWith("0 "), qPrintable(report));
        // This is the PDF key under which a TrueType font is embedded, so finding it in the file
        // shows that the glyphs travel with the report.
        QVERIFY2(fileBytes(pdf).contains("/FontFile2"), "the report carries no font");
        // Every other command, as a user types them in a console.
        const QString csv = data.filePath("歩数.csv");
        QFile days(csv);
        QVERIFY(days.open(QIODevice::WriteOnly));
        days.write("日付,歩数\r\n2009/03/02,8000\r\n");
        // Closing writes out what is still buffered; the child process reads the file next.
        days.close();
        // The order matters: the dry run comes before the real import of the same file, and a
        // backup is made before the backups are listed and one is restored.
        for (const QStringList& arguments :
             {QStringList{"--import", csv, "--dry-run", "--database", db},
              QStringList{"--import", csv, "--database", db},
              QStringList{"--backup", "--database", db},
              QStringList{"--list-backups", "--database", db}, QStringList{"--help"},
              QStringList{"--version"}}) {
            const QString said = command(arguments);
            QVERIFY2(said.startsWith("0 "), qPrintable(arguments.join(' ') + ": " + said));
        }
        const QStringList copies =
            QDir(data.filePath("backups")).entryList({"*.nx1"}, QDir::Files, QDir::Name);
        QVERIFY(!copies.isEmpty());
        const QString restored =
            command({"--restore", data.filePath("backups/" + copies.first()), "--database", db});
        QVERIFY2(restored.startsWith("0 "), qPrintable(restored));
        // The window: it starts, counts the start and backs the file up, as a user's first start.
        QProcess window;
        start(window, {"--database", db});
        QVERIFY(window.waitForStarted(kPatientMs));
        // Exactly one row also means that none of the commands before, nor the restored copy, had
        // counted a start.
        QTRY_VERIFY_WITH_TIMEOUT(
            sqlOn(db, R"(SELECT count(*) FROM "qvzelta:gcount")") == QStringList{"1"}, 120000);
        window.kill();
        window.waitForFinished(kPatientMs);
#endif
    }

    void anotherDatabaseFileByName() {
        QTemporaryDir dir;
        const QString other = dir.filePath("mine-2026.nx1");
        QVERIFY(QFile::copy(QStringLiteral(ZELTAMORA_SHIPPED_DB), other));
        QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner);
        FakeClock clock(QDateTime(QDate(2009, 10, 20), QTime(21, 0)));
        RecordingPrompter prompter;
        // The folder given does not exist, so a form that opens without errors and registers a day
        // can only have worked from `databaseFile`.
        FormServices services{QStringLiteral("/nonexistent"), &clock, &prompter};
        services.databaseFile = other;
        {
            TForm1 form(services);
            QCOMPARE(prompter.errors, QStringList());
            registerDay(form, QDate(2009, 10, 20), "8000");
        }
        QCOMPARE(sqlOn(other, R"(SELECT rcd_footstep FROM "qvzelta:qvrecord")"),
                 QStringList{"8000"});
        QVERIFY(QFileInfo::exists(dir.filePath("backups")));  // the backups follow it

        // The same command on a present and on an absent file: 0 for the first, 1 for the second.
        // A misuse of the options gives 2 instead, as the table further down expects.
        for (const auto& [file, status] :
             {std::pair{other, 0}, std::pair{dir.filePath("missing.nx1"), 1}}) {
            QString printed, said;
            QTextStream out(&printed), err(&said);
            QCOMPARE(commandline::run({"zeltamora", "--database", file, "--list-backups"},
                                      QStringLiteral("/nonexistent"), clock, out, err),
                     status);
        }
        // The option is also read when name and value are joined by an equals sign; the runs above
        // pass them as two arguments.
        QCOMPARE(commandline::databaseFileOption({"zeltamora", "--database=x.nx1"}),
                 QStringLiteral("x.nx1"));
    }

    void thePackageIsCleanForDebian() {
        SKIP_ON_WINDOWS("the Debian package (the Windows one: theWindowsPackageWorksByItself)");
        for (const char* tool : {"lintian", "dpkg-shlibdeps"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed (./test.sh installs it)")
                                     .arg(QString::fromLatin1(tool))));
        QTemporaryDir out;
        QProcess cpack;
        // The archive library names files in the locale's character set: in a locale the
        // machine lacks (plain ASCII then), a temporary folder beyond ASCII cannot be packed.
        QProcessEnvironment utf8 = QProcessEnvironment::systemEnvironment();
        utf8.insert("LC_ALL", "C.UTF-8");
        cpack.setProcessEnvironment(utf8);
        // cpack reads its configuration from the working directory, while -B sends the package to
        // the temporary folder.
        cpack.setWorkingDirectory(QStringLiteral(ZELTAMORA_BUILD_DIR));
        cpack.start(QStringLiteral(ZELTAMORA_CPACK), {"-G", "DEB", "-B", out.path()});
        QVERIFY(cpack.waitForFinished(kPatientMs));
        QVERIFY2(cpack.exitCode() == 0, cpack.readAllStandardError().constData());
        const QStringList debs = QDir(out.path()).entryList({"zeltamora_1.0_*.deb"}, QDir::Files);
        // More than one match would leave it open which package lintian is to judge.
        QCOMPARE(debs.size(), 1);
        QProcess lintian;
        // Lintian garbles a temporary folder's name beyond ASCII and then finds nothing in it.
        QProcessEnvironment lintianEnvironment = utf8;
        lintianEnvironment.insert("TMPDIR", "/tmp");
        lintian.setProcessEnvironment(lintianEnvironment);
        lintian.start("lintian", {"--fail-on", "error,warning", out.filePath(debs.first())});
        QVERIFY(lintian.waitForFinished(kPatientMs));
        const QString said = QString::fromUtf8(lintian.readAllStandardOutput());
        // The output is searched as well as the exit code: lintian begins a finding's line with E:
        // or W:, and the multiline option lets ^ match at the start of each line, not only of the
        // whole text.
        QVERIFY2(lintian.exitCode() == 0 && !said.contains(QRegularExpression(
                                                "^[EW]: ", QRegularExpression::MultilineOption)),
                 qPrintable(said));
    }

    // Each row gives the arguments, the exit code and a text for each stream. An empty text is a
    // strict demand for silence: help and version must leave stderr empty, and a refused call must
    // leave stdout empty and end with 2.
    void theCommandLineAsUnixUsersExpect_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("printed");  // a text stdout holds; empty: nothing at all
        QTest::addColumn<QString>("said");     // a text stderr holds; empty: nothing at all
        const QString more = QStringLiteral("詳しくは zeltamora --help");
        for (const char* help : {"--help", "-h"})
            QTest::newRow(help) << QStringList{help} << 0 << "使い方: zeltamora"
                                << "";
        for (const char* version : {"--version", "-v", "-V"})
            QTest::newRow(version) << QStringList{version} << 0 << "Zeltamora 1.0"
                                   << "";
        QTest::newRow("unknown long option") << QStringList{"--bogus"} << 2 << ""
                                             << "不明なオプションです: --bogus。\n" + more;
        QTest::newRow("unknown short option") << QStringList{"-x"} << 2 << ""
                                              << "不明なオプションです: -x。\n" + more;
        // The message must name the option without its value, --bogus for --bogus=1. As stdout has
        // to stay empty, the valid command beside it must not have printed its list.
        QTest::newRow("unknown beside a command")
            << QStringList{"--list-backups", "--bogus=1"} << 2 << ""
            << "--bogus。\n" + more;
        QTest::newRow("a value missing") << QStringList{"--import"} << 2 << "" << more;
        QTest::newRow("two commands") << QStringList{"--backup", "--list-backups"} << 2 << ""
                                      << "どれか1つ";
        QTest::newRow("an import option alone") << QStringList{"--dry-run"} << 2 << ""
                                                << "--dry-run は --import ファイル と一緒に";
        QTest::newRow("a stray argument") << QStringList{"notes.txt"} << 2 << ""
                                          << "余分な引数";
    }
    void theCommandLineAsUnixUsersExpect() {
        SKIP_ON_WINDOWS("the Debian package (the Windows one: theWindowsPackageWorksByItself)");
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, printed);
        QFETCH(QString, said);
        // The installed program and a new user: nothing beside the program to find.
        QTemporaryDir home;
        QProcess program;
        program.setProcessEnvironment(userEnvironment(home.path()));
        program.start(stage_.filePath("usr/bin/zeltamora"), arguments);
        QVERIFY(program.waitForFinished(kPatientMs));  // never a window that waits for the user
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        const QString err = QString::fromUtf8(program.readAllStandardError());
        // Given as a condition with a message, so that a wrong exit code shows what the program
        // printed on both streams.
        QVERIFY2(program.exitCode() == status, qPrintable(out + err));
        QVERIFY2(printed.isEmpty() ? out.isEmpty() : out.contains(printed), qPrintable(out));
        QVERIFY2(said.isEmpty() ? err.isEmpty() : err.contains(said), qPrintable(err));
        // Nothing made for the user: no data folder, no copy of the database.
        QCOMPARE(
            QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }

    // Takes the list of options from the help text itself, so an option added there is at once
    // required in both manual pages.
    void theHelpNamesEveryOption() {
        SKIP_ON_WINDOWS("the Debian package (the Windows one: theWindowsPackageWorksByItself)");
        // Every option the program reads is in --help and in both manual pages.
        QProcess help;
        help.start(stage_.filePath("usr/bin/zeltamora"), {"--help"});
        QVERIFY(help.waitForFinished(kPatientMs));
        const QString usage = QString::fromUtf8(help.readAllStandardOutput());
        QStringList options;
        // The look-behind lets a match start only where no word character or hyphen stands before
        // it: --dry-run is captured whole, and its inner -run is not taken as an option.
        static const QRegularExpression option(QStringLiteral("(?<![\\w-])--?[A-Za-z][a-z-]*"));
        for (auto it = option.globalMatch(usage); it.hasNext();) options << it.next().captured();
        options.removeDuplicates();
        // Guards the loops below: with an empty or unreadable help text the list would be empty
        // and every page would pass.
        QVERIFY2(options.size() >= 14, qPrintable(options.join(' ')));
        for (const char* page :
             {"share/man/man1/zeltamora.1.gz", "share/man/ja/man1/zeltamora.1.gz"}) {
            QProcess read;
            read.start("gzip", {"-dc", stage_.filePath("usr/" + QString::fromLatin1(page))});
            QVERIFY(read.waitForFinished(kPatientMs));
            // roff writes a minus sign in an option as "\-".
            const QString text =
                QString::fromUtf8(read.readAllStandardOutput()).replace(QStringLiteral("\\-"), "-");
            // An absent or unreadable page gives no text; this check reports the page itself
            // rather than its first option.
            QVERIFY2(!text.isEmpty(), page);
            for (const QString& name : options)
                QVERIFY2(text.contains(name), qPrintable(QStringLiteral("%1: %2").arg(page, name)));
        }
    }
};

// The variant with a full QApplication, which the widgets of TForm1 need.
QTEST_MAIN(TestInstall)
#include "test_install.moc"
