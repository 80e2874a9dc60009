#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include "app/commandline.h"
#include "app/datalocation.h"
#include "app/tform1.h"
#include "support/fixtures.h"
#include "support/testwindow.h"

namespace {
struct Folders {
    QTemporaryDir root;
    DataFolders folders{root.filePath("bin"), root.filePath("home/.local/share/zeltamora"),
                        root.filePath("share/zeltamora")};
    Folders() {
        QDir().mkpath(folders.program);
        QDir().mkpath(folders.package);
    }
    void ship(const QString& folder, const char* name = "qvzelta.nx1") const {
        QFile::copy(QStringLiteral(ZELTAMORA_SHIPPED_DB), QDir(folder).filePath(name));
    }
};
}  // namespace

class TestInstall : public QObject {
    Q_OBJECT
  private slots:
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
        QFile::setPermissions(QDir(f.folders.package).filePath("qvzelta.nx1"),
                              QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        QCOMPARE(databaseFolderFor(f.folders), f.folders.user);
        const QString mine = QDir(f.folders.user).filePath("qvzelta.nx1");
        QCOMPARE(fileBytes(mine), fileBytes(QStringLiteral(ZELTAMORA_SHIPPED_DB)));
        QVERIFY(QFileInfo(mine).permissions() & QFile::WriteOwner);  // the user's own copy
        sqlOn(mine, R"(UPDATE "qvzelta:gbasic" SET bsc_name='わたし')");
        const QByteArray changed = fileBytes(mine);
        QCOMPARE(databaseFolderFor(f.folders), f.folders.user);
        QCOMPARE(fileBytes(mine), changed);  // a later start opens it as it is
    }

    void theReportDefinitionIsFoundInOrder() {
        Folders f;
        QDir().mkpath(f.folders.user);
        QCOMPARE(reportFolderFor(f.folders), f.folders.program);  // none: the program's
        f.ship(f.folders.package, "WalkRecord.rav");
        QCOMPARE(reportFolderFor(f.folders), f.folders.package);
        f.ship(f.folders.user, "WalkRecord.rav");
        QCOMPARE(reportFolderFor(f.folders), f.folders.user);
        f.ship(f.folders.program, "WalkRecord.rav");
        QCOMPARE(reportFolderFor(f.folders), f.folders.program);
    }

    void theInstalledProgramKeepsEachUsersDataInTheirFolder() {
        // cmake --install into a staging folder, as the package does.
        QTemporaryDir stage;
        QProcess install;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DESTDIR", stage.path());
        install.setProcessEnvironment(env);
        install.start(QStringLiteral(ZELTAMORA_CMAKE),
                      {"--install", QStringLiteral(ZELTAMORA_BUILD_DIR), "--prefix", "/usr"});
        QVERIFY(install.waitForFinished(120000));
        QCOMPARE(install.exitCode(), 0);
        const QDir usr(stage.filePath("usr"));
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
            if (QStandardPaths::findExecutable(tool).isEmpty()) continue;
            QVERIFY2(QProcess::execute(tool, arguments) == 0, qPrintable(tool));
        }

        // Started by a user with an empty home: the shipped data is copied into their folder.
        QTemporaryDir home;
        const QString mine = home.filePath(".local/share/zeltamora/qvzelta.nx1");
        auto startOnce = [&](int expectedRuns) {
            QProcess program;
            QProcessEnvironment user = QProcessEnvironment::systemEnvironment();
            user.insert("HOME", home.path());
            user.remove("XDG_DATA_HOME");
            user.insert("QT_QPA_PLATFORM", "offscreen");
            program.setProcessEnvironment(user);
            program.start(usr.filePath("bin/zeltamora"), {});
            QVERIFY(program.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(mine) &&
                                         sqlOn(mine, R"(SELECT count(*) FROM "qvzelta:gcount")") ==
                                             QStringList{QString::number(expectedRuns)},
                                     30000);
            program.kill();
            program.waitForFinished();
        };
        startOnce(1);
        sqlOn(mine, R"(UPDATE "qvzelta:gbasic" SET bsc_name='わたし')");
        startOnce(2);  // the same file, not a new copy
        QCOMPARE(sqlOn(mine, R"(SELECT bsc_name FROM "qvzelta:gbasic")"), QStringList{"わたし"});
    }

    void anotherDatabaseFileByName() {
        QTemporaryDir dir;
        const QString other = dir.filePath("mine-2026.nx1");
        QVERIFY(QFile::copy(QStringLiteral(ZELTAMORA_SHIPPED_DB), other));
        QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner);
        FakeClock clock(QDateTime(QDate(2009, 10, 20), QTime(21, 0)));
        RecordingPrompter prompter;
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

        for (const auto& [file, status] :
             {std::pair{other, 0}, std::pair{dir.filePath("missing.nx1"), 1}}) {
            QString printed, said;
            QTextStream out(&printed), err(&said);
            QCOMPARE(commandline::run({"zeltamora", "--database", file, "--list-backups"},
                                      QStringLiteral("/nonexistent"), clock, out, err),
                     status);
        }
        QCOMPARE(commandline::databaseFileOption({"zeltamora", "--database=x.nx1"}),
                 QStringLiteral("x.nx1"));
    }

    void helpAndVersionInJapanese() {
        FakeClock clock(QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
        for (const char* option : {"--help", "--version"}) {
            QString printed, said;
            QTextStream out(&printed), err(&said);
            QVERIFY(commandline::asksForCommand({"zeltamora", option}));
            QCOMPARE(commandline::run({"zeltamora", option}, QString(), clock, out, err), 0);
            out.flush();
            QVERIFY2(option == QByteArray("--help")
                         ? printed.contains("使い方") && printed.contains("--import")
                         : printed.startsWith("Zeltamora 1.0"),
                     qPrintable(printed));
        }
    }
};

QTEST_MAIN(TestInstall)
#include "test_install.moc"
