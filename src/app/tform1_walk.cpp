// The walk-tracking handlers of the main window: day selection and the input lock rule,
// registration, the progress update, the profile and the next challenge.
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <climits>

#include "app/clock.h"
#include "app/prompter.h"
#include "app/tform1.h"
#include "store/apperror.h"
#include "store/conversions.h"
#include "store/recordstore.h"
#include "store/viewrefresh.h"
#include "walk/computations.h"
#include "walk/dates.h"
#include "walk/profile.h"
#include "walk/progress.h"
#include "walk/registration.h"
#include "walk/selectedday.h"

// selectDay has to run before the other two steps: the rate box and the lock rule both read the
// day record it opens.
void TForm1::MonthCalendar1Click(const QDate& date) {
    guarded([this, date] {
        requireDatabase();
        selectDay(date);
        ui_.edtStepRate->setText(store_->dayRecord().currentText(QStringLiteral("footstep_rate")));
        ApplyInputLock();
    });
}

void TForm1::selectDay(const QDate& date) {
    // Every text is derived before any is written, so a failure leaves the old day whole.
    const DayTexts texts = deriveDayTexts(date, profileText(QStringLiteral("bsc_birthday")));
    ui_.edtInputdate->setText(texts.dateText);
    ui_.edtInputYoubi->setText(texts.youbi);
    ui_.edtAge->setText(texts.age);
    ui_.edtInputDateInt->setText(texts.dateInt);
    ui_.edtInputYM->setText(texts.ym);
    // Opens the record for the number now in edtInputDateInt, so it has to follow the line that
    // writes that box; otherwise the reads below would show the previously chosen day.
    loadDayRecord();
    const QueryResult& day = store_->dayRecord();
    ui_.edtRFootstep->setText(day.currentText(QStringLiteral("rcd_footstep")));
    ui_.edtRWeight->setText(day.currentText(QStringLiteral("rcd_weight")));
    ui_.edtRBFP->setText(day.currentText(QStringLiteral("bfp")));
    // A stored memo is never cut by the box: registering the day again stores it as it was.
    const QString memo = day.currentText(QStringLiteral("diary"));
    // QLineEdit cuts its text to the limit, so the limit is set before the text. A memo 20
    // characters over kMemoMaxLength raises it by 20, and a shorter or empty one brings it back.
    // The size is capped at INT_MAX before the cast because setMaxLength takes an int.
    ui_.edtRDiary->setMaxLength(
        std::max(kMemoMaxLength, static_cast<int>(std::min<qsizetype>(memo.size(), INT_MAX))));
    ui_.edtRDiary->setText(memo);
}

void TForm1::loadDayRecord() { store_->openDayRecord(conv::toInt(ui_.edtInputDateInt->text())); }

// Works from the opened day record and the profile, so it has to run again after a day is picked
// and after the profile is saved. The weight and bfp boxes have flags of their own, apart from the
// one the steps, the memo and the button share.
void TForm1::ApplyInputLock() {
    const InputLockState s = inputLockState(
        store_->dayRecord().currentText(QStringLiteral("cha_count")),
        profileText(QStringLiteral("cha_count")), profileText(QStringLiteral("use_weight")),
        profileText(QStringLiteral("use_bfp")));
    ui_.edtRFootstep->setEnabled(s.dayInputsEnabled());
    ui_.edtRDiary->setEnabled(s.dayInputsEnabled());
    ui_.btnWalkRecord->setEnabled(s.dayInputsEnabled());
    ui_.edtRWeight->setEnabled(s.weightEnabled);
    ui_.edtRBFP->setEnabled(s.bfpEnabled);
    setBoxColour(ui_.edtRWeight, s.weightEditableColour);
    setBoxColour(ui_.edtRBFP, s.bfpEditableColour);
}

