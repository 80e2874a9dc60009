/*
 * Drives the data-entry page between its boxes and the store. A user's change is read from the
 * boxes, turned into a command and committed; the page is not updated by the method that made it
 * but by follow, which hears the store's announcement, and by showWalk, which hears the progress
 * model. The selected day and its loaded record are shared by display, input lock and
 * registration, so they have to change together. A store must be attached before the methods that
 * read it are called.
 */
#include "ui/dataentry/dataentry.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <climits>

#include "commands/recordcommands.h"
#include "core/apperror.h"
#include "core/clock.h"
#include "models/progressmodel.h"
#include "store/recordstore.h"
#include "ui/dataentry/datapage.h"
#include "ui/window/prompter.h"
#include "views/binding.h"
#include "walk/profile.h"
#include "walk/progress.h"
#include "walk/registration.h"
#include "walk/selectedday.h"

namespace {
// A missing value gives an empty box, a stored zero gives "0", so the two stay distinct on the
// page.
QString textOf(const std::optional<qint64>& value) {
    return value ? QString::number(*value) : QString();
}
QString textOf(const std::optional<Decimal4>& value) { return value ? value->toText() : QString(); }
}  // namespace

DataEntryController::DataEntryController(DataPage& page, RouteArea& route,
                                         DataEntryServices services, QObject* parent)
    : QObject(parent), ui_(page), route_(route), services_(services) {}

void DataEntryController::buildForecast() {
    forecast_.build(ui_.Panel1->parentWidget(), route_.Panel7);
}

// Fills the texts and input boxes only; the rate box and the input lock are left to showStoredRate
// and applyInputLock, which read the record loaded here.
void DataEntryController::selectDay(const QDate& day) {
    const DayTexts texts = deriveDayTexts(day, store_->currentProfile().birthday);
    showText(ui_.edtInputdate, texts.dateText);
    showText(ui_.edtInputYoubi, texts.youbi);
    showText(ui_.edtAge, texts.age);
    showText(ui_.edtInputDateInt, texts.dateInt);
    showText(ui_.edtInputYM, texts.ym);
    // Set before the load, because loadDayRecord takes its key from selectedDay_.
    selectedDay_ = day;
    loadDayRecord();
    // A day without a record is shown through a default DayRecord, whose unset values become empty
    // boxes.
    const DayRecord shown = loadedDay_.value_or(DayRecord{});
    ui_.edtRFootstep->setText(textOf(shown.footstep));
    ui_.edtRWeight->setText(textOf(shown.weight));
    ui_.edtRBFP->setText(textOf(shown.bfp));
    // A stored memo is never cut by the box: registering the day again stores it as it was.
    ui_.edtRDiary->setMaxLength(std::max(
        kMemoMaxLength, static_cast<int>(std::min<qsizetype>(shown.diary.size(), INT_MAX))));
    ui_.edtRDiary->setText(shown.diary);
}

// An empty loadedDay_ means the day has no record. It is a copy from the last load, so a change of
// days has to load it again.
void DataEntryController::loadDayRecord() { loadedDay_ = store_->loadDay(dateKeyOf(selectedDay_)); }

void DataEntryController::showStoredRate() {
    showText(ui_.edtStepRate, loadedDay_ ? textOf(loadedDay_->footstepRate) : QString());
}

// The lock compares the challenge the loaded record belongs to with the profile's current one; a
// day without a record passes no challenge. Needs the record of the selected day loaded. The
// colours are set apart from the enabled state, since setBoxColour does not follow it.
void DataEntryController::applyInputLock() {
    const Profile profile = store_->currentProfile();
    const InputLockState s = inputLockState(loadedDay_ ? loadedDay_->chaCount : std::nullopt,
                                            profile.chaCount, profile.useWeight, profile.useBfp);
    ui_.edtRFootstep->setEnabled(s.dayInputsEnabled());
    ui_.edtRDiary->setEnabled(s.dayInputsEnabled());
    ui_.btnWalkRecord->setEnabled(s.dayInputsEnabled());
    ui_.edtRWeight->setEnabled(s.weightEnabled);
    ui_.edtRBFP->setEnabled(s.bfpEnabled);
    setBoxColour(ui_.edtRWeight, s.weightEditableColour);
    setBoxColour(ui_.edtRBFP, s.bfpEditableColour);
}

