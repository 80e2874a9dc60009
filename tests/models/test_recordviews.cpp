// The store says what each committed write changed, and its one subscriber reads again the display
// queries that change concerns, and no other: the same for an undo as for the change itself. The
// progress model works out where the walker stands once for each change that moves it.
#include <QTest>

#include "commands/commandhistory.h"
#include "commands/recordcommands.h"
#include "models/progressmodel.h"
#include "models/viewrefresh.h"
#include "store/recordstore.h"
#include "support/fixtures.h"
#include "walk/profile.h"

namespace {

// Members are built top to bottom and destroyed in reverse, so the folder is there before the
// store opens in it and goes only after the store has closed.
struct Store {
    TestFolder folder;
    RecordStore store{folder.path()};
    CommandHistory history;
    std::vector<RecordChange> said;

    Store() {
        new RecordViews(store);
        // The history is the connection's context object, so Qt drops the lambda when the history
        // is destroyed. Appending, rather than keeping the last change, lets a test see that one
        // step announced exactly one.
        QObject::connect(&store, &RecordStore::changed, &history,
                         [this](const RecordChange& change) { said.push_back(change); });
        // Every display query open and off view: a change marks what it would re-open.
        for (QueryResult* query : displayQueries(store)) {
            query->open(query == &store.currentChallenge() ? store.currentChallengeParams(1)
                                                           : Params{});
            query->addViewer([] { return false; });
        }
    }
    // The queries a change marked, each then read again as it would be when shown; and whether
    // every one then holds what a fresh run of its statement gives.
    QStringList stale() {
        QStringList names;
        for (QueryResult* query : displayQueries(store)) {
            // The name is taken before the reopen, which clears the mark, so a second call lists
            // only what later changes marked. Names come in displayQueries order, which
            // kAllDisplayQueries has to match.
            if (query->isStale()) names << query->query().name;
            query->reopenIfStale();
        }
        return names;
    }
    // Call it after stale(): a query still marked holds old rows and would differ. What it catches
    // is a query whose rows moved without a mark.
    bool eachAsAFreshRun() {
        // The number comes from the saved profile, not from the open query. After a move from 1 to
        // 2 the fresh run is bound to 2, and a query still bound to 1 shows up wherever their rows
        // differ.
        const int challenge = store.currentProfile().chaCount;
        for (QueryResult* query : displayQueries(store)) {
            QueryResult fresh(store.database(), query->query());
            fresh.open(query == &store.currentChallenge() ? store.currentChallengeParams(challenge)
                                                          : Params{});
            if (resultRows(*query) != resultRows(fresh)) {
                qWarning() << query->query().name << resultRows(*query) << resultRows(fresh);
                return false;
            }
        }
        return true;
    }
    // A name that matches no branch commits nothing, and eachChangeReadsAgainWhatItNamed then
    // fails on its count of one change.
    void act(const QString& action) {
        if (action == "registration") {
            commands::registerDay(history, store, {false, walkDay({2009, 7, 20}, 8000)});
        } else if (action == "correction") {
            commands::registerDay(history, store, {true, walkDay({2009, 7, 21}, 9100)});
        } else if (action == "profile") {
            commands::saveProfile(
                history, store,
                profileToSave({"歩く人", "1970", "5", "5", "170", "65", "75", "9000", true, true,
                               QDateTime({2009, 7, 26}, {21, 0})}));
        } else if (action == "next challenge") {
            commands::startNextChallenge(history, store, 2);
        }
    }
};

// In their fixed order, the weeks after them.
const QStringList kAllDisplayQueries = {"qryqvrecordSort", "qryNowChaSort",    "qryYMsort",
                                        "qryFootstepBest", "qryFootstepWorst", "qryChallengeRecord",
                                        "qryWeekSort"};
}  // namespace

