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

void TForm1::MonthCalendar1Click(const QDate& date) {
    guarded([this, date] {
        requireDatabase();
        selectDay(date);
        ui_.edtStepRate->setText(store_->qryInputDate().currentText(QStringLiteral("footstep_rate")));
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
    loadDayRecord();
    const QueryResult& day = store_->qryInputDate();
    ui_.edtRFootstep->setText(day.currentText(QStringLiteral("rcd_footstep")));
    ui_.edtRWeight->setText(day.currentText(QStringLiteral("rcd_weight")));
    ui_.edtRBFP->setText(day.currentText(QStringLiteral("bfp")));
    // A stored memo is never cut by the box: registering the day again stores it as it was.
    const QString memo = day.currentText(QStringLiteral("diary"));
    ui_.edtRDiary->setMaxLength(std::max(kMemoMaxLength, static_cast<int>(std::min<qsizetype>(memo.size(), INT_MAX))));
    ui_.edtRDiary->setText(memo);
}

void TForm1::loadDayRecord() {
    store_->qryInputDate().open(
        {Param(QStringLiteral("dateint"), conv::toInt(ui_.edtInputDateInt->text()))});
}

void TForm1::ApplyInputLock() {
    const InputLockState s = inputLockState(store_->qryInputDate().currentText(QStringLiteral("cha_count")),
                                            profileText(QStringLiteral("cha_count")),
                                            profileText(QStringLiteral("use_weight")),
                                            profileText(QStringLiteral("use_bfp")));
    ui_.edtRFootstep->setEnabled(s.dayInputsEnabled());
    ui_.edtRDiary->setEnabled(s.dayInputsEnabled());
    ui_.btnWalkRecord->setEnabled(s.dayInputsEnabled());
    ui_.edtRWeight->setEnabled(s.weightEnabled);
    ui_.edtRBFP->setEnabled(s.bfpEnabled);
    setBoxColour(ui_.edtRWeight, s.weightEditableColour);
    setBoxColour(ui_.edtRBFP, s.bfpEditableColour);
}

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
    in.loadedDateInt = store_->qryInputDate().currentText(QStringLiteral("rcd_dateInt"));
    in.now = services_.clock->now();
    return in;
}

void TForm1::btnWalkRecordClick() {
    guarded([this] {
        requireDatabase();
        const RegistrationInputs in = registrationInputs();
        if (const auto message = registrationEmptinessMessage(in)) {
            services_.prompter->message(*message);
            return;
        }
        // Everything is converted and computed first, then stored in one transaction.
        const WalkRecordWrite record = buildWalkRecord(in);
        if (registrationUpdatesRecord(in))
            store_->updateWalkRecord(record);
        else
            store_->insertWalkRecord(record);
        loadDayRecord();
        ui_.edtStepRate->setText(store_->qryInputDate().currentText(QStringLiteral("footstep_rate")));
        refreshAllViews(*store_, profileChaCount());
        UpdateProgress(true);
    });
}

void TForm1::setGoalState(bool reached) {
    ui_.btnNextChallenge->setEnabled(reached);
    ui_.lblNextTry->setVisible(reached);
}

void TForm1::UpdateProgress(bool afterRegistration) {
    // 1. Sums of the current challenge.
    QueryResult& sums = store_->qryNowSum();
    sums.open({Param(QStringLiteral("cha_count"), profileChaCount())});
    const QString stepSum = sums.currentText(QStringLiteral("sum(rcd_footstep)"));
    ui_.edtNowFootstepSum->setText(stepSum.isEmpty() ? QStringLiteral("0") : stepSum);
    ui_.edtNowKMSum->setText(stepSum.isEmpty() ? QStringLiteral("0")
                                               : sums.currentText(QStringLiteral("sum(rcd_km)")));
    // 2. Remaining steps.
    const Decimal4 rest = walkcalc::remainingSteps(conv::toInt(ui_.dbePace->text()),
                                                   conv::toDecimal4(ui_.edtNowFootstepSum->text()));
    ui_.edtRestFootstep->setText(rest.toWholeText());
    // 3. Remaining kilometres.
    const Decimal4 length = conv::toDecimal4(ui_.edtChallengeKM->text());
    const Decimal4 walked = conv::toDecimal4(ui_.edtNowKMSum->text());
    ui_.edtRestKM->setText((length - walked).toText());
    // 4. Percentage of the route.
    ui_.edtProgressRate->setText(walkcalc::progressPercent(walked, length).toGroupedText2());
    // 5. Goal snap, only right after a registration.
    if (afterRegistration && conv::toInt(ui_.edtRestFootstep->text()) == 0) {
        ui_.edtRestKM->setText(QStringLiteral("0"));
        ui_.edtProgressRate->setText(QStringLiteral("100.00"));
        ui_.edtNowKMSum->setText(length.toText());
    }
    // 6. Goal state.
    setGoalState(conv::toDecimal4(ui_.edtRestFootstep->text()) <= Decimal4());
    // 7. Next point.
    const Decimal4 reached = conv::toDecimal4(ui_.edtNowKMSum->text());
    QueryResult& route = store_->tblRailroad();
    if (reached > length) {
        route_.edtNextStn->setText(ui_.edtGoalStn->text());
        route_.edtNextStnKM->setText((length - reached).toText());
        route.last();
    } else {
        std::vector<Decimal4> distances;
        for (int row = 0; row < route.rowCount(); ++row)
            distances.push_back(conv::toDecimal4(route.text(row, QStringLiteral("distance"))));
        const int next = progress::nextPointRow(distances, reached);
        route.moveTo(next);
        route_.edtNextStn->setText(route.currentText(QStringLiteral("stn_name")));
        route_.edtNextStnKM->setText((distances[next] - reached).toText());
    }
    // 8. Route chart.
    store_->qryStnNavi().open({Param(QStringLiteral("NowKM"), reached)});
}

void TForm1::setProfileEditMode(bool editing) {
    for (QLineEdit* editor : {ui_.dbeName, ui_.edtYear, ui_.edtMonth, ui_.edtDay, ui_.dbeHeigh,
                              ui_.dbeWeight, ui_.dbePace, ui_.dbeTargetFootstep}) {
        editor->setEnabled(editing);
        setBoxColour(editor, editing);
    }
    for (QSpinBox* spinner : {ui_.udnYear, ui_.udnMonth, ui_.udnDay}) spinner->setEnabled(editing);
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
        store_->saveProfile(buildProfile(in));
        showProfileEditors();
        ui_.edtAge->setText(QString::number(
            CalcAge(profileText(QStringLiteral("bsc_birthday")), ui_.edtInputdate->text())));
        setProfileEditMode(false);
        ApplyInputLock();
    });
}

