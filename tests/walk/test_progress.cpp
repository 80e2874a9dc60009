// The progress update as one function of the sums, the stride, the route length and the route
// points, with the Part's cases (a stride of 70 cm, all steps in one record).
#include <QTest>

#include "core/apperror.h"
#include "core/conversions.h"
#include "walk/progress.h"

namespace {
const std::vector<RoutePoint> kRoute = {{"東京IC", conv::toDecimal4("0")},
                                        {"東名川崎IC", conv::toDecimal4("7.6")},
                                        {"横浜青葉IC", conv::toDecimal4("13.3")},
                                        {"西宮IC", conv::toDecimal4("536")}};

progress::Progress update(const QString& steps, bool afterRegistration) {
    ChallengeTotals totals;
    if (!steps.isEmpty()) {
        totals.steps = steps.toLongLong();
        totals.km = Decimal4::fromCount(steps.toLongLong() * 7);
    }
    return progress::updateProgress({totals, 70, kRoute, afterRegistration});
}
}  // namespace

class TestProgress : public QObject {
    Q_OBJECT
  private slots:
    void partCases_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("afterRegistration");
        QTest::addColumn<QStringList>(
            "texts");  // walked steps, km, rest steps, rest km, percentage, next km
        QTest::addColumn<bool>("goal");
        QTest::addColumn<int>("nextRow");
        QTest::addColumn<bool>("beyond");
        QTest::newRow("no record")
            << "" << false << QStringList{"0", "0", "765714", "536", "0.00", "0"} << false << 0
            << false;
        QTest::newRow("765,713 steps")
            << "765713" << true
            << QStringList{"765713", "535.9991", "1", "0.0009", "100.00", "0.0009"} << false << 3
            << false;
        QTest::newRow("765,714 steps, registered")
            << "765714" << true << QStringList{"765714", "536", "0", "0", "100.00", "0"} << true
            << 3 << false;
        QTest::newRow("765,714 steps, at startup")
            << "765714" << false
            << QStringList{"765714", "535.9998", "0", "0.0002", "100.00", "0.0002"} << true << 3
            << false;
        QTest::newRow("765,715 steps")
            << "765715" << true << QStringList{"765715", "536.0005", "0", "0", "100.00", "0"}
            << true << 3 << true;
        QTest::newRow("on a point")
            << "10857" << false  // 7.5999 km: the point at 7.6 is next
            << QStringList{"10857", "7.5999", "754857", "528.4001", "1.42", "0.0001"} << false << 1
            << false;
        QTest::newRow("ten times the route")
            << "7657143" << false << QStringList{"7657143", "5360.0001", "0", "0", "1,000.00", "0"}
            << true << 3 << true;
    }
    void partCases() {
        QFETCH(QString, steps);
        QFETCH(bool, afterRegistration);
        QFETCH(QStringList, texts);
        QFETCH(bool, goal);
        QFETCH(int, nextRow);
        QFETCH(bool, beyond);
        const progress::Progress p = update(steps, afterRegistration);
        const progress::ProgressTexts t = progress::progressTexts(p);
        QCOMPARE((QStringList{t.nowFootstepSum, t.nowKmSum, t.restFootstep, t.restKm,
                              t.progressRate, t.nextStnKm}),
                 texts);
        QCOMPARE(p.goalReached, goal);
        QCOMPARE(p.nextRow, nextRow);
        QCOMPARE(p.beyondGoal, beyond);
        QCOMPARE(t.nextStn, kRoute[static_cast<std::size_t>(nextRow)].name);
    }

    void aStrideOfZeroIsAFailureNotACrash() {
        ChallengeTotals walked{1, Decimal4::fromCount(7)};
        QVERIFY_THROWS_EXCEPTION(AppError, progress::updateProgress({walked, 0, kRoute, false}));
        QVERIFY_THROWS_EXCEPTION(AppError, progress::updateProgress({{}, 70, {}, false}));
    }

    void nextChallengeStartsFromNothing() {
        const progress::ProgressTexts t =
            progress::startOfChallenge(conv::toDecimal4("765714.2857"), kRoute);
        QCOMPARE((QStringList{t.nowFootstepSum, t.nowKmSum, t.restFootstep, t.restKm,
                              t.progressRate, t.nextStn, t.nextStnKm}),
                 QStringList({"0", "0", "765714.2857", "536", "0", "東京IC", "0"}));
    }
};

QTEST_APPLESS_MAIN(TestProgress)
#include "test_progress.moc"
