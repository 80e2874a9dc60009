// What a health report says of a period: its figures read from days stored as registration
// stores them, the periods it offers, and the memo as printed.
#include <QTest>

#include "core/apperror.h"
#include "store/recordstore.h"
#include "support/fixtures.h"
#include "walk/healthsummary.h"

namespace {
using Lines = std::vector<health::Line>;
}  // namespace

// Tests that need stored days write them through a RecordStore in a folder of their own and read
// them back with healthDays; the others build their days or dates by hand. Today is passed in as
// an argument wherever a result depends on it, so the expected texts stay the same whatever day
// the tests run.
class TestHealthSummary : public QObject {
    Q_OBJECT
  private slots:
    // November 2026 with a day stored on each side of it. The average 26,502 ÷ 4 = 6,625.5 is
    // rounded up; two days share the fewest steps and the earlier is named.
    void theFiguresOfTheStoredDays() {
        // Declared before the store so that it outlives it: locals are destroyed in reverse order.
        TestFolder folder;
        RecordStore store(folder.path());
        // The days just outside the period carry extreme values, 99,999 steps and weights of 60
        // and 80 kg. If either slipped in, the total, the best day and the lowest or highest
        // weight would all change.
        store.insertWalkRecord(walkDay({2026, 10, 31}, 99999, "60"));
        store.insertWalkRecord(walkDay({2026, 11, 1}, 8000, "72.5", "25.0865", "22.5"));
        // A day without weight or body fat still counts for the steps, but the weight lines have
        // to pass over it.
        store.insertWalkRecord(walkDay({2026, 11, 2}, 3001));
        store.insertWalkRecord(walkDay({2026, 11, 5}, 12500, "71.8", "24.8443", "22.1"));
        store.insertWalkRecord(walkDay({2026, 11, 30}, 3001, "72.9", "25.2249", "21.9"));
        store.insertWalkRecord(walkDay({2026, 12, 1}, 99999, "80", "27", "30"));

        const QDate first(2026, 11, 1), last(2026, 11, 30);
        // Both ends belong to the period: the days of 1 and 30 November are among the four.
        const std::vector<HealthDay> days = store.healthDays(first, last);
        QCOMPARE(days.size(), std::size_t{4});
        // Today lies after the period, so all 30 days count and the first line carries no 今日まで.
        const health::Summary s = health::summarize(days, first, last, QDate(2026, 12, 16));
        QCOMPARE(s.averageSteps, std::optional<qint64>(6626));
        QCOMPARE(s.lastTarget, std::optional<qint64>(8000));
        // The whole list is compared, so the order of the lines matters as well. The target of
        // 8,000 is met by 8,000 and 12,500 steps, equality included, hence 2 of 4 days. The
        // changes are last minus first and carry their sign: 72.9 - 72.5 is +0.4 and 21.9 - 22.5
        // is -0.6.
        const Lines expected = {
            {"記録した日", "4 日 / 30 日"},
            {"歩数の合計", "26,502 歩"},
            {"1日平均歩数", "6,626 歩"},
            {"歩数の最も多い日", "12,500 歩（2026/11/05）"},
            {"歩数の最も少ない日", "3,001 歩（2026/11/02）"},
            {"歩いた距離", "18.5514 km"},
            {"目標歩数を達成した日", "2 日 / 4 日"},
            {"体重（最初）", "72.5 kg（2026/11/01）"},
            {"体重（最後）", "72.9 kg（2026/11/30）"},
            {"体重の増減", "+0.4 kg"},
            {"体重（最小）", "71.8 kg（2026/11/05）"},
            {"体重（最大）", "72.9 kg（2026/11/30）"},
            {"BMI（最初）", "25.0865（2026/11/01）"},
            {"BMI（最後）", "25.2249（2026/11/30）"},
            {"体脂肪率（最初）", "22.5 %（2026/11/01）"},
            {"体脂肪率（最後）", "21.9 %（2026/11/30）"},
            {"体脂肪率の増減", "-0.6 ポイント"},
        };
        QCOMPARE(health::summaryLines(s), expected);
    }

    // The day after 9999/12/31 is written in five digits and sorts before it: the period's end is
    // its last day's last second instead.
    void theLastDayThereIsIsIncluded() {
        TestFolder folder;
        RecordStore store(folder.path());
        store.insertWalkRecord(walkDay({9999, 12, 31}, 5000));
        QCOMPARE(store.healthDays({9999, 12, 1}, {9999, 12, 31}).size(), std::size_t{1});
    }