void TForm1::btnNextChallengeClick() {
    guarded([this] {
        requireDatabase();
        store_->setChallengeCount(profileChaCount() + 1);
        setGoalState(false);
        ui_.edtNowFootstepSum->setText(QStringLiteral("0"));
        ui_.edtNowKMSum->setText(QStringLiteral("0"));
        ui_.edtRestFootstep->setText(profileText(QStringLiteral("cha_footstep")));
        ui_.edtRestKM->setText(ui_.edtChallengeKM->text());
        ui_.edtProgressRate->setText(QStringLiteral("0"));
        for (QWidget* input : {static_cast<QWidget*>(ui_.edtRFootstep), static_cast<QWidget*>(ui_.edtRWeight),
                               static_cast<QWidget*>(ui_.edtRBFP), static_cast<QWidget*>(ui_.edtRDiary),
                               static_cast<QWidget*>(ui_.btnWalkRecord)})
            input->setEnabled(false);
        QueryResult& route = store_->tblRailroad();
        route.first();
        route_.edtNextStn->setText(route.currentText(QStringLiteral("stn_name")));
        route_.edtNextStnKM->setText(route.currentText(QStringLiteral("distance")));
        store_->qryNowChaSort().open({Param(QStringLiteral("cha_count"), profileChaCount())});
        store_->qryStnNavi().open(
            {Param(QStringLiteral("NowKM"), conv::toDecimal4(ui_.edtNowKMSum->text()))});
        // The button just pressed is now disabled; the focus goes where a stray key does no harm.
        ui_.MonthCalendar1->setFocus();
    });
}
