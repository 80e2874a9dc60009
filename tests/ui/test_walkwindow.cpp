/*
 * Drives the walking-record window end to end: keys, clicks and calendar choices go in, and the
 * checks read back both what the boxes show and what the SQLite tables hold. Test data is put into
 * the database before the window starts, so a test opens on a chosen situation, such as one step
 * short of the goal. A fixed clock makes dates, ages and timestamps exact. Messages and errors are
 * collected by a prompter, which lets a test check them as lists instead of meeting a dialog.
 */
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "store/recordstore.h"
#include "support/testwindow.h"
#include "ui/window/tform1.h"

namespace {
// A Sunday, hence the 日 expected for it. The tests choose other dates relative to it and to the
// profile's birthday, 5 May 1970.
const QDate kToday(2009, 7, 26);

// A started window over a copy of the shipped database, with a fixed clock.
struct Window : TestWindow {
    // The SQL goes to the base class before start() runs, so the window reads the arranged rows
    // when it opens. Rows changed after that point are not part of its opening state.
    explicit Window(const QString& arrangeSql = {})
        : TestWindow(QDateTime(kToday, QTime(21, 21, 18)), arrangeSql) {
        start();
    }
    QLineEdit* box(const char* name) const { return find<QLineEdit>(name); }
    // clear() empties the box without key events, then the text arrives one key at a time. The key
    // filters therefore act on it as on real typing, which setText() would bypass.
    void type(QLineEdit* target, const QString& text) {
        target->clear();
        QTest::keyClicks(target, text);
    }
    // Order matters to callers that cut the list with mid(): steps walked, km walked, steps left,
    // km left, percentage, next interchange, km to it. The values are the displayed texts, so "0"
    // and "0.00" count as different.
    QStringList progress() const {
        return {ui().edtNowFootstepSum->text(), ui().edtNowKMSum->text(),
                ui().edtRestFootstep->text(),   ui().edtRestKM->text(),
                ui().edtProgressRate->text(),   box("edtNextStn")->text(),
                box("edtNextStnKM")->text()};
    }
};

// Yellow marks a box as one to fill in. It is tested apart from isEnabled() because a locked box
// can stay yellow.
bool isYellow(QLineEdit* b) { return b->palette().color(QPalette::Base) == QColor(255, 255, 128); }

// One record of the given challenge holding all the steps.
QString oneDay(int chaCount, int dateInt, int steps) {
    // Splits the number by division: 20090720 gives 2009, then 200907 % 100 = 7, padded to 07,
    // then 20. Without the padding the text would not match the yyyy-mm-dd form of the other
    // records.
    const QString date = QStringLiteral("%1-%2-%3 00:00:00")
                             .arg(dateInt / 10000)
                             .arg(dateInt / 100 % 100, 2, 10, QLatin1Char('0'))
                             .arg(dateInt % 100, 2, 10, QLatin1Char('0'));
    // The statement ends with a semicolon so that a caller can append another one to it.
    return QStringLiteral(
               R"(INSERT INTO "qvzelta:qvrecord" (cha_count,rcd_date,rcd_dateInt,rcd_youbi,rcd_ym,rcd_footstep,tgt_footstep,footstep_rate,rcd_pace,rcd_km,rcd_heigh,rcd_weight,bmi,bfp,rcd_age,diary,rcd_date_time) VALUES (%1,'%2',%3,'日','%4',%5,8000,0,70,%6,1700000,650000,224913,200000,39,'','%2');)")
        .arg(chaCount)
        .arg(date)
        .arg(dateInt)
        .arg(date.left(7).replace('-', '/'))
        .arg(steps)
        .arg(qint64(steps) * 7);
}
}  // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. The tests create their own Window, so no records or settings carry over
// between them.
class TestWalkWindow : public QObject {
    Q_OBJECT
  private slots:
    void startupOnADayWithoutRecord() {
        Window w;
        QCOMPARE(w.prompter.errors, QStringList());
        QCOMPARE(w.ui().edtInputdate->text(), QStringLiteral("2009/07/26"));
        QCOMPARE(w.ui().edtInputYoubi->text(), QStringLiteral("日"));
        QCOMPARE(w.ui().edtAge->text(), QStringLiteral("39"));
        QCOMPARE(w.ui().edtChallengeKM->text(), QStringLiteral("536"));
        QCOMPARE(w.ui().edtStartStn->text(), QStringLiteral("東京IC"));
        QCOMPARE(w.ui().edtGoalStn->text(), QStringLiteral("西宮IC"));
        // 536 km at 70 cm a step is 765714.2857 steps. The remaining count is shown in whole
        // steps, while the profile's box checked below keeps four decimals.
        QCOMPARE(w.progress(), QStringList({"0", "0", "765714", "536", "0.00", "東京IC", "0"}));
        QCOMPARE(w.ui().MonthCalendar1->selectedDate(), kToday);
        for (QLineEdit* b :
             {w.ui().edtRFootstep, w.ui().edtRWeight, w.ui().edtRBFP, w.ui().edtRDiary}) {
            QVERIFY(b->isEnabled());
            QVERIFY(b->text().isEmpty());
            QVERIFY(isYellow(b));
        }
        // With nothing walked the next challenge stays closed. The profile starts locked: only its
        // edit button works, and its boxes are neither enabled nor yellow.
        QVERIFY(!w.ui().btnNextChallenge->isEnabled());
        QVERIFY(!w.ui().lblNextTry->isVisible());
        QVERIFY(w.ui().btnPinfoUpdate->isEnabled());
        QVERIFY(!w.ui().btnPinfoRegi->isEnabled());
        QVERIFY(!w.ui().dbePace->isEnabled());
        QVERIFY(!isYellow(w.ui().dbePace));
        QVERIFY(w.ui().ckbUseWeight->isChecked() && w.ui().ckbUseBFP->isChecked());
        QCOMPARE(w.ui().udnYear->value(), 1970);
        QCOMPARE(w.box("dbeChafootstep")->text(), QStringLiteral("765714.2857"));
        QCOMPARE(w.box("dbeNextStnCompanyName")->text(), QStringLiteral("中日本高速道路"));
    }

