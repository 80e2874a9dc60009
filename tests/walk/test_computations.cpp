/*
 * Pins the walking arithmetic to exact results: distance, target rate, body mass index, route and
 * remaining steps, progress and the next point on the route. A function ending in _data fills a
 * table, and the test of the same name runs once per row, fetching the columns by name and type.
 * Decimal results are compared as text with up to four decimals, so a change in the last digit
 * fails. Some rows fix how halves are rounded, so reordering a multiplication or division in
 * walkcalc can break them.
 */
#include <QTest>

#include "core/apperror.h"
#include "core/conversions.h"
#include "walk/computations.h"
#include "walk/progress.h"

using namespace walkcalc;

class TestComputations : public QObject {
    Q_OBJECT
  private slots:
    void distance_data() {
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("stride");
        QTest::addColumn<QString>("km");
        // Steps times stride gives centimetres, and 100000 of them make a kilometre. 15 steps of
        // 75 cm are exactly 0.01125 km, which half to even would round to 0.0112; the expected
        // 0.0113 keeps the result of a computation that lands slightly above the half. The next
        // row is its mirror image: 0.01575 ends as 0.0157, not 0.0158.
        QTest::newRow("0.01125 computed above the half") << 15 << 75 << "0.0113";
        QTest::newRow("0.01575 computed below the half") << 21 << 75 << "0.0157";
        QTest::newRow("9.25875") << 12345 << 75 << "9.2588";
        QTest::newRow("10001 at 70") << 10001 << 70 << "7.0007";
        // The next three rows step across the 536 km route at 70 cm a step: 765714 steps still
        // fall short by 0.0002 km, and one more passes it.
        QTest::newRow("765713 at 70") << 765713 << 70 << "535.9991";
        QTest::newRow("765714 at 70") << 765714 << 70 << "535.9998";
        QTest::newRow("765715 at 70") << 765715 << 70 << "536.0005";
        QTest::newRow("zero steps") << 0 << 70 << "0";
        // The product is 200000000000 cm, far beyond a 32-bit integer, so the multiplication has
        // to be done in a wider type.
        QTest::newRow("no 32-bit wrap") << 2000000000 << 100 << "2000000";
    }
    void distance() {
        QFETCH(int, steps);
        QFETCH(int, stride);
        QFETCH(QString, km);
        QCOMPARE(distanceKm(Steps(steps), Stride(stride)).value.toText(), km);
    }

    void rate_data() {
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("rate");
        QTest::newRow("6500 of 8000") << 6500 << 8000 << "81.25";
        QTest::newRow("1 of 3") << 1 << 3 << "33.3333";
        QTest::newRow("zero") << 0 << 8000 << "0";
        // 30000000 times 100 already exceeds a signed 32-bit integer. The rate is not capped at
        // 100 percent either.
        QTest::newRow("no 32-bit wrap") << 30000000 << 10000 << "300000";
    }
    void rate() {
        QFETCH(int, steps);
        QFETCH(int, target);
        QFETCH(QString, rate);
        QCOMPARE(footstepRate(Steps(steps), StepTarget(target)).value.toText(), rate);
    }

    void bodyMassIndex_data() {
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("bmi");
        // Weight in kilograms over height in metres squared: 65 / (1.7 * 1.7) = 22.49135, kept as
        // 22.4913.
        QTest::newRow("65 at 170") << "65"
                                   << "170"
                                   << "22.4913";
        QTest::newRow("60.5 at 165.5") << "60.5"
                                       << "165.5"
                                       << "22.0882";
    }
    void bodyMassIndex() {
        QFETCH(QString, weight);
        QFETCH(QString, height);
        QFETCH(QString, bmi);
        // The namespace must be spelled out, because the fetched column bmi hides the function of
        // that name. The same goes for targetKm in profileValues.
        QCOMPARE(walkcalc::bmi(Kilograms(conv::toDecimal4(weight)),
                               Centimetres(conv::toDecimal4(height)))
                     .value.toText(),
                 bmi);
    }

    void profileValues_data() {
        QTest::addColumn<int>("stride");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("targetKm");
        QTest::addColumn<QString>("wholeRoute");
        // The route is 53600000 cm, so at 70 cm it takes 765714.2857 steps, and the daily target
        // of 8000 steps is 5.6 km.
        QTest::newRow("70, 8000") << 70 << 8000 << "5.6"
                                  << "765714.2857";
        QTest::newRow("65") << 65 << 8000 << "5.2"
                            << "824615.3846";
        QTest::newRow("64") << 64 << 8000 << "5.12"
                            << "837500";
        QTest::newRow("75, 15") << 75 << 15 << "0.0113"
                                << "714666.6667";
        QTest::newRow("73, 9999") << 73 << 9999 << "7.2993"
                                  << "734246.5753";
        // 73 * 8005 cm is 5.84365 km, a half that goes down to the even 5.8436. In the next row
        // 5.68355 goes up to the even 5.6836. Together they rule out always rounding halves up or
        // always down.
        QTest::newRow("73, 8005 half to even") << 73 << 8005 << "5.8436"
                                               << "734246.5753";
        QTest::newRow("71, 8005 half to even") << 71 << 8005 << "5.6836"
                                               << "754929.5775";
    }
    void profileValues() {
        QFETCH(int, stride);
        QFETCH(int, target);
        QFETCH(QString, targetKm);
        QFETCH(QString, wholeRoute);
        QCOMPARE(walkcalc::targetKm(Stride(stride), StepTarget(target)).value.toText(), targetKm);
        QCOMPARE(wholeRouteSteps(Stride(stride)).toText(), wholeRoute);
    }