// Gathers the window's texts and the stored settings into plain values, so planRegistration needs
// neither the widgets nor the store. dateInt is the day on view and loadedDateInt the day of the
// opened record.
RegistrationInputs TForm1::registrationInputs() const {
    RegistrationInputs in;
    in.footstep = ui_.edtRFootstep->text();
    in.weight = ui_.edtRWeight->text();
    in.bfp = ui_.edtRBFP->text();
    in.diary = ui_.edtRDiary->text();
    in.dateText = ui_.edtInputdate->text();
    in.youbi = ui_.edtInputYoubi->text();
    in.age = ui_.edtAge->text();
    in.dateInt = ui_.edtInputDateInt->text();
    in.ym = ui_.edtInputYM->text();
    in.profileChaCount = profileText(QStringLiteral("cha_count"));
    in.useWeight = profileText(QStringLiteral("use_weight"));
    in.useBfp = profileText(QStringLiteral("use_bfp"));
    // While the profile is being edited these are the texts being edited.
    in.targetFootstep = ui_.dbeTargetFootstep->text();
    in.pace = ui_.dbePace->text();
    in.heigh = ui_.dbeHeigh->text();
    in.loadedDateInt = store_->dayRecord().currentText(QStringLiteral("rcd_dateInt"));
    in.now = services_.clock->now();
    return in;
}

void TForm1::btnWalkRecordClick() {
    guarded([this] {
        requireDatabase();
        // The plan is complete before anything is written. A message in it ends the handler with
        // nothing stored and the boxes still holding what was typed.
        const RegistrationPlan plan = planRegistration(registrationInputs());
        if (plan.message) {
            services_.prompter->message(*plan.message);
            return;
        }
        if (plan.update)
            store_->updateWalkRecord(plan.record);
        else
            store_->insertWalkRecord(plan.record);
        // Reads the day back from the store, so the rate shown is the stored one. The progress
        // comes last, from sums opened after the write.
        loadDayRecord();
        ui_.edtStepRate->setText(store_->dayRecord().currentText(QStringLiteral("footstep_rate")));
        refreshAllViews(*store_, profileChaCount());
        UpdateProgress(true);
    });
}

void TForm1::setGoalState(bool reached) {
    ui_.btnNextChallenge->setEnabled(reached);
    ui_.lblNextTry->setVisible(reached);
}

// Works from the challenge's stored sums, not by adding to the boxes, so registering a day a
// second time does not count it twice. Pace and route length come from the dbePace and
// edtChallengeKM boxes, which must be filled before the call.
void TForm1::UpdateProgress(bool afterRegistration) {
    store_->openChallengeSums(profileChaCount());
    const QueryResult& sums = store_->challengeSums();
    const progress::ProgressTexts p = progress::updateProgress(
        {sums.currentText(QStringLiteral("sum(rcd_footstep)")),
         sums.currentText(QStringLiteral("sum(rcd_km)")), ui_.dbePace->text(),
         ui_.edtChallengeKM->text(), store_->routeDistances(), afterRegistration});
    showProgress(p.nowFootstepSum, p.nowKmSum, p.restFootstep, p.restKm, p.progressRate);
    setGoalState(p.goalReached);
    QueryResult& route = store_->route();
    // The row is moved before the station name is read from it. Past the goal the name comes from
    // edtGoalStn instead.
    route.moveTo(p.nextRow);
    route_.edtNextStn->setText(p.beyondGoal ? ui_.edtGoalStn->text()
                                            : route.currentText(QStringLiteral("stn_name")));
    route_.edtNextStnKM->setText(p.nextStnKm);
    store_->openRouteProgress(p.reachedKm);
}

void TForm1::showProgress(const QString& stepSum, const QString& kmSum, const QString& restSteps,
                          const QString& restKm, const QString& rate) {
    ui_.edtNowFootstepSum->setText(stepSum);
    ui_.edtNowKMSum->setText(kmSum);
    ui_.edtRestFootstep->setText(restSteps);
    ui_.edtRestKM->setText(restKm);
    ui_.edtProgressRate->setText(rate);
}

