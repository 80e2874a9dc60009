/*
 * Checks the helpers that read and write days as yyyy/MM/dd text, and the rule that locks a day's
 * inputs. Qt Test calls a slot ending in _data first, then runs the slot of the same name once for
 * each row of that table. The slots share no state, so each can run alone.
 */
#include <QTest>

#include "core/apperror.h"
#include "walk/dates.h"
#include "walk/selectedday.h"

class TestDates : public QObject {
    Q_OBJECT
  private slots:
    void age_data() {
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<QString>("day");
        QTest::addColumn<int>("age");
        QTest::newRow("day before birthday") << "1970/05/05"
                                             << "2009/05/04" << 38;
        QTest::newRow("on the birthday") << "1970/05/05"
                                         << "2009/05/05" << 39;
        // Someone born on 29 February turns a year older on 1 March of a common year: 28 on
        // 2009/02/28, 29 the day after.
        QTest::newRow("29 Feb, 28 Feb of a common year") << "1980/02/29"
                                                         << "2009/02/28" << 28;
        QTest::newRow("29 Feb, 1 Mar of a common year") << "1980/02/29"
                                                        << "2009/03/01" << 29;
        QTest::newRow("29 Feb, 29 Feb of a leap year") << "1980/02/29"
                                                       << "2008/02/29" << 28;
        QTest::newRow("day of birth") << "2009/07/26"
                                      << "2009/07/26" << 0;
        // The age is rounded down, not toward zero: one day before birth is already -1.
        QTest::newRow("day before birth") << "2009/07/26"
                                          << "2009/07/25" << -1;
    }
    void age() {
        QFETCH(QString, birthday);
        QFETCH(QString, day);
        QFETCH(int, age);
        QCOMPARE(CalcAge(birthday, day), age);
    }

    void dayKeyAndTexts() {
        QCOMPARE(CalcDateInt("2009/07/26"), 20090726);
        // Keys must sort as their days do, also across a year's end: 20091231 is less than
        // 20100101.
        QVERIFY(CalcDateInt("2009/12/31") < CalcDateInt("2010/01/01"));
        QCOMPARE(YearMonthText("2009/07/26"), QStringLiteral("2009/07"));
        QCOMPARE(DateText(QDate(2009, 7, 6)), QStringLiteral("2009/07/06"));
        const QString names[] = {"月", "火", "水", "木", "金", "土", "日"};
        // 2009/07/20 is a Monday, so i days later matches names[i].
        for (int i = 0; i < 7; ++i) QCOMPARE(WeekdayText(QDate(2009, 7, 20).addDays(i)), names[i]);
    }

    void unreadableTextsFail_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("offending");
        QTest::newRow("empty") << ""
                               << "";
        // The parts are expected at fixed places: the two characters after "2009/" are "7/", and
        // the message quotes that piece. The next row ends before its day, which leaves an empty
        // piece.
        QTest::newRow("unpadded month") << "2009/7/26"
                                        << "7/";
        QTest::newRow("short") << "2009/07"
                               << "";
    }
    void unreadableTextsFail() {
        QFETCH(QString, text);
        QFETCH(QString, offending);
        try {
            CalcDateInt(text);
            // QFAIL returns from the slot, so an accepted text ends the row before CalcAge is
            // tried.
            QFAIL("accepted");
        } catch (const AppError& e) {
            QCOMPARE(e.message(), QStringLiteral("'%1' は整数ではありません").arg(offending));
        }
        QVERIFY_THROWS_EXCEPTION(AppError, CalcAge(text, "2009/07/26"));
    }

    void lockRule_data() {
        QTest::addColumn<int>("record");  // the record's challenge; 0: no record
        QTest::addColumn<bool>("weightFlag");
        QTest::addColumn<bool>("bfpFlag");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("weightEnabled");
        QTest::addColumn<bool>("weightYellow");
        QTest::addColumn<bool>("bfpEnabled");
        QTest::addColumn<bool>("bfpYellow");
        QTest::newRow("no record, both flags")
            << 0 << true << true << false << true << true << true << true;
        QTest::newRow("current challenge")
            << 2 << true << false << false << true << true << false << false;
        // The colour follows the flag alone, while enabling also needs an unlocked day: weight
        // keeps its colour here but is disabled.
        QTest::newRow("earlier challenge")
            << 1 << true << false << true << false << true << false << false;
    }
    void lockRule() {
        QFETCH(int, record);
        QFETCH(bool, weightFlag);
        QFETCH(bool, bfpFlag);
        // The current challenge is 2, so a record of challenge 1 locks the day and one of
        // challenge 2 does not.
        const InputLockState s = inputLockState(
            record ? std::optional<qint64>(record) : std::nullopt, 2, weightFlag, bfpFlag);
        // QTEST takes the expected value from the named column of the current row, so these names
        // must match those in lockRule_data.
        QTEST(s.locked, "locked");
        QTEST(s.weightEnabled, "weightEnabled");
        QTEST(s.weightEditableColour, "weightYellow");
        QTEST(s.bfpEnabled, "bfpEnabled");
        QTEST(s.bfpEditableColour, "bfpYellow");
    }
};

QTEST_APPLESS_MAIN(TestDates)
#include "test_dates.moc"