// Stops at the first parse message with nothing stored. Otherwise the plan is made from the typed
// entry and the loaded record, and the command commits it; the rate and the progress then arrive
// through follow and showWalk.
void DataEntryController::registerDay() {
    const Profile profile = store_->currentProfile();
    // While the profile is being edited, its values are the texts being edited.
    const ParsedDayEntry parsed =
        parseDayEntry({ui_.edtRFootstep->text(), ui_.edtRWeight->text(), ui_.edtRBFP->text(),
                       ui_.edtRDiary->text(), ui_.dbeTargetFootstep->text(), ui_.dbePace->text(),
                       ui_.dbeHeigh->text()},
                      profile.useWeight, profile.useBfp);
    if (parsed.message) {
        services_.prompter->message(*parsed.message);
        return;
    }
    // loadedDay_ must be the stored record of selectedDay_ here, as the plan is made from both and
    // says whether the day is updated.
    const RegistrationPlan plan =
        planRegistration(parsed.entry, selectedDay_, profile, loadedDay_, services_.clock->now());
    commands::registerDay(*services_.history, *store_, {plan.update, plan.record},
                          parsed.entry.pace);
}

// The earlier model belongs to the earlier store, so the pointer is dropped before anything else.
// Each call with a store makes a new model and new connections, so a store is to be attached once.
void DataEntryController::attach(RecordStore* store) {
    store_ = store;
    progress_ = nullptr;
    if (!store_) return;
    // The progress model listens first: what the page shows of a change then follows.
    progress_ =
        new ProgressModel(*store_, [clock = services_.clock] { return clock->now().date(); });
    connect(progress_, &ProgressModel::shown, this, &DataEntryController::showWalk);
    connect(store_, &RecordStore::changed, this, &DataEntryController::follow);
}

void DataEntryController::follow(const RecordChange& change) {
    if (change.wholeFile) return;  // the window starts on the new file, which shows it all
    // The record is loaded before the rate, which is read from it. The input boxes are not
    // rewritten, so text being typed stays.
    if (change.touchesDays()) {
        loadDayRecord();
        showStoredRate();
    }
    if (change.profile) showSavedProfile();
    // Going back, say from challenge 3 to 2, can unlock a day that showWalk had disabled, so the
    // lock is worked out again. A forward move is left to showWalk.
    if (change.challengeMoved && change.challengeMoved->to < change.challengeMoved->from)
        applyInputLock();
}

// selectDay comes first: it loads the record from which the rate and the lock are then worked out.
void DataEntryController::showChangedDay(const QDate& day) {
    selectDay(day);
    showStoredRate();
    applyInputLock();
    ui_.MonthCalendar1->setSelectedDate(day);
}

void DataEntryController::setGoalState(bool reached) {
    ui_.btnNextChallenge->setEnabled(reached);
    ui_.lblNextTry->setVisible(reached);
}

// Only asks the model to work; the result comes back through its shown signal to showWalk. Needs
// an attached store, as progress_ is null without one.
void DataEntryController::updateProgress(bool afterRegistration) {
    progress_->show(afterRegistration);
}

void DataEntryController::showWalk(const WalkShown& walk) {
    showProgress(walk.texts);
    setGoalState(walk.progress.goalReached);
    forecast_.show(walk.forecast, walk.stride, walk.today);
    // Once a challenge has begun, the day's inputs are disabled directly, and stay so until
    // applyInputLock runs again.
    if (!walk.challengeBegun) return;
    for (QWidget* input :
         {static_cast<QWidget*>(ui_.edtRFootstep), static_cast<QWidget*>(ui_.edtRWeight),
          static_cast<QWidget*>(ui_.edtRBFP), static_cast<QWidget*>(ui_.edtRDiary),
          static_cast<QWidget*>(ui_.btnWalkRecord)})
        input->setEnabled(false);
    // The button just pressed is now disabled; the focus goes where a stray key does no harm.
    ui_.MonthCalendar1->setFocus();
}

void DataEntryController::showProgress(const progress::ProgressTexts& t) {
    showText(ui_.edtNowFootstepSum, t.nowFootstepSum);
    showText(ui_.edtNowKMSum, t.nowKmSum);
    showText(ui_.edtRestFootstep, t.restFootstep);
    showText(ui_.edtRestKM, t.restKm);
    showText(ui_.edtProgressRate, t.progressRate);
    showText(route_.edtNextStn, t.nextStn);
    showText(route_.edtNextStnKM, t.nextStnKm);
}

