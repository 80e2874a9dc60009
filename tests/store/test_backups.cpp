#include <QDir>
#include <QFileInfo>
#include <QTest>

#include "store/apperror.h"
#include "store/backups.h"
#include "support/fixtures.h"
#include "support/sqlitefaults.h"

namespace {
QStringList keptNames(const QString& databasePath) {
    QStringList names;
    for (const backups::Entry& e : backups::list(databasePath))
        names << QFileInfo(e.path).fileName();
    return names;
}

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
        for (const char* day :
             {"20251231", "20251230", "20251229", "20251228", "20251227", "20251226", "20251225",
              "20251221", "20251214", "20251130", "20251031", "20250930", "20250831", "20250731",
              "20250630", "20250531", "20250430", "20250331", "20250228"})
            expected << automaticName(day);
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
        QCOMPARE(copied, backups::summaryOf(db));
        QCOMPARE(copied.records, 400);
        QCOMPARE(copied.lastDay, QStringLiteral("2010/02/04"));
        QCOMPARE(sqlOn(path, "PRAGMA quick_check"), QStringList{"ok"});

        // A damaged file gives a damaged copy: it fails the check and is removed.
        damageRootPage(db, "qvrecord_worst");
        try {
            backups::make(db, QDateTime(QDate(2010, 3, 2), QTime(8, 0)), backups::Kind::Manual);
            QFAIL("a damaged copy was kept");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains("削除しました"), qPrintable(e.message()));
        }
        QCOMPARE(QDir(backups::folderOf(db)).entryList(QDir::Files),
                 QStringList{QFileInfo(path).fileName()});
    }

    void filesThatCannotBeRestored_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("told");
        QTest::newRow("not a database") << "text"
                                        << "データベースファイルではありません";
        QTest::newRow("damaged") << "damaged"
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
        } else if (situation == "no usage log") {
            sqlOn(chosen, R"(DROP TABLE "qvzelta:gcount")");
        } else if (situation == "no reading") {
            sqlOn(chosen, R"(ALTER TABLE "qvzelta" DROP COLUMN stn_read)");
        } else if (situation == "no route") {
            sqlOn(chosen, R"(DELETE FROM "qvzelta")");
        } else if (situation == "foreign") {
            QFile::remove(chosen);
            sqlOn(chosen, "CREATE TABLE notes(x)");
        } else if (situation == "itself") {
            chosen = current.databasePath();
        } else {
            QFile::remove(chosen);
        }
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
        QVERIFY(QFileInfo(chosen + "-wal").size() > 0);
        const QByteArray file = fileBytes(chosen), log = fileBytes(chosen + "-wal");
        const backups::Candidate candidate(chosen, current.databasePath());
        QCOMPARE(candidate.summary().records, 30);
        QVERIFY(!QFileInfo::exists(candidate.preparedPath() + "-wal"));  // one file to put in place
        QCOMPARE(backups::summaryOf(candidate.preparedPath()).records, 30);
        QCOMPARE(fileBytes(chosen), file);  // the chosen file and its log are only read
        QCOMPARE(fileBytes(chosen + "-wal"), log);
    }
};

QTEST_MAIN(TestBackups)
#include "test_backups.moc"
