#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include "app/commandline.h"
#include "app/datalocation.h"
#include "support/fixtures.h"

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