// Fills the five text editors; the birthday and the check boxes are shown by other methods. The
// profile is read whole before an editor is touched.
void DataEntryController::showProfileEditors() {
    std::optional<Profile> stored;
    // A missing row or value is said by the start's next steps, after the run is logged, so
    // the exit button still ends the run; the editors are left empty meanwhile.
    try {
        if (store_->hasProfileRow()) stored = store_->currentProfile();
    } catch (const AppError&) {
    }
    if (!stored) {
        for (QLineEdit* editor :
             {ui_.dbeName, ui_.dbeHeigh, ui_.dbeWeight, ui_.dbePace, ui_.dbeTargetFootstep})
            editor->clear();
        return;
    }
    const Profile& profile = *stored;
    ui_.dbeName->setText(profile.name);
    ui_.dbeHeigh->setText(profile.heigh.toText());
    ui_.dbeWeight->setText(textOf(profile.weight));
    ui_.dbePace->setText(QString::number(profile.pace));
    ui_.dbeTargetFootstep->setText(QString::number(profile.targetFootstep));
}

// Without a birthday the QDate is invalid and its parts are 0, which the spinners' ranges raise to
// 1900, 1 and 1.
void DataEntryController::showBirthday() {
    const QDate birthday = store_->currentProfile().birthday.value_or(QDate());
    ui_.udnYear->setValue(birthday.year());
    ui_.udnMonth->setValue(birthday.month());
    ui_.udnDay->setValue(birthday.day());
}

void DataEntryController::showProfileBrowse() {
    const Profile profile = store_->currentProfile();
    for (QWidget* w :
         {static_cast<QWidget*>(ui_.dbeName), static_cast<QWidget*>(ui_.udnYear),
          static_cast<QWidget*>(ui_.udnMonth), static_cast<QWidget*>(ui_.udnDay),
          static_cast<QWidget*>(ui_.dbeHeigh), static_cast<QWidget*>(ui_.dbeWeight),
          static_cast<QWidget*>(ui_.dbePace), static_cast<QWidget*>(ui_.dbeTargetFootstep),
          static_cast<QWidget*>(ui_.btnPinfoRegi), static_cast<QWidget*>(ui_.ckbUseWeight),
          static_cast<QWidget*>(ui_.ckbUseBFP)})
        w->setEnabled(false);
    ui_.ckbUseWeight->setChecked(profile.useWeight);
    ui_.ckbUseBFP->setChecked(profile.useBfp);
}

// Swaps the panel between reading and editing; 修正 and 登録 are enabled in turn, never both. The
// spinners' inner boxes are listed among the editors because a child disabled by itself stays
// disabled when its spinner is enabled, and because the colour is set on a QLineEdit.
void DataEntryController::setProfileEditMode(bool editing) {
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

// Hands the texts over as typed, for profileToSave to convert. Edit mode ends in showSavedProfile,
// once the store announces the new profile.
void DataEntryController::saveProfile() {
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
    commands::saveProfile(*services_.history, *store_, profileToSave(in));
}

// Also runs when an undo changes the profile, so it ends an edit in progress. The age is worked
// out again for the selected day, as the birthday may have changed, and the lock because it
// depends on the weight and body-fat flags.
void DataEntryController::showSavedProfile() {
    showProfileEditors();
    showBirthday();
    const Profile profile = store_->currentProfile();
    ui_.ckbUseWeight->setChecked(profile.useWeight);
    ui_.ckbUseBFP->setChecked(profile.useBfp);
    showText(ui_.edtAge, QString::number(ageOn(profile.birthday, selectedDay_)));
    setProfileEditMode(false);
    applyInputLock();
    showProfileNote(false);
}

void DataEntryController::showProfileNote(bool atStart) {
    // The shipped profile has never been saved: it has no save time.
    const bool neverSaved = !store_->currentProfile().savedAt;
    ui_.profileNote->setVisible(neverSaved);
    // The focus moves only at a start; a later call may show the note without taking the focus
    // from the user.
    if (neverSaved && atStart) ui_.btnPinfoUpdate->setFocus();
}

// The new number is the stored one plus one, 2 giving 3. setGoalState enables the button once the
// goal is reached.
void DataEntryController::startNextChallenge() {
    commands::startNextChallenge(*services_.history, *store_,
                                 store_->currentProfile().chaCount + 1);
}