    // A memo of a million characters is read only as far as it is printed.
    void aLongMemoIsReadOnlyAsFarAsPrinted() {
        TestFolder folder;
        RecordStore store(folder.path());
        store.insertWalkRecord(
            walkDay({2026, 11, 1}, 5000, nullptr, nullptr, nullptr, QString(1000000, u'歩')));
        const std::vector<HealthDay> days = store.healthDays({2026, 11, 1}, {2026, 11, 1});
        // The store hands over 2,400 UTF-16 units of the million. That has to stay above what is
        // printed, or printedMemo could not tell that something was cut and would leave out the
        // ellipsis.
        QCOMPARE(days.at(0).memo.size(), 2400);
        QCOMPARE(health::printedMemo(days[0].memo),
                 QString(health::kMemoCharacters, u'歩') + QStringLiteral("…"));
    }

    void aPeriodWithoutRecordsSaysNone() {
        const health::Summary s =
            health::summarize({}, {2026, 2, 1}, {2026, 2, 28}, QDate(2026, 12, 16));
        QCOMPARE(s.daysInPeriod, 28);
        // With no days there is nothing to divide by or to compare, so these figures stay empty
        // optionals instead of becoming zero.
        QVERIFY(!s.averageSteps && !s.best && !s.weight && !s.lastTarget);
        const Lines lines = health::summaryLines(s);
        // The count of days is still given as a number; only figures that need a record say 記録なし.
        QCOMPARE(lines[0].second, QStringLiteral("0 日 / 28 日"));
        QCOMPARE(lines[2].second, QStringLiteral("記録なし"));
        QCOMPARE(lines.back().second, QStringLiteral("記録なし"));
        QCOMPARE(health::noRecordsText({2026, 2, 1}, {2026, 2, 28}),
                 QStringLiteral("この期間 (2026/02/01 – 2026/02/28) の記録はありません。"));
    }