    // The second registration on a date must replace the first record, not add one. The expected
    // figures follow from 12345 steps: 12345 / 8000 is 154.3125 %, 12345 × 0.7 m is 8.6415 km, and
    // 60.5 kg at 1.70 m is a BMI of 20.9343, stored as 209343.
    void registerThenUpdateTheSameDay() {
        Window w;
        w.registerDay("12345", "60.5", "20.25", "朝 散歩");
        QCOMPARE(w.prompter.errors, QStringList());
        QCOMPARE(
            w.records(
                "cha_count||'|'||rcd_date||'|'||rcd_dateInt||'|'||rcd_youbi||'|'||rcd_ym||'|'||"
                "rcd_footstep||'|'||footstep_rate||'|'||rcd_km||'|'||rcd_weight||'|'||bmi||'|'||"
                "bfp||'|'||"
                "rcd_age||'|'||diary||'|'||rcd_date_time"),
            QStringList({"1|2009-07-26 "
                         "00:00:00|20090726|日|2009/07|12345|1543125|86415|605000|209343|202500|39|"
                         "朝 散歩|2009-07-26 21:21:18"}));
        QCOMPARE(w.ui().edtStepRate->text(), QStringLiteral("154.3125"));
        QCOMPARE(w.box("dbeKm")->text(), QStringLiteral("8.6415"));
        QCOMPARE(w.box("dbeRDateTime")->text(), QStringLiteral("2009/07/26 21:21:18"));
        // 536 − 8.6415 leaves 527.3585 km, and 8.6415 / 536 is 1.61 %.
        QCOMPARE(w.progress().mid(0, 5),
                 QStringList({"12345", "8.6415", "753369", "527.3585", "1.61"}));
        QCOMPARE(w.box("edtNextStn")->text(), QStringLiteral("横浜青葉IC"));
        QCOMPARE(w.box("edtNextStnKM")->text(), QStringLiteral("4.6585"));

        // Moving the clock on makes the update visible in the timestamp, which must change from
        // 21:21:18 to 21:22:18.
        w.clock.advanceSeconds(60);
        w.registerDay("6500", "61", "19", "");
        QCOMPARE(w.records("rcd_dateInt||'|'||rcd_youbi||'|'||rcd_footstep||'|'||footstep_rate||'|'"
                           "||rcd_weight||'|'||diary||'|'||rcd_date_time"),
                 QStringList({"20090726|日|6500|812500|610000||2009-07-26 21:22:18"}));
        QCOMPARE(w.ui().edtStepRate->text(), QStringLiteral("81.25"));
        w.showPage("tabWalkRecord");
        QCOMPARE(w.form->store()->history().currentRow(), 0);
    }

