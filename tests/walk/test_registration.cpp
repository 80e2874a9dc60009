// A registration as two functions of values: the boxes' texts converted once, in the order the
// messages come, then the record planned from values.
#include <QTest>

#include "core/apperror.h"
#include "walk/registration.h"

namespace {
const DayEntryTexts kFilled{"8000", "65.5", "20.25", "散歩", "8000", "70", "170"};

Profile profile() {
    Profile p;
    p.chaCount = 2;
    p.birthday = QDate(1970, 5, 5);
    p.heigh = Decimal4::fromInteger(170);
    p.pace = 70;
    p.targetFootstep = 8000;
    p.useWeight = true;
    p.useBfp = true;
    return p;
}
}  // namespace

class TestRegistration : public QObject {
    Q_OBJECT
  private slots:
    void theBoxesAreCheckedThenConvertedInOrder_data() {
        QTest::addColumn<QStringList>("change");  // box=text, in the order given
        QTest::addColumn<bool>("useWeight");
        QTest::addColumn<QString>("message");  // the message box's text
        QTest::addColumn<QString>("error");    // else the error box's text
        QTest::newRow("steps empty, before anything converts")
            << QStringList{"footstep=", "pace=x"} << true << "歩数が入力されていません。"
            << "";
        QTest::newRow("weight empty while recorded")
            << QStringList{"weight="} << true << "体重が入力されていません。"
            << "";
        QTest::newRow("weight empty, not recorded: no weight at all")
            << QStringList{"weight="} << false << ""
            << "";
        QTest::newRow("body fat empty")
            << QStringList{"bfp="} << true << "体脂肪率が入力されていません。"
            << "";
        QTest::newRow("steps before target") << QStringList{"footstep=8a", "target=x"} << true << ""
                                             << "'8a' は整数ではありません";
        QTest::newRow("target before stride") << QStringList{"target=8千", "pace=x"} << true << ""
                                              << "'8千' は整数ではありません";
        QTest::newRow("stride before height") << QStringList{"pace=7.5", "heigh=x"} << true << ""
                                              << "'7.5' は整数ではありません";
        QTest::newRow("height before weight") << QStringList{"heigh=1m70", "weight=x"} << true << ""
                                              << "'1m70' は浮動小数点数ではありません";
        QTest::newRow("weight before body fat") << QStringList{"weight=65kg", "bfp=x"} << true << ""
                                                << "'65kg' は浮動小数点数ではありません";
        QTest::newRow("negative steps") << QStringList{"footstep=-1"} << true << ""
                                        << "歩数には 0 以上の値を入力してください";
    }
    void theBoxesAreCheckedThenConvertedInOrder() {
        QFETCH(QStringList, change);
        QFETCH(bool, useWeight);
        QFETCH(QString, message);
        QFETCH(QString, error);
        DayEntryTexts texts = kFilled;
        for (const QString& c : change) {
            const QString box = c.section(u'=', 0, 0), text = c.section(u'=', 1);
            QString* target = box == u"footstep" ? &texts.footstep
                              : box == u"weight" ? &texts.weight
                              : box == u"bfp"    ? &texts.bfp
                              : box == u"target" ? &texts.targetFootstep
                              : box == u"pace"   ? &texts.pace
                                                 : &texts.heigh;
            *target = text;
        }
        try {
            const ParsedDayEntry parsed = parseDayEntry(texts, useWeight, true);
            QCOMPARE(parsed.message.value_or(QString()), message);
            QVERIFY(error.isEmpty());
            if (!parsed.message) QCOMPARE(parsed.entry.weight.has_value(), useWeight);
        } catch (const AppError& e) {
            QCOMPARE(e.message(), error);
        }
    }

    void aDayIsPlannedFromValues_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("update");
        QTest::addColumn<int>("chaCount");  // written only for a new record
        QTest::newRow("a new day takes the profile's challenge") << false << false << 2;
        QTest::newRow("a stored day is replaced") << true << true << 0;
    }
    void aDayIsPlannedFromValues() {
        QFETCH(bool, stored);
        QFETCH(bool, update);
        QFETCH(int, chaCount);
        const QDate day(2009, 7, 26);
        std::optional<DayRecord> record;
        if (stored) record = DayRecord{20090726, 2, 5000, {}, {}, {}, {}};
        const ParsedDayEntry parsed = parseDayEntry(kFilled, true, true);
        const QDateTime now(day, QTime(21, 5));
        const RegistrationPlan plan = planRegistration(parsed.entry, day, profile(), record, now);
        QCOMPARE(plan.update, update);
        const WalkRecordWrite& r = plan.record;
        QCOMPARE(r.chaCount, chaCount);
        QCOMPARE(r.dateInt, 20090726);
        QCOMPARE(r.youbi, QStringLiteral("日"));
        QCOMPARE(r.ym, QStringLiteral("2009/07"));
        QCOMPARE(r.age, 39);
        QCOMPARE(r.footstepRate.toText(), QStringLiteral("100"));
        QCOMPARE(r.km.toText(), QStringLiteral("5.6"));
        QCOMPARE(r.bmi->toText(), QStringLiteral("22.6644"));
        QCOMPARE(r.bfp->toText(), QStringLiteral("20.25"));
        QCOMPARE(r.registeredAt, now);
    }

    void otherSourcesMeetTheBoxesRefusals() {
        DayEntry entry = parseDayEntry(kFilled, true, true).entry;
        entry.weight = Decimal4::fromInteger(-1);
        QVERIFY_THROWS_EXCEPTION(AppError, planRegistration(entry, QDate(2009, 7, 26), profile(),
                                                            std::nullopt, QDateTime()));
    }
};

QTEST_APPLESS_MAIN(TestRegistration)
#include "test_registration.moc"
