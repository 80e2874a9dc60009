// The commands of the records: an undo puts back the very rows the change replaced, a redo the
// very rows it wrote, each in one transaction; a failed undo changes nothing and keeps its place.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "commands/commandhistory.h"
#include "commands/recordcommands.h"
#include "core/apperror.h"
#include "store/recordstore.h"
#include "store/schema.h"
#include "support/fixtures.h"
#include "walk/profile.h"

namespace {

// Members are destroyed in reverse order, so the history goes before the store it follows, and the
// folder with the database file goes last.
struct Store {
    TestFolder folder;
    std::unique_ptr<RecordStore> store;
    CommandHistory history;
    // The arranging SQL runs by path before the store is constructed, so the tables it names must
    // already be in the folder's database. The history follows the store from the start, before
    // any change is made.
    explicit Store(const QString& arrangeSql = {}) {
        if (!arrangeSql.isEmpty()) sqlOn(folder.databasePath(), arrangeSql);
        store = std::make_unique<RecordStore>(folder.path());
        history.follow(*store);
    }
    // Both tables are read by path rather than through the store, and joined into one list, so a
    // stray change in either one breaks a comparison.
    QStringList all() const {
        return storedRows(folder.databasePath(), schema::kWalkRecordTable) +
               storedRows(folder.databasePath(), schema::kProfileTable);
    }
};

// A stored day the registration's update leaves partly alone: its own weight and body fat, a
// time of its own, a memo with a line break, and no BMI.
const QString kStoredDay = QStringLiteral(
    R"(INSERT INTO "qvzelta:qvrecord" (rowid,cha_count,rcd_date,rcd_dateInt,rcd_youbi,rcd_ym,rcd_footstep,tgt_footstep,footstep_rate,rcd_pace,rcd_km,rcd_heigh,rcd_weight,bmi,bfp,rcd_age,diary,rcd_date_time) VALUES (77,1,'2009-07-21 00:00:00',20090721,'火','2009/07',4000,8000,500000,70,28000,1700000,651234,NULL,198765,39,'朝'||char(10)||'夜','2009-07-21 06:05:04'))");
}  // namespace

