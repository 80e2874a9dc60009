// The forecast as the user meets it on the window: on the data-entry page under the day's
// results, on 歩行Navi beside the distance to the next point, following each registration; the
// day to reach the goal by is the user's to choose and stays chosen.
#include <QDateEdit>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "support/testwindow.h"

namespace {
const QDateTime kNow(QDate(2026, 12, 16), QTime(20, 0));

// 10,000 steps of 70 cm, 7 km, on a day before today.
QString dayBefore(int days) {
    const QDate d = kNow.date().addDays(-days);
    return QStringLiteral(
               R"(INSERT INTO "qvzelta:qvrecord" (cha_count,rcd_date,rcd_dateInt,rcd_ym,rcd_footstep,tgt_footstep,rcd_km) VALUES (1,'%1 00:00:00',%2,'%3',10000,8000,70000))")
        .arg(d.toString(Qt::ISODate), d.toString(QStringLiteral("yyyyMMdd")),
             d.toString(QStringLiteral("yyyy/MM")));
}

struct Window : TestWindow {
    explicit Window(const QString& arrangeSql = {}) : TestWindow(kNow, arrangeSql) { start(); }
    QString text(const char* name) const { return find<QLabel>(name)->text(); }
};
}  // namespace

class TestForecastWindow : public QObject {
    Q_OBJECT
  private slots:
    void withoutRecordsItSaysWhatItNeeds() {
        Window w;
        QCOMPARE(w.text("forecastPace"), QStringLiteral("記録が増えると予測が出ます"));
        QCOMPARE(w.text("routeForecast"), QStringLiteral("記録が増えると\n予測が出ます"));
        QCOMPARE(w.prompter.errors, QStringList());
    }

    void followsEachRegistrationAndKeepsTheChosenDay() {
        Window w(dayBefore(10) + ";" + dayBefore(5));
        // 14 km over the ten days since the first record.
        QCOMPARE(w.text("forecastPace"), QStringLiteral("ペース 1.4 km/日（直近10日）"));
        QCOMPARE(w.text("forecastArrivals"),
                 QStringLiteral("次の地点 2026/12/20・ゴール 2027/12/23"));
        QCOMPARE(w.text("routeForecast"), QStringLiteral("到着予測 2026/12/20\nゴール 2027/12/23"));
        auto* target = w.find<QDateEdit>("forecastTargetDate");
        QCOMPARE(target->date(), QDate(2026, 12, 31));

        // 7 km today: the pace leaves today out, the walking left starts tomorrow; 7.8 km to
        // 綾瀬スマートIC, 515 km to the goal.
        w.registerDay(kNow.date(), QStringLiteral("10000"));
        QCOMPARE(w.prompter.errors + w.prompter.messages, QStringList());
        QCOMPARE(w.text("forecastArrivals"),
                 QStringLiteral("次の地点 2026/12/22・ゴール 2027/12/19"));
        // 51,500,000 cm in the 15 days from tomorrow to the year's end, 70 cm a step.
        QCOMPARE(w.text("forecastStepsNeeded"), QStringLiteral("までに 1日 49,048 歩"));

        // A year later: 380 days.
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Home);
        QTest::keyClick(target, Qt::Key_Up);
        QCOMPARE(target->date(), QDate(2027, 12, 31));
        QCOMPARE(w.text("forecastStepsNeeded"), QStringLiteral("までに 1日 1,937 歩"));
        w.registerDay(kNow.date(), QStringLiteral("20000"));  // the day registered again
        QCOMPARE(target->date(), QDate(2027, 12, 31));
        QCOMPARE(w.text("forecastStepsNeeded"), QStringLiteral("までに 1日 1,910 歩"));
    }

    // In the page's own type, each line whole, and only where its lines are: the panel's
    // date-time box beside them is not under the forecast.
    void readsInThePagesTypeInItsOwnRoom() {
        Window w(dayBefore(10) + ";" + dayBefore(5));
        w.registerDay(kNow.date(), QStringLiteral("10000"));
        for (const char* name : {"forecastPace", "forecastArrivals", "forecastStepsNeeded"}) {
            const auto* line = w.find<QLabel>(name);
            QVERIFY2(QFontInfo(line->font()).pixelSize() >= 15, name);
            QVERIFY2(line->fontMetrics().horizontalAdvance(line->text()) <= line->width(), name);
        }
        auto* stamp = w.find<QLineEdit>("dbeRDateTime");
        QWidget* page = stamp->window();
        const QPoint rightEnd = stamp->mapTo(page, QPoint(stamp->width() - 3, stamp->height() / 2));
        const QWidget* hit = page->childAt(rightEnd);
        auto* area = w.find<QWidget>("forecastArea");
        QVERIFY(hit && hit != area && !area->isAncestorOf(hit));
    }

    // A whole date typed over the box's text (Ctrl+A) is taken as typed, a new year too.
    void aWholeDateCanBeTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("endKey");
        QTest::addColumn<QDate>("date");
        const QDate kept(2026, 12, 31);
        QTest::newRow("a new year") << "2027/01/31" << int(Qt::Key_Return) << QDate(2027, 1, 31);
        QTest::newRow("short parts, Tab") << "2027-1-5" << int(Qt::Key_Tab) << QDate(2027, 1, 5);
        QTest::newRow("digits alone") << "20280229" << int(Qt::Key_Enter) << QDate(2028, 2, 29);
        QTest::newRow("no such day") << "2027/02/30" << int(Qt::Key_Return) << kept;
        QTest::newRow("before the first walking day")
            << "2020/01/01" << int(Qt::Key_Return) << kept;
        QTest::newRow("Escape") << "2027/01/31" << int(Qt::Key_Escape) << kept;
    }
    void aWholeDateCanBeTyped() {
        QFETCH(QString, typed);
        QFETCH(int, endKey);
        QFETCH(QDate, date);
        Window w(dayBefore(10) + ";" + dayBefore(5));
        auto* target = w.find<QDateEdit>("forecastTargetDate");
        target->setFocus();
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(target, typed);
        QCOMPARE(target->findChild<QLineEdit*>()->text(), typed);  // shown as typed
        QTest::keyClick(target, static_cast<Qt::Key>(endKey));
        QCOMPARE(target->date(), date);
        QCOMPARE(target->findChild<QLineEdit*>()->text(), date.toString(u"yyyy/MM/dd"));
    }
};

QTEST_MAIN(TestForecastWindow)
#include "test_forecastwindow.moc"
