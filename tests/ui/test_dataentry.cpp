// The data-entry controller on its own: its page's boxes, a store, a clock and a prompter, no
// main window and no data-management page.
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "commands/commandhistory.h"
#include "models/viewrefresh.h"
#include "store/recordstore.h"
#include "support/fixtures.h"
#include "ui/dataentry/dataentry.h"
#include "ui/dataentry/datapage.h"

namespace {
const QDate kToday(2009, 7, 26);

// Members are destroyed in reverse order, so the controller goes before the store it was attached
// to, and the folder with the database file goes last.
struct Entry {
    TestFolder folder;
    FakeClock clock{QDateTime(kToday, QTime(21, 0))};
    RecordingPrompter prompter;
    QWidget dataPage;
    QWidget routePage;
    DataPage ui = buildDataPage(&dataPage);
    RouteArea route = buildRouteArea(&routePage);
    CommandHistory history;
    std::unique_ptr<RecordStore> store;
    std::unique_ptr<DataEntryController> entry;

    explicit Entry(const QString& arrangeSql = {}) {
        // Runs before the store opens the file, so the store finds the arranged state from its
        // first read.
        if (!arrangeSql.isEmpty()) sqlOn(folder.databasePath(), arrangeSql);
        store = std::make_unique<RecordStore>(folder.path());
        new RecordViews(*store);
        entry = std::make_unique<DataEntryController>(
            ui, route, DataEntryServices{&clock, &prompter, &history});
        // The order matters: the controller gets its store before a day is selected and the
        // progress drawn, as both show stored records.
        entry->attach(store.get());
        entry->selectDay(kToday);
        entry->updateProgress(false);
    }
    // Fills what the user would type, then copies target, pace and height from the stored profile,
    // since no main window is here to do it. The defaults let a test vary the steps alone; passing
    // "" leaves a box empty.
    void fill(const QString& steps, const QString& weight = "65", const QString& bfp = "20") {
        ui.edtRFootstep->setText(steps);
        ui.edtRWeight->setText(weight);
        ui.edtRBFP->setText(bfp);
        ui.dbeTargetFootstep->setText(QString::number(store->currentProfile().targetFootstep));
        ui.dbePace->setText(QString::number(store->currentProfile().pace));
        ui.dbeHeigh->setText(store->currentProfile().heigh.toText());
    }
    // Read by SQL from the file rather than through the store, so it proves what was written. The
    // fields are day, steps, distance and challenge number, in the order of the days.
    QStringList records() const {
        return sqlOn(folder.databasePath(),
                     R"(SELECT rcd_dateInt||'|'||rcd_footstep||'|'||rcd_km||'|'||cha_count )"
                     R"(FROM "qvzelta:qvrecord" ORDER BY rcd_date)");
    }
};
}  // namespace

class TestDataEntry : public QObject {
    Q_OBJECT
  private slots:
    void theSelectedDayTravelsAsAValueNotInHiddenBoxes() {
        Entry e;
        e.entry->selectDay(QDate(2009, 7, 20));
        // Whatever the hidden boxes hold, the day registered is the one selected.
        e.ui.edtInputDateInt->setText("20000101");
        e.ui.edtInputYM->setText("x");
        e.ui.edtInputdate->setText("y");
        e.fill("8000");
        e.entry->registerDay();
        QCOMPARE(e.prompter.errors, QStringList());
        // Distance is stored in ten-thousandths of a kilometre: 8000 steps at 0.7 m make 5.6 km,
        // kept as 56000 and shown as 5.6.
        QCOMPARE(e.records(), QStringList{"20090720|8000|56000|1"});
        QCOMPARE(e.ui.edtStepRate->text(), QStringLiteral("100"));
        QCOMPARE(e.ui.edtNowFootstepSum->text(), QStringLiteral("8000"));
        QCOMPARE(e.ui.edtNowKMSum->text(), QStringLiteral("5.6"));
        // Registered again, the stored record is replaced, not doubled.
        e.fill("9000");
        e.entry->registerDay();
        QCOMPARE(e.records(), QStringList{"20090720|9000|63000|1"});
        QCOMPARE(e.ui.edtNowFootstepSum->text(), QStringLiteral("9000"));
    }

    void anEmptyBoxIsAMessageAndStoresNothing() {
        Entry e;
        e.fill("8000", "");
        e.entry->registerDay();
        // The missing weight is reported as a plain message, not as an error, and it names the
        // box.
        QCOMPARE(e.prompter.messages, QStringList{"体重が入力されていません。"});
        QCOMPARE(e.records(), QStringList());
    }

    void aDayOfAFinishedChallengeIsLocked() {
        // The profile stands at challenge 2 while the days inserted next belong to challenge 1,
        // which is what makes them part of a finished one.
        Entry e(QStringLiteral(R"(UPDATE "qvzelta:gbasic" SET cha_count=2)"));
        sqlOn(e.folder.databasePath(), insertDays(0, 3));  // challenge 1, from 2009-01-01
        // January 2 is the second of the three inserted days and holds 1001 steps. It is still
        // shown, only locked. January 5 has no record, so its box is empty and open.
        e.entry->selectDay(QDate(2009, 1, 2));
        // The lock is judged for the selected day, so it is applied after each change of day.
        e.entry->applyInputLock();
        QVERIFY(!e.ui.edtRFootstep->isEnabled());
        QVERIFY(!e.ui.btnWalkRecord->isEnabled());
        QCOMPARE(e.ui.edtRFootstep->text(), QStringLiteral("1001"));
        e.entry->selectDay(QDate(2009, 1, 5));
        e.entry->applyInputLock();
        QVERIFY(e.ui.edtRFootstep->isEnabled());
        QCOMPARE(e.ui.edtRFootstep->text(), QString());
    }

    void theNextChallengeStartsAtTheStart() {
        Entry e;
        // At 0.7 m a step this is 535.9998 km, and it is expected to count as the whole 536 km of
        // the route: the button for the next challenge opens.
        e.fill("765714");
        e.entry->registerDay();
        QVERIFY(e.ui.btnNextChallenge->isEnabled());
        QCOMPARE(e.route.edtNextStn->text(), QStringLiteral("西宮IC"));
        e.entry->startNextChallenge();
        QCOMPARE(e.store->currentProfile().chaCount, 2);
        QCOMPARE(e.ui.edtNowKMSum->text(), QStringLiteral("0"));
        QCOMPARE(e.ui.edtRestKM->text(), QStringLiteral("536"));
        QCOMPARE(e.route.edtNextStn->text(), QStringLiteral("東京IC"));
        QVERIFY(!e.ui.btnNextChallenge->isEnabled());
        // Today already holds a record of the challenge just finished, so it cannot be registered
        // again under the new one.
        QVERIFY(!e.ui.btnWalkRecord->isEnabled());
    }
};

QTEST_MAIN(TestDataEntry)
#include "test_dataentry.moc"