    // A period that ends after today counts its days up to today, and says so.
    void aPeriodEndingAfterTodayCountsItsDaysSoFar_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("recorded");
        // From 1 January to 1 July, both included, are 181 + 1 = 182 days.
        QTest::newRow("half the year") << QDate(2026, 7, 1) << "1 日 / 182 日（今日まで）";
        // On its last day the period is complete, so the mark for an unfinished one is already
        // gone.
        QTest::newRow("its last day") << QDate(2026, 12, 31) << "1 日 / 365 日";
        QTest::newRow("after it") << QDate(2027, 1, 3) << "1 日 / 365 日";
        // The period has not begun, so none of its days have passed. The stored day is counted all
        // the same, because today limits only the second number.
        QTest::newRow("before it") << QDate(2025, 12, 31) << "1 日 / 0 日（今日まで）";
    }
    void aPeriodEndingAfterTodayCountsItsDaysSoFar() {
        QFETCH(QDate, today);
        QFETCH(QString, recorded);
        HealthDay day;
        day.date = QDate(2026, 3, 1);
        day.steps = 8000;
        day.targetSteps = 8000;
        const health::Summary s = health::summarize({day}, {2026, 1, 1}, {2026, 12, 31}, today);
        // The summary keeps the full length in every row; the shorter count appears only in the
        // text.
        QCOMPARE(s.daysInPeriod, 365);
        QCOMPARE(health::summaryLines(s).front().second, recorded);
    }

    // Only a damaged file holds such counts: the sum is refused rather than wrapped around.
    void aSumBeyond64BitsIsRefused() {
        HealthDay huge;
        huge.date = QDate(2026, 11, 1);
        // This is 2^62, so two such days add up to 2^63, one more than a qint64 can hold. Each
        // count is valid by itself and only the addition can fail.
        huge.steps = std::numeric_limits<qint64>::max() / 2 + 1;
        HealthDay next = huge;
        next.date = QDate(2026, 11, 2);
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 health::summarize({huge, next}, huge.date, next.date, next.date));
    }

    void periods_data() {
        QTest::addColumn<int>("period");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        using P = health::Period;
        const QDate today(2026, 12, 16);
        // Periods still running end today, not at the end of the month or year.
        QTest::newRow("this month") << int(P::ThisMonth) << today << QDate(2026, 12, 1) << today;
        QTest::newRow("last month")
            << int(P::LastMonth) << today << QDate(2026, 11, 1) << QDate(2026, 11, 30);
        QTest::newRow("last month in January")
            << int(P::LastMonth) << QDate(2027, 1, 10) << QDate(2026, 12, 1) << QDate(2026, 12, 31);
        // Three months back from 16 December is 16 September; the period starts a day later, so
        // that day of the month is not counted at both ends.
        QTest::newRow("last three months")
            << int(P::LastThreeMonths) << today << QDate(2026, 9, 17) << today;
        // Three months before 31 May would be 31 February. The day is first brought back to 28
        // February, and the day after that is 1 March.
        QTest::newRow("last three months from a month's last day")
            << int(P::LastThreeMonths) << QDate(2026, 5, 31) << QDate(2026, 3, 1)
            << QDate(2026, 5, 31);
        QTest::newRow("this year") << int(P::ThisYear) << today << QDate(2026, 1, 1) << today;
    }
    void periods() {
        QFETCH(int, period);
        QFETCH(QDate, today);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        // The period travels through the table as an int and is cast back here. The pair holds the
        // first and last day, both included.
        QCOMPARE(health::periodOf(static_cast<health::Period>(period), today),
                 std::pair(first, last));
    }

    void periodProblems_data() {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("problem");
        // An empty text means that the period can be used; a single day is enough.
        QTest::newRow("one day") << QDate(2026, 12, 16) << QDate(2026, 12, 16) << QString();
        // Ten years with both ends counted: 2016/12/17 to 2026/12/16 just fits, and starting one
        // day earlier is too long.
        QTest::newRow("ten years") << QDate(2016, 12, 17) << QDate(2026, 12, 16) << QString();
        QTest::newRow("a day more") << QDate(2016, 12, 16) << QDate(2026, 12, 16)
                                    << QStringLiteral("期間は 10 年以内にしてください");
        QTest::newRow("reversed")
            << QDate(2026, 12, 2) << QDate(2026, 12, 1)
            << QStringLiteral("期間の始まり (2026/12/02) が終わり (2026/12/01) より後です");
        // A null QDate sorts before every valid date, so a check of the order alone would not
        // notice it.
        QTest::newRow("no day") << QDate() << QDate(2026, 12, 1)
                                << QStringLiteral(
                                       "期間の日付を読めません (年-月-日、例 2026-11-01)");
    }
    void periodProblems() {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, problem);
        QCOMPARE(health::periodProblem(first, last), problem);
    }

    // Cut only between the characters a reader sees: a flag (two code points, four UTF-16
    // units) or an accented letter never loses a part.
    void printedMemo_data() {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("printed");
        const QString flag = QStringLiteral("🇯🇵");
        const QString accented = QStringLiteral("e\u0301");
        const QString full = QString(health::kMemoCharacters, u'歩');
        const QString ellipsis = QStringLiteral("…");
        QTest::newRow("short") << QStringLiteral("散歩\n公園まで")
                               << QStringLiteral("散歩\n公園まで");
        QTest::newRow("exactly the most") << full << full;
        // The ellipsis comes on top of the limit: all kMemoCharacters characters stay and only the
        // one after them is replaced.
        QTest::newRow("one more") << full + u'道' << full + ellipsis;
        QTest::newRow("flags") << flag.repeated(health::kMemoCharacters + 1)
                               << flag.repeated(health::kMemoCharacters) + ellipsis;
        QTest::newRow("accents") << accented.repeated(health::kMemoCharacters + 5)
                                 << accented.repeated(health::kMemoCharacters) + ellipsis;
        // A tab, a carriage return and a bell each become one space, so words stay apart and no
        // control character is printed.
        QTest::newRow("controls") << QStringLiteral("a\tb\rc\u0007d") << QStringLiteral("a b c d");
        // The first kMemoLineBreaks breaks are kept and later ones become spaces, so the last two
        // lines run on as "行 行 ". Nothing is dropped, hence no ellipsis.
        QTest::newRow("line breaks")
            << QStringLiteral("行\n").repeated(health::kMemoLineBreaks + 2)
            << QStringLiteral("行\n").repeated(health::kMemoLineBreaks) + QStringLiteral("行 行 ");
    }
    void printedMemo() {
        QFETCH(QString, memo);
        QFETCH(QString, printed);
        QCOMPARE(health::printedMemo(memo), printed);
    }
};

QTEST_GUILESS_MAIN(TestHealthSummary)
#include "test_healthsummary.moc"