class TestRecordViews : public QObject {
    Q_OBJECT
  private slots:
    void theProgressFollowsEachChange_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("shown");  // after the change, its undo, its redo
        // 8000 steps show as 5.6 km, which is 0.7 m a step; the undo takes the day away and the
        // sum is 0 again.
        QTest::newRow("a new day")
            << "registration" << QStringList{"walked 5.6", "walked 0", "walked 5.6"};
        // An empty text stands for a step at which the model announced nothing.
        QTest::newRow("the profile") << "profile" << QStringList{"", "", ""};
        QTest::newRow("the next challenge")
            << "next challenge" << QStringList{"begun 2", "walked 0", "begun 2"};
    }
    void theProgressFollowsEachChange() {
        QFETCH(QString, action);
        QFETCH(QStringList, shown);
        Store s;
        // A fixed today keeps the result independent of the day the test is run.
        ProgressModel model(s.store, [] { return QDate(2009, 7, 26); });
        QStringList said;
        connect(&model, &ProgressModel::shown, this, [&](const WalkShown& walk) {
            said << (walk.challengeBegun ? QStringLiteral("begun %1").arg(walk.challenge)
                                         : QStringLiteral("walked ") + walk.texts.nowKmSum);
        });
        QStringList seen;
        for (const char* step : {"change", "undo", "redo"}) {
            said.clear();
            if (step == QByteArrayView("change")) s.act(action);
            if (step == QByteArrayView("undo")) QVERIFY(s.history.undo());
            if (step == QByteArrayView("redo")) QVERIFY(s.history.redo());
            QVERIFY(said.size() <= 1);
            // value(0) gives an empty string when nothing was said, so a silent step still fills
            // its place among the three.
            seen << said.value(0);
        }
        QCOMPARE(seen, shown);
    }

    void eachChangeReadsAgainWhatItNamed_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("reread");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QStringList>("months");
        QTest::addColumn<QList<int>>("challenges");
        QTest::addColumn<bool>("profile");
        QTest::addColumn<int>("challengeTo");  // 0: the challenge did not move
        QTest::newRow("a new day")
            << "registration" << kAllDisplayQueries << QStringList{"2009/07/20"}
            << QStringList{"2009/07"} << QList<int>{1} << false << 0;
        QTest::newRow("a day corrected")
            << "correction" << kAllDisplayQueries << QStringList{"2009/07/21"}
            << QStringList{"2009/07"} << QList<int>{1} << false << 0;
        QTest::newRow("the profile") << "profile" << QStringList{} << QStringList{} << QStringList{}
                                     << QList<int>{} << true << 0;
        QTest::newRow("the next challenge")
            << "next challenge" << QStringList{"qryNowChaSort"} << QStringList{} << QStringList{}
            << QList<int>{} << false << 2;
    }
    void eachChangeReadsAgainWhatItNamed() {
        QFETCH(QString, action);
        QFETCH(QStringList, reread);
        QFETCH(QStringList, days);
        QFETCH(QStringList, months);
        QFETCH(QList<int>, challenges);
        QFETCH(bool, profile);
        QFETCH(int, challengeTo);
        Store s;
        // The days go in through the store directly, so the history holds just the correction to
        // undo. Reading the marks and emptying said leaves the first step to answer for the
        // correction alone. The second day, 2009/07/12, must stay out of the expected days
        // although it shares the month.
        if (action == "correction") {
            s.store.insertWalkRecord(walkDay({2009, 7, 21}, 4000));
            s.store.insertWalkRecord(walkDay({2009, 7, 12}, 3000));
            s.stale();
            s.said.clear();
        }
        for (const char* step : {"change", "undo", "redo"}) {
            if (step == QByteArrayView("change")) s.act(action);
            if (step == QByteArrayView("undo")) QVERIFY(s.history.undo());
            if (step == QByteArrayView("redo")) QVERIFY(s.history.redo());
            QCOMPARE(s.said.size(), 1u);
            // A copy, not a reference: the vector it comes from is emptied straight after.
            const RecordChange change = s.said.front();
            s.said.clear();
            QStringList saidDays;
            for (const QDate& day : change.days) saidDays << day.toString("yyyy/MM/dd");
            QCOMPARE(saidDays, days);
            QCOMPARE(QStringList(change.months.begin(), change.months.end()), months);
            QCOMPARE(QList<int>(change.challenges.begin(), change.challenges.end()), challenges);
            QCOMPARE(change.profile, profile);
            QCOMPARE(change.challengeMoved.has_value(), challengeTo != 0);
            if (challengeTo) {
                // With challengeTo 2, the change and the redo move to 2, and the undo moves back
                // to 1.
                const bool back = step == QByteArrayView("undo");
                QCOMPARE(change.challengeMoved->to, back ? challengeTo - 1 : challengeTo);
            }
            QVERIFY(!change.manyDays && !change.wholeFile);
            // This has to precede the comparison, because it reads the marked queries again. It
            // also leaves no marks behind for the next step.
            QCOMPARE(s.stale(), reread);
            QVERIFY(s.eachAsAFreshRun());
        }
    }
};

QTEST_MAIN(TestRecordViews)
#include "test_recordviews.moc"