    void remaining_data() {
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("exact");
        QTest::addColumn<QString>("whole");
        QTest::newRow("none walked") << 0 << "765714.2857"
                                     << "765714";
        QTest::newRow("765713") << 765713 << "1.2857"
                                << "1";
        QTest::newRow("765714") << 765714 << "0.2857"
                                << "0";
        // Past the goal the remainder turns negative: 765714.2857 - 765715 = -0.7143. Its whole
        // text is -1, so the fraction is not simply cut off, which would give 0.
        QTest::newRow("765715") << 765715 << "-0.7143"
                                << "-1";
    }
    void remaining() {
        QFETCH(int, steps);
        QFETCH(QString, exact);
        QFETCH(QString, whole);
        const Decimal4 r = remainingSteps(Stride(70), Decimal4::fromInteger(steps));
        QCOMPARE(r.toText(), exact);
        QCOMPARE(r.toWholeText(), whole);
    }

    void percent_data() {
        QTest::addColumn<QString>("km");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("shown");
        // 0.0067 / 536 * 100 is exactly 0.00125 and goes to the even 0.0012, while 0.0603 gives
        // 0.01125 and ends as 0.0113.
        QTest::newRow("0.0067, exact half to even") << "0.0067"
                                                    << "0.0012"
                                                    << "0.00";
        QTest::newRow("0.0603, computed above the half") << "0.0603"
                                                         << "0.0113"
                                                         << "0.01";
        // The two-decimal text can read 100.00 while the goal is still 0.0009 km away, so reaching
        // the goal can't be judged from the shown text.
        QTest::newRow("535.9991") << "535.9991"
                                  << "99.9998"
                                  << "100.00";
        QTest::newRow("536.0005") << "536.0005"
                                  << "100.0001"
                                  << "100.00";
        QTest::newRow("none") << "0"
                              << "0"
                              << "0.00";
        // Progress is not limited to 100 percent, and the shown text groups thousands with a
        // comma.
        QTest::newRow("ten times the route") << "5360"
                                             << "1000"
                                             << "1,000.00";
    }
    void percent() {
        QFETCH(QString, km);
        QFETCH(QString, percent);
        QFETCH(QString, shown);
        const Decimal4 p = progressPercent(Kilometres(conv::toDecimal4(km)),
                                           Kilometres(Decimal4::fromInteger(536)))
                               .value;
        QCOMPARE(p.toText(), percent);
        QCOMPARE(p.toGroupedText2(), shown);
    }

    void divisionByZero() {
        // A zero target has two outcomes: 5 / 0 is a division by zero, while 0 / 0 is an invalid
        // operation with a message of its own. QFAIL catches a call that returns normally.
        try {
            footstepRate(Steps(5), StepTarget(0));
            QFAIL("no failure");
        } catch (const AppError& e) {
            QCOMPARE(e.message(), QStringLiteral("0 による浮動小数点数除算"));
        }
        try {
            footstepRate(Steps(0), StepTarget(0));
            QFAIL("no failure");
        } catch (const AppError& e) {
            QCOMPARE(e.message(), QStringLiteral("不正な浮動小数点数演算命令"));
        }
        QVERIFY_THROWS_EXCEPTION(AppError, wholeRouteSteps(Stride(0)));
        QVERIFY_THROWS_EXCEPTION(
            AppError, walkcalc::bmi(Kilograms(Decimal4::fromInteger(65)), Centimetres(Decimal4())));
    }

    void nextPoint_data() {
        QTest::addColumn<QString>("walked");
        QTest::addColumn<int>("row");
        // The row is that of the first point at or beyond the distance walked: 7.6 stays on row 1,
        // and 10 moves on to 13.3 in row 2. Past 536 there is no such point, so the last row is
        // used.
        QTest::newRow("nothing walked: the start") << "0" << 0;
        QTest::newRow("just past the start") << "0.0001" << 1;
        QTest::newRow("on a point") << "7.6" << 1;
        QTest::newRow("between points") << "10" << 2;
        QTest::newRow("at the goal") << "536" << 3;
        QTest::newRow("beyond the goal stays on the last row") << "600" << 3;
    }
    void nextPoint() {
        QFETCH(QString, walked);
        QFETCH(int, row);
        const std::vector<Decimal4> distances = {conv::toDecimal4("0"), conv::toDecimal4("7.6"),
                                                 conv::toDecimal4("13.3"), conv::toDecimal4("536")};
        QCOMPARE(progress::nextPointRow(distances, conv::toDecimal4(walked)), row);
    }
};

// Pure arithmetic needs no application object, so the tests run without one.
QTEST_APPLESS_MAIN(TestComputations)
#include "test_computations.moc"