void TForm1::setProfileEditMode(bool editing) {
    for (QLineEdit* editor : {ui_.dbeName, ui_.edtYear, ui_.edtMonth, ui_.edtDay, ui_.dbeHeigh,
                              ui_.dbeWeight, ui_.dbePace, ui_.dbeTargetFootstep}) {
        editor->setEnabled(editing);
        setBoxColour(editor, editing);
    }
    for (QSpinBox* spinner : {ui_.udnYear, ui_.udnMonth, ui_.udnDay}) spinner->setEnabled(editing);
    // The two buttons switch in opposition, so editing can be started or saved, but not both at
    // once.
    ui_.btnPinfoUpdate->setEnabled(!editing);
    ui_.btnPinfoRegi->setEnabled(editing);
    ui_.ckbUseWeight->setEnabled(editing);
    ui_.ckbUseBFP->setEnabled(editing);
}

void TForm1::btnPinfoUpdateClick() { setProfileEditMode(true); }

void TForm1::btnPinfoRegiClick() {
    guarded([this] {
        requireDatabase();
        ProfileInputs in;
        in.useWeight = ui_.ckbUseWeight->isChecked();
        in.useBfp = ui_.ckbUseBFP->isChecked();
        in.name = ui_.dbeName->text();
        in.year = ui_.edtYear->text();
        in.month = ui_.edtMonth->text();
        in.day = ui_.edtDay->text();
        in.heigh = ui_.dbeHeigh->text();
        in.weight = ui_.dbeWeight->text();
        in.pace = ui_.dbePace->text();
        in.targetFootstep = ui_.dbeTargetFootstep->text();
        in.now = services_.clock->now();
        // A save that fails stores nothing and stays in edit mode.
        store_->saveProfile(profileToSave(in));
        showProfileEditors();
        // The age is worked out for the day on view, not for today; selectDay does not run here,
        // so a changed birthday would otherwise leave the old age standing.
        ui_.edtAge->setText(QString::number(
            CalcAge(profileText(QStringLiteral("bsc_birthday")), ui_.edtInputdate->text())));
        setProfileEditMode(false);
        // The save may have changed use_weight or use_bfp, which decide whether those boxes are
        // open.
        ApplyInputLock();
        showProfileNote(false);
    });
}

void TForm1::btnNextChallengeClick() {
    guarded([this] {
        requireDatabase();
        // With 2 stored this writes 3. It comes first, so if the write throws, the goal state, the
        // sums and the inputs stay as they were.
        store_->setChallengeCount(profileChaCount() + 1);
        setGoalState(false);
        const progress::ChallengeStartTexts start = progress::startOfChallenge(
            profileText(QStringLiteral("cha_footstep")), ui_.edtChallengeKM->text());
        showProgress(start.nowFootstepSum, start.nowKmSum, start.restFootstep, start.restKm,
                     start.progressRate);
        // Locked until ApplyInputLock runs again, which happens when a day is picked or the
        // profile is saved.
        for (QWidget* input :
             {static_cast<QWidget*>(ui_.edtRFootstep), static_cast<QWidget*>(ui_.edtRWeight),
              static_cast<QWidget*>(ui_.edtRBFP), static_cast<QWidget*>(ui_.edtRDiary),
              static_cast<QWidget*>(ui_.btnWalkRecord)})
            input->setEnabled(false);
        QueryResult& route = store_->route();
        // A new challenge begins at the head of the route, so the first row gives the next
        // station, whatever row UpdateProgress left current.
        route.first();
        route_.edtNextStn->setText(route.currentText(QStringLiteral("stn_name")));
        route_.edtNextStnKM->setText(route.currentText(QStringLiteral("distance")));
        refreshCurrentChallenge(*store_, profileChaCount());
        // Reads back the sum that showProgress wrote above, so it has to stay after that call.
        store_->openRouteProgress(conv::toDecimal4(ui_.edtNowKMSum->text()));
        // The button just pressed is now disabled; the focus goes where a stray key does no harm.
        ui_.MonthCalendar1->setFocus();
    });
}
