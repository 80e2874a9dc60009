// The walk-tracking handlers of the main window: day selection and the input lock rule,
// registration, the progress update, the profile and the next challenge. Each hands its steps,
// in their order, to the data-entry controller.
#include "ui/window/tform1.h"

void TForm1::MonthCalendar1Click(const QDate& date) {
    guarded([this, date] {
        requireDatabase();
        entry_.selectDay(date);
        entry_.showStoredRate();
        ApplyInputLock();
    });
}

void TForm1::ApplyInputLock() { entry_.applyInputLock(); }

void TForm1::btnWalkRecordClick() {
    guarded([this] {
        requireDatabase();
        entry_.registerDay();
    });
}

void TForm1::UpdateProgress(bool afterRegistration) { entry_.updateProgress(afterRegistration); }

void TForm1::btnPinfoUpdateClick() { entry_.setProfileEditMode(true); }

void TForm1::btnPinfoRegiClick() {
    guarded([this] {
        requireDatabase();
        entry_.saveProfile();
    });
}

void TForm1::btnNextChallengeClick() {
    guarded([this] {
        requireDatabase();
        entry_.startNextChallenge();
    });
}
