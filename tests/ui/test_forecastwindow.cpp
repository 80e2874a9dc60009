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

    // In the page's own type, each line whole, and never over another text of the page: the
    // BMI's formula, the date-time box, nor at the goal the call to start the next challenge.
    void readsInThePagesTypeInItsOwnRoom_data() {
        QTest::addColumn<int>("steps");  // today
        QTest::addColumn<bool>("atGoal");
        QTest::newRow("on the way") << 10000 << false;
        QTest::newRow("at the goal") << 800000 << true;
    }
    void readsInThePagesTypeInItsOwnRoom() {
        QFETCH(int, steps);
        QFETCH(bool, atGoal);
        Window w(dayBefore(10) + ";" + dayBefore(5));
        w.registerDay(kNow.date(), QString::number(steps));
        QCOMPARE(w.ui().lblNextTry->isVisible(), atGoal);
        auto* area = w.find<QWidget>("forecastArea");
        QWidget* page = area->parentWidget();
        auto onPage = [page](const QWidget* widget, QSize size) {
            return QRect(widget->mapTo(page, QPoint(0, 0)), size);
        };
        QList<QRect> others;
        for (const QWidget* other : page->findChildren<QWidget*>()) {
            const auto* label = qobject_cast<const QLabel*>(other);
            if (!other->isVisible() || area->isAncestorOf(other) ||
                !(qobject_cast<const QLineEdit*>(other) || (label && !label->text().isEmpty())))
                continue;
            others << onPage(other, other->size());
        }
        for (const char* name : {"forecastPace", "forecastArrivals", "forecastStepsNeeded"}) {
            const auto* line = w.find<QLabel>(name);
            if (!line->isVisible()) continue;
            QVERIFY2(QFontInfo(line->font()).pixelSize() >= 15, name);
            const int advance = line->fontMetrics().horizontalAdvance(line->text());
            QVERIFY2(advance <= line->width(), name);
            const QRect text = onPage(line, {advance, line->height()});
            for (const QRect& other : others) QVERIFY2(!text.intersects(other), name);
        }
        QCOMPARE(w.find<QLabel>("forecastPace")->isVisible(), !atGoal);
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
