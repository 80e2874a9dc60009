/*
 * Checks the fixed-point number with four decimals and the text conversions that feed it, from
 * typed input to the count and back to shortest, whole and grouped text. Apart from the last two
 * tests, a data function fills a table and the test of the same name runs once for each row.
 * Refused input must raise AppError with a message that quotes it, so the conversion tests compare
 * the message as well. The last two tests take values at the ends of the 64-bit count and at the
 * storage limit.
 */
#include <QTest>

#include "core/apperror.h"
#include "core/conversions.h"
#include "core/decimal4.h"

class TestDecimal4 : public QObject {
    Q_OBJECT
  private slots:
    // A count is in ten-thousandths: 170 becomes 1700000, and 65.5000 becomes 655000, which prints
    // as 65.5 without its trailing zeros.
    void parseAndShortestText_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << "170" << qint64(1700000) << "170";
        QTest::newRow("trailing zeros") << "65.5000" << qint64(655000) << "65.5";
        QTest::newRow("four decimals") << "765714.2857" << qint64(7657142857) << "765714.2857";
        QTest::newRow("leading point") << ".5" << qint64(5000) << "0.5";
        QTest::newRow("trailing point") << "5." << qint64(50000) << "5";
        // The whole part is zero here, so the minus sign has to come from the count itself.
        QTest::newRow("negative") << "-0.0005" << qint64(-5) << "-0.0005";
        // 0.00125 is 12.5 ten-thousandths, a tie that goes to the even 12. In the next row 13.5
        // goes to the even 14.
        QTest::newRow("fifth decimal half to even, down") << "0.00125" << qint64(12) << "0.0012";
        QTest::newRow("fifth decimal half to even, up") << "0.00135" << qint64(14) << "0.0014";
        // This is 0.51 of a ten-thousandth. The fifth decimal alone looks like a tie that would go
        // to 0, so the digits after it must count too.
        QTest::newRow("beyond half") << "0.000051" << qint64(1) << "0.0001";
        QTest::newRow("zero") << "0" << qint64(0) << "0";
    }
    void parseAndShortestText() {
        QFETCH(QString, input);
        QFETCH(qint64, count);
        QFETCH(QString, text);
        const Decimal4 d = conv::toDecimal4(input);
        QCOMPARE(d.count(), count);
        QCOMPARE(d.toText(), text);
    }

    void rejectsWhatIsNotANumber_data() {
        QTest::addColumn<QString>("input");
        // Blanks, exponents, hexadecimal and full-width digits are refused, not trimmed or
        // converted. The twenty nines are digits alone but exceed a 64-bit count.
        for (const char* bad : {"", " ", "1.2.3", "abc", "1e3", "0x10", "１２３", "5 ", "-", ".",
                                "99999999999999999999"})
            QTest::newRow(bad) << QString::fromUtf8(bad);
    }
    void rejectsWhatIsNotANumber() {
        QFETCH(QString, input);
        try {
            conv::toDecimal4(input);
            QFAIL("accepted");
        } catch (const AppError& e) {
            QCOMPARE(e.message(), QStringLiteral("'%1' は浮動小数点数ではありません").arg(input));
        }
    }

    // Ties go to the even whole number, so 1.5 and 2.5 both give 2. A negative value that rounds
    // to zero prints as 0, without a minus sign.
    void wholeText_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("-0.4") << qint64(-4000) << "0";
        QTest::newRow("-0.5") << qint64(-5000) << "0";
        QTest::newRow("0.5") << qint64(5000) << "0";
        QTest::newRow("0.4") << qint64(4000) << "0";
        QTest::newRow("-0.6") << qint64(-6000) << "-1";
        QTest::newRow("1.5") << qint64(15000) << "2";
        QTest::newRow("2.5") << qint64(25000) << "2";
        QTest::newRow("1.2857") << qint64(12857) << "1";
        QTest::newRow("-0.7143") << qint64(-7143) << "-1";
        QTest::newRow("765714.2857") << qint64(7657142857) << "765714";
    }
    void wholeText() {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(Decimal4::fromCount(count).toWholeText(), text);
    }

    // Rounding is to hundredths, ties to even: 12.3450 is 1234.5 hundredths and gives 12.34, while
    // 12.3550 gives 12.36. 99.9998 has to carry through both parts to 100.00.
    void groupedText_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("12.3450") << qint64(123450) << "12.34";
        QTest::newRow("12.3550") << qint64(123550) << "12.36";
        QTest::newRow("zero") << qint64(0) << "0.00";
        QTest::newRow("99.9998") << qint64(999998) << "100.00";
        QTest::newRow("thousands") << qint64(10000000) << "1,000.00";
        QTest::newRow("millions") << qint64(12345678900) << "1,234,567.89";
        QTest::newRow("18.66") << qint64(186600) << "18.66";
    }
    void groupedText() {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(Decimal4::fromCount(count).toGroupedText2(), text);
    }

    void integerConversion_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("ok");
        // The value is a filler zero where ok is false.
        QTest::addColumn<int>("value");
        QTest::newRow("digits") << "8000" << true << 8000;
        QTest::newRow("negative") << "-5" << true << -5;
        QTest::newRow("max") << "2147483647" << true << 2147483647;
        QTest::newRow("beyond 32 bits") << "2147483648" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("point") << "1.5" << false << 0;
        QTest::newRow("separator inside") << "5/" << false << 0;
        QTest::newRow("huge") << "99999999999" << false << 0;
    }
    void integerConversion() {
        QFETCH(QString, input);
        QFETCH(bool, ok);
        QFETCH(int, value);
        try {
            QCOMPARE(conv::toInt(input), value);
            // A conversion that returned 0 for bad input would match the filler value, so this
            // line is what makes it fail.
            QVERIFY(ok);
        } catch (const AppError& e) {
            QVERIFY(!ok);
            QCOMPARE(e.message(), QStringLiteral("'%1' は整数ではありません").arg(input));
        }
    }

    void dateConversion_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QDate>("date");
        QTest::newRow("padded") << "2009/07/26" << QDate(2009, 7, 26);
        // Month and day may come without a leading zero.
        QTest::newRow("spinner form") << "1970/5/5" << QDate(1970, 5, 5);
        QTest::newRow("31 April") << "2009/4/31" << QDate();
        QTest::newRow("29 February, common year") << "2009/2/29" << QDate();
        QTest::newRow("29 February, leap year") << "2008/2/29" << QDate(2008, 2, 29);
        QTest::newRow("empty") << "" << QDate();
    }
    void dateConversion() {
        QFETCH(QString, input);
        QFETCH(QDate, date);
        try {
            QCOMPARE(conv::toDate(input), date);
            // An invalid date returned instead of an exception would equal the expected QDate(),
            // so validity is checked apart.
            QVERIFY(date.isValid());
        } catch (const AppError& e) {
            QVERIFY(!date.isValid());
            QCOMPARE(e.message(), QStringLiteral("'%1' は日付ではありません").arg(input));
        }
    }

    // Sums that leave the 64-bit count throw instead of wrapping to a negative total.
    void arithmeticNeverWraps() {
        const Decimal4 max = Decimal4::fromCount(std::numeric_limits<std::int64_t>::max());
        const Decimal4 min = Decimal4::fromCount(std::numeric_limits<std::int64_t>::min());
        const Decimal4 one = Decimal4::fromCount(1);
        // Evaluated from left to right, both sums stay in range at every step, so reaching the
        // very limit must not throw.
        QCOMPARE((max - one + one).count(), max.count());
        QCOMPARE((min + one - one).count(), min.count());
        QVERIFY_THROWS_EXCEPTION(AppError, max + one);
        QVERIFY_THROWS_EXCEPTION(AppError, min - one);
        // The lowest count has no positive counterpart in 64 bits, so a subtraction that first
        // negated its right side would overflow on the way.
        QVERIFY_THROWS_EXCEPTION(AppError, one - min);
        QVERIFY_THROWS_EXCEPTION(AppError, min + Decimal4::fromCount(-1));
    }

    void storableValuesSumOverACentury() {
        requireStorable(Decimal4::fromCount(kMaxStoredCount), QStringLiteral("x"));
        requireStorable(Decimal4::fromCount(-kMaxStoredCount), QStringLiteral("x"));
        QVERIFY_THROWS_EXCEPTION(AppError, requireStorable(Decimal4::fromCount(kMaxStoredCount + 1),
                                                           QStringLiteral("x")));
        // 36525 is the number of days in a century, 100 times 365.25. The division puts the
        // highest allowed limit at 252522163911150 without leaving 64 bits.
        QVERIFY(kMaxStoredCount * 36525 > 0 &&
                kMaxStoredCount <= std::numeric_limits<std::int64_t>::max() / 36525);
    }
};

// No application object is created, as these conversions work on plain values.
QTEST_APPLESS_MAIN(TestDecimal4)
#include "test_decimal4.moc"