    // One field is left blank per row, so the expected message names exactly that field.
    void emptinessMessages_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("bfp");
        QTest::addColumn<QString>("message");
        QTest::newRow("steps") << ""
                               << "65"
                               << "20"
                               << "歩数が入力されていません。";
        QTest::newRow("weight") << "8000"
                                << ""
                                << "20"
                                << "体重が入力されていません。";
        QTest::newRow("body fat") << "8000"
                                  << "65"
                                  << ""
                                  << "体脂肪率が入力されていません。";
    }
    void emptinessMessages() {
        QFETCH(QString, steps);
        QFETCH(QString, weight);
        QFETCH(QString, bfp);
        QFETCH(QString, message);
        Window w;
        w.registerDay(steps, weight, bfp);
        // A blank field is reported as a message, not as an error, and must stop the registration
        // before a record is written.
        QCOMPARE(w.prompter.messages, QStringList({message}));
        QCOMPARE(w.records(), QStringList());
    }

    // These inputs get past the key filters, which check single characters and not the whole
    // number. They fail on conversion: a second decimal point, and a count above 2147483647.
    void aFailedRegistrationStoresNothing_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("error");
        QTest::newRow("weight with two points") << "9000"
                                                << "6.5.1"
                                                << "'6.5.1' は浮動小数点数ではありません.";
        QTest::newRow("steps beyond 32 bits") << "99999999999"
                                              << "65"
                                              << "'99999999999' は整数ではありません.";
    }
    void aFailedRegistrationStoresNothing() {
        QFETCH(QString, steps);
        QFETCH(QString, weight);
        QFETCH(QString, error);
        Window w;
        // A good record comes first, so the failing call is an update that could damage existing
        // data. The 9000 steps paired with the bad weight would expose a partial write.
        w.registerDay("8000", "65");
        const QStringList before = w.records("rcd_footstep||'|'||rcd_weight||'|'||rcd_date_time");
        const QStringList shown = w.progress();
        // Without a later time, a record rewritten with the same values would look untouched.
        w.clock.advanceSeconds(30);
        w.registerDay(steps, weight);
        QCOMPARE(w.prompter.errors, QStringList({error}));
        QCOMPARE(w.records("rcd_footstep||'|'||rcd_weight||'|'||rcd_date_time"), before);
        QCOMPARE(w.progress(), shown);
    }

    // The step box keeps digits only. Weight and body fat also accept points, even a second or
    // trailing one, and the diary accepts letters and spaces.
    void keyFilters() {
        Window w;
        w.type(w.ui().edtRFootstep, "12a.3-");
        QCOMPARE(w.ui().edtRFootstep->text(), QStringLiteral("123"));
        QTest::keyClick(w.ui().edtRFootstep, Qt::Key_Backspace);
        QCOMPARE(w.ui().edtRFootstep->text(), QStringLiteral("12"));
        w.type(w.ui().edtRWeight, "6x5.5.");
        QCOMPARE(w.ui().edtRWeight->text(), QStringLiteral("65.5."));
        w.type(w.ui().edtRBFP, "2 0.5");
        QCOMPARE(w.ui().edtRBFP->text(), QStringLiteral("20.5"));
        w.type(w.ui().edtRDiary, "a b");
        QCOMPARE(w.ui().edtRDiary->text(), QStringLiteral("a b"));
    }

    // The record belongs to challenge 1 while the profile is moved to challenge 2, so its day can
    // be viewed but not edited. Body fat is switched off as well, to tell the two kinds of locking
    // apart.
    void dayOfAnEarlierChallengeIsLocked() {
        Window w(oneDay(1, 20090720, 8000) +
                 R"(UPDATE "qvzelta:gbasic" SET cha_count=2, use_bfp=0)");
        w.selectDay(QDate(2009, 7, 20));
        QCOMPARE(w.ui().edtRFootstep->text(), QStringLiteral("8000"));
        QCOMPARE(w.ui().edtRWeight->text(), QStringLiteral("65"));
        QCOMPARE(w.box("dbeRcha_count")->text(), QStringLiteral("1"));
        // The casts give the braced list a single element type. Line edits and a button would
        // otherwise leave the loop's type undeducible.
        for (QWidget* c :
             {static_cast<QWidget*>(w.ui().edtRFootstep), static_cast<QWidget*>(w.ui().edtRWeight),
              static_cast<QWidget*>(w.ui().edtRBFP), static_cast<QWidget*>(w.ui().edtRDiary),
              static_cast<QWidget*>(w.ui().btnWalkRecord)})
            QVERIFY(!c->isEnabled());
        // The colour follows the profile's flag and not the lock: weight is in use and stays
        // yellow though disabled, body fat is not.
        QVERIFY(isYellow(w.ui().edtRWeight));
        QVERIFY(!isYellow(w.ui().edtRBFP));
        // A day without a record opens again.
        w.selectDay(QDate(2009, 7, 21));
        QVERIFY(w.ui().edtRFootstep->isEnabled() && w.ui().edtRWeight->isEnabled());
        QVERIFY(!w.ui().edtRBFP->isEnabled());
        QCOMPARE(w.ui().edtAge->text(), QStringLiteral("39"));
        QCOMPARE(w.ui().edtInputYoubi->text(), QStringLiteral("火"));
    }

    void flagsOffLeaveWeightAndBodyFatAlone() {
        Window w(R"(UPDATE "qvzelta:gbasic" SET use_weight=0, use_bfp=0)");
        QVERIFY(!w.ui().edtRWeight->isEnabled());
        QVERIFY(!isYellow(w.ui().edtRWeight));
        // With both flags off, blank weight and body fat raise no message and are stored as NULL.
        // The query needs ifnull because joining NULL with || would make the whole row NULL.
        w.registerDay("8000", "", "");
        QCOMPARE(w.records("rcd_footstep||'|'||ifnull(rcd_weight,'-')||'|'||ifnull(bmi,'-')||'|'||"
                           "ifnull(bfp,'-')"),
                 QStringList({"8000|-|-|-"}));
        // An update keeps stored values while the flags are off.
        sqlOn(w.folder.databasePath(),
              R"(UPDATE "qvzelta:qvrecord" SET rcd_weight=650000, bmi=224913, bfp=200000)");
        w.registerDay("9000", "70", "10");
        QCOMPARE(w.records("rcd_footstep||'|'||rcd_weight||'|'||bmi||'|'||bfp"),
                 QStringList({"9000|650000|224913|200000"}));
    }

    // 765000 + 714 steps make 535.9998 km, 0.2 m short of 536, since a whole number of steps
    // cannot hit the distance exactly. Registering rounds this up to the goal on display and marks
    // the last route row, index 68, as passed.
    void goalSnapAfterRegistrationOnly() {
        Window w(oneDay(1, 20090701, 765000));
        w.registerDay("714");
        QCOMPARE(w.progress(), QStringList({"765714", "536", "0", "0", "100.00", "西宮IC", "0"}));
        QVERIFY(w.ui().btnNextChallenge->isEnabled());
        QVERIFY(w.ui().lblNextTry->isVisible());
        QCOMPARE(w.form->store()->routeProgress().text(68, "pass"), QStringLiteral("1"));

        // A new window over the same database computes from the stored records alone, so the
        // 0.0002 km shows again and the last row is not passed. The next challenge must still be
        // open.
        w.form.reset();
        w.start();
        QCOMPARE(w.progress(),
                 QStringList({"765714", "535.9998", "0", "0.0002", "100.00", "西宮IC", "0.0002"}));
        QVERIFY(w.ui().btnNextChallenge->isEnabled());
        QCOMPARE(w.form->store()->routeProgress().text(68, "pass"), QStringLiteral("0"));
    }

    // One step either side of the 765714 that count as the goal. At 765713 the rate already rounds
    // to 100.00 while a step is still missing, so the button cannot be judged by the displayed
    // percentage.
    void edgeCasesAroundTheGoal_data() {
        QTest::addColumn<int>("steps");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("goal");
        QTest::newRow("765713") << 765713
                                << QStringList({"765713", "535.9991", "1", "0.0009", "100.00",
                                                "西宮IC", "0.0009"})
                                << false;
        // Past the goal nothing is left to walk: never a distance below 0.
        QTest::newRow("765715") << 765715
                                << QStringList(
                                       {"765715", "536.0005", "0", "0", "100.00", "西宮IC", "0"})
                                << true;
    }
    void edgeCasesAroundTheGoal() {
        QFETCH(int, steps);
        QFETCH(QStringList, shown);
        QFETCH(bool, goal);
        // All steps but one are stored beforehand and the last is registered through the window,
        // because the goal is evaluated on registration.
        Window w(oneDay(1, 20090701, steps - 1));
        w.registerDay("1");
        QCOMPARE(w.progress(), shown);
        QCOMPARE(w.ui().btnNextChallenge->isEnabled(), goal);
    }

    void nextChallengeThenANewDayCountsAlone() {
        Window w(oneDay(1, 20090701, 765714));
        QVERIFY(w.ui().btnNextChallenge->isEnabled());
        QTest::mouseClick(w.ui().btnNextChallenge, Qt::LeftButton);
        QCOMPARE(w.prompter.errors, QStringList());
        QCOMPARE(w.box("dbeChacount")->text(), QStringLiteral("2"));
        // Right after the switch the steps left keep their decimals and the rate is a plain 0,
        // unlike the 765714 and 0.00 of a fresh start.
        QCOMPARE(w.progress(), QStringList({"0", "0", "765714.2857", "536", "0", "東京IC", "0"}));
        QVERIFY(!w.ui().btnNextChallenge->isEnabled());
        QVERIFY(!w.ui().lblNextTry->isVisible());
        // Input is closed after the switch even though today has no record. Choosing a free day on
        // the calendar opens it, as done below.
        QVERIFY(!w.ui().edtRFootstep->isEnabled() && !w.ui().btnWalkRecord->isEnabled());
        w.showPage("tabFootstepChart");
        // The earlier record stays in the table but no longer counts here, as it carries challenge
        // number 1.
        QCOMPARE(w.form->store()->currentChallenge().rowCount(), 0);
        QCOMPARE(w.form->store()->routeProgress().text(1, "pass"), QStringLiteral("0"));
        QCOMPARE(w.form->store()->route().currentRow(), 0);

        w.showPage("tabInput");
        w.selectDay(QDate(2009, 7, 1));
        QVERIFY(!w.ui().edtRFootstep->isEnabled());  // recorded in challenge 1
        w.selectDay(QDate(2009, 7, 2));
        QVERIFY(w.ui().edtRFootstep->isEnabled());
        w.registerDay("10001");
        QCOMPARE(w.records("cha_count||'|'||rcd_dateInt"),
                 QStringList({"1|20090701", "2|20090702"}));
        // Only the new day counts: 10001 × 0.7 m is 7.0007 km, leaving 528.9993. Including
        // challenge 1 would give 775715 steps.
        QCOMPARE(w.progress().mid(0, 4), QStringList({"10001", "7.0007", "755713", "528.9993"}));
        w.showPage("tabFootstepChart");
        QCOMPARE(w.form->store()->currentChallenge().rowCount(), 1);
    }

    // A new stride changes the derived columns too: 9999 × 73 cm is 7.29927 km, stored rounded as
    // 72993, and 536 km / 73 cm is 734246.5753 steps.
    void profileSaveWithAStrideChange() {
        Window w;
        // The day before the birthday, so the age after saving must be 38. It follows the selected
        // day and not the clock, which would give 39.
        w.selectDay(QDate(2009, 5, 4));
        QTest::mouseClick(w.ui().btnPinfoUpdate, Qt::LeftButton);
        QVERIFY(w.ui().dbePace->isEnabled() && isYellow(w.ui().dbePace));
        QVERIFY(!w.ui().btnPinfoUpdate->isEnabled() && w.ui().btnPinfoRegi->isEnabled());
        w.type(w.ui().dbePace, "73");
        w.type(w.ui().dbeTargetFootstep, "9999");
        w.ui().ckbUseBFP->setChecked(false);
        QTest::mouseClick(w.ui().btnPinfoRegi, Qt::LeftButton);
        QCOMPARE(w.prompter.errors, QStringList());
        QCOMPARE(
            sqlOn(
                w.folder.databasePath(),
                R"(SELECT bsc_birthday||'|'||bsc_pace||'|'||tgt_footstep||'|'||tgt_km||'|'||cha_footstep||'|'||use_weight||'|'||use_bfp||'|'||bsc_date_time FROM "qvzelta:gbasic")"),
            QStringList({"1970-05-05 00:00:00|73|9999|72993|7342465753|1|0|2009-07-26 21:21:18"}));
        QCOMPARE(w.box("dbetargetKM")->text(), QStringLiteral("7.2993"));
        QCOMPARE(w.box("dbeChafootstep")->text(), QStringLiteral("734246.5753"));
        QCOMPARE(w.ui().edtAge->text(), QStringLiteral("38"));
        QVERIFY(!w.ui().dbePace->isEnabled() && !isYellow(w.ui().dbePace));
        QVERIFY(!w.ui().edtRBFP->isEnabled() && !isYellow(w.ui().edtRBFP));
        QCOMPARE(w.ui().edtRestFootstep->text(),
                 QStringLiteral("765714"));  // until the next registration
    }

    // An empty height fails on conversion. A stride of 0 converts, but then fails as a divisor
    // when the challenge's steps are worked out.
    void aFailedProfileSaveStoresNothing_data() {
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("stride");
        QTest::addColumn<QString>("error");
        QTest::newRow("height") << ""
                                << "70"
                                << "'' は浮動小数点数ではありません.";
        QTest::newRow("stride 0") << "170"
                                  << "0"
                                  << "0 による浮動小数点数除算.";
    }
    void aFailedProfileSaveStoresNothing() {
        QFETCH(QString, height);
        QFETCH(QString, stride);
        QFETCH(QString, error);
        Window w;
        const QStringList before = sqlOn(
            w.folder.databasePath(),
            R"(SELECT bsc_pace||'|'||bsc_heigh||'|'||ifnull(bsc_date_time,'') FROM "qvzelta:gbasic")");
        QTest::mouseClick(w.ui().btnPinfoUpdate, Qt::LeftButton);
        w.type(w.ui().dbeHeigh, height);
        w.type(w.ui().dbePace, stride);
        QTest::mouseClick(w.ui().btnPinfoRegi, Qt::LeftButton);
        QCOMPARE(w.prompter.errors, QStringList({error}));
        QCOMPARE(
            sqlOn(
                w.folder.databasePath(),
                R"(SELECT bsc_pace||'|'||bsc_heigh||'|'||ifnull(bsc_date_time,'') FROM "qvzelta:gbasic")"),
            before);
        QVERIFY(w.ui().btnPinfoRegi->isEnabled());  // still editing
        // Correcting the values in the same editing session must be enough to save: the error
        // count stays at 1 and the button closes again.
        w.type(w.ui().dbeHeigh, "170.5");
        w.type(w.ui().dbePace, "70");
        QTest::mouseClick(w.ui().btnPinfoRegi, Qt::LeftButton);
        QCOMPARE(w.prompter.errors.size(), 1);
        QVERIFY(!w.ui().btnPinfoRegi->isEnabled());
    }

    // The spinners must stop at their ends instead of wrapping round. They check day, month and
    // year separately, so an impossible combination is found only on saving.
    void birthdaySpinnersStopAtTheirLimits() {
        Window w;
        QVERIFY(!w.ui().udnYear->isEnabled());
        QTest::mouseClick(w.ui().btnPinfoUpdate, Qt::LeftButton);
        w.ui().udnDay->setValue(31);
        w.ui().udnDay->stepUp();
        QCOMPARE(w.ui().udnDay->value(), 31);
        w.ui().udnMonth->setValue(1);
        w.ui().udnMonth->stepDown();
        QCOMPARE(w.ui().udnMonth->value(), 1);
        w.ui().udnYear->setValue(2050);
        w.ui().udnYear->stepUp();
        QCOMPARE(w.ui().edtYear->text(), QStringLiteral("2050"));
        // 31 February does not exist.
        w.ui().udnMonth->setValue(2);
        QTest::mouseClick(w.ui().btnPinfoRegi, Qt::LeftButton);
        QCOMPARE(w.prompter.errors, QStringList({"'2050/2/31' は日付ではありません."}));
    }
};

// Supplies main() for the test class. The moc file has to be included here because the Q_OBJECT
// class is declared in a source file and not in a header.
QTEST_MAIN(TestWalkWindow)
#include "test_walkwindow.moc"