class TestCommands : public QObject {
    Q_OBJECT
  private slots:
    // The action string chooses the branch in the test. A value that matches no named branch falls
    // through to the next challenge.
    void undoPutsBackTheVeryRows_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("a new day") << "new day";
        QTest::newRow("a day corrected") << "correction";
        QTest::newRow("the profile") << "profile";
        QTest::newRow("the next challenge") << "next challenge";
    }
    void undoPutsBackTheVeryRows() {
        QFETCH(QString, action);
        // The stored day is there for all four actions: the correction needs a row to replace, and
        // the others must leave it as it is.
        Store s(kStoredDay);
        const QStringList before = s.all();
        if (action == "new day") {
            // The flag is false for a day not stored yet and true for one that is: 22 July is new
            // here, while 21 July is the day of kStoredDay.
            commands::registerDay(s.history, *s.store, {false, walkDay({2009, 7, 22}, 8000)});
        } else if (action == "correction") {
            commands::registerDay(s.history, *s.store,
                                  {true, walkDay({2009, 7, 21}, 9100, "70", "24.2214", "21")});
        } else if (action == "profile") {
            commands::saveProfile(
                s.history, *s.store,
                profileToSave({"歩く人", "1970", "5", "5", "170", "65", "75", "9000", false, true,
                               QDateTime({2009, 7, 26}, {21, 0})}));
        } else {
            commands::startNextChallenge(s.history, *s.store, 2);
        }
        const QStringList after = s.all();
        // Without this check an action that wrote nothing would pass the undo comparison below.
        QVERIFY(after != before);
        QVERIFY(s.history.undo());
        QCOMPARE(s.all(), before);
        // One action must make one command. If it had recorded two, a second undo would still be
        // waiting here.
        QVERIFY(!s.history.nextUndo());
        QVERIFY(s.history.redo());
        // The comparison covers whole rows, so a redo that wrote a different value in any column
        // would fail.
        QCOMPARE(s.all(), after);
        QVERIFY(!s.history.nextRedo());
        QCOMPARE(sqlOn(s.folder.databasePath(), "PRAGMA integrity_check"), QStringList{"ok"});
    }

    void aNewChangeDropsWhatWasUndone() {
        Store s;
        commands::registerDay(s.history, *s.store, {false, walkDay({2009, 7, 22}, 8000)});
        s.history.undo();
        // The undone 22 July is waiting for a redo at this point. Registering 23 July must drop it
        // and become the next undo.
        commands::registerDay(s.history, *s.store, {false, walkDay({2009, 7, 23}, 9000)});
        QVERIFY(!s.history.nextRedo());
        QCOMPARE(s.history.nextUndo()->text(), QStringLiteral("2009/07/23の歩行データの登録"));
        QCOMPARE(s.history.nextUndo()->day(), QDate(2009, 7, 23));
    }

    void aFailedUndoChangesNothingAndKeepsItsPlace() {
        Store s(kStoredDay);
        commands::registerDay(s.history, *s.store, {true, walkDay({2009, 7, 21}, 9100)});
        const QStringList after = s.all();
        {
            // Qt wants the connection and its queries gone before removeDatabase, hence the inner
            // block.
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(s.folder.databasePath());
            QVERIFY(other.open());
            QSqlQuery lock(other);
            // The exclusive transaction keeps the store's connection from writing until the
            // ROLLBACK, which forces the undo to fail.
            QVERIFY(lock.exec("BEGIN EXCLUSIVE"));
            QVERIFY_THROWS_EXCEPTION(AppError, s.history.undo());
            QVERIFY(lock.exec("ROLLBACK"));
        }
        QSqlDatabase::removeDatabase("other");
        QCOMPARE(s.all(), after);
        QVERIFY(s.history.nextUndo());
        // The same command must work once the lock is gone. The inequality after it shows that the
        // undo really changed rows.
        QVERIFY(s.history.undo());
        QVERIFY(s.all() != after);
    }

    void anotherFileForgetsTheHistory() {
        Store s;
        commands::registerDay(s.history, *s.store, {false, walkDay({2009, 7, 22}, 8000)});
        s.history.undo();
        commands::startNextChallenge(s.history, *s.store, 2);
        RecordChange replaced;
        replaced.wholeFile = true;
        // The test emits the signal in the store's place, without exchanging a file. The next
        // challenge is still undoable here, and wholeFile must make the history drop it.
        emit s.store->changed(replaced);
        QVERIFY(!s.history.nextUndo() && !s.history.nextRedo());
    }

    void anImportIsUndoneAsOneChange() {
        // Two days written, one of them twice (a file that names it twice): undone, each as it
        // was before the import; redone, as the import left it.
        Store s(kStoredDay);
        const QStringList before = s.all();
        std::vector<DayRows> rows;
        // The third entry overwrites the second, since both are 21 July. The undo therefore has to
        // reach back to the row before the first write, and the redo has to end at the last one.
        QVERIFY(storeWalkRecords(s.store->database(),
                                 {{false, walkDay({2009, 7, 22}, 8000)},
                                  {true, walkDay({2009, 7, 21}, 9100)},
                                  {true, walkDay({2009, 7, 21}, 9200)}},
                                 {}, &rows));
        const QStringList after = s.all();
        // The caller supplies the counts: three entries, but one new day and one changed day.
        commands::importedDays(s.history, *s.store, std::move(rows), 1, 1);
        QCOMPARE(s.history.nextUndo()->text(), QStringLiteral("取り込み (新規 1 日、変更 1 日)"));
        QVERIFY(!s.history.nextUndo()->undoQuestion().isEmpty());
        s.history.undo();
        QCOMPARE(s.all(), before);
        s.history.redo();
        QCOMPARE(s.all(), after);
    }
};

QTEST_MAIN(TestCommands)
#include "test_commands.moc"
