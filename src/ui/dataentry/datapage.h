#pragma once

#include <QColor>
#include <QStringList>

class QCalendarWidget;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

// Light yellow: the colour of a box open for input.
inline const QColor kEditableColour(255, 255, 128);
// What the memo box takes from typing; a longer memo stored elsewhere is still shown whole.
inline constexpr int kMemoMaxLength = 1000000;

// Gives a box the editable colour or the system window colour.
void setBoxColour(QLineEdit* box, bool editable);

// Makes an area display-only: its controls keep their normal look but take no focus, no click
// and no text selection.
void makeDisplayOnly(QWidget* area);

// Sets a label's text broken into the given lines, at the phrases where Japanese breaks well;
// screen readers read it as the one sentence.
void setPhrasedText(QLabel* label, const QStringList& lines);

// The controls of the data-entry page, owned by the page.
struct DataPage {
    // Progress strip
    QFrame* Panel1 = nullptr;
    QLineEdit* edtStartStn = nullptr;
    QLineEdit* edtNowFootstepSum = nullptr;
    QLineEdit* edtNowKMSum = nullptr;
    QLineEdit* edtGoalStn = nullptr;
    QLineEdit* edtRestFootstep = nullptr;
    QLineEdit* edtRestKM = nullptr;
    QLineEdit* edtProgressRate = nullptr;
    // Calendar
    QCalendarWidget* MonthCalendar1 = nullptr;
    // Selected day
    QLineEdit* dbeRcha_count = nullptr;
    QLineEdit* edtInputdate = nullptr;
    QLineEdit* edtInputYoubi = nullptr;
    QLineEdit* edtAge = nullptr;
    QLineEdit* dbeRFootstep = nullptr;
    QLineEdit* dbeRWeight = nullptr;
    QLineEdit* dbeBFP = nullptr;
    QLineEdit* edtInputDateInt = nullptr;  // hidden
    QLineEdit* edtInputYM = nullptr;       // hidden
    // Day input
    QLineEdit* edtRFootstep = nullptr;
    QLineEdit* edtRWeight = nullptr;
    QLineEdit* edtRBFP = nullptr;
    QLineEdit* edtRDiary = nullptr;
    QLineEdit* edtStepRate = nullptr;
    QPushButton* btnWalkRecord = nullptr;
    QPushButton* btnNextChallenge = nullptr;
    QPushButton* Button10 = nullptr;
    // Day results
    QLineEdit* dbeKm = nullptr;
    QLineEdit* dbeBMI = nullptr;
    QLineEdit* dbeRDateTime = nullptr;
    QLabel* lblNextTry = nullptr;
    // Profile
    QLineEdit* dbeName = nullptr;
    QSpinBox* udnYear = nullptr;
    QSpinBox* udnMonth = nullptr;
    QSpinBox* udnDay = nullptr;
    QLineEdit* edtYear = nullptr;
    QLineEdit* edtMonth = nullptr;
    QLineEdit* edtDay = nullptr;
    QLineEdit* dbeHeigh = nullptr;
    QLineEdit* dbeWeight = nullptr;
    QLineEdit* dbePace = nullptr;
    QLineEdit* dbeTargetFootstep = nullptr;
    QPushButton* btnPinfoUpdate = nullptr;
    QPushButton* btnPinfoRegi = nullptr;
    QCheckBox* ckbUseWeight = nullptr;
    QCheckBox* ckbUseBFP = nullptr;
    // The last change of the records undone, and done again: registrations, the profile, the
    // next challenge.
    QPushButton* btnUndo = nullptr;
    QPushButton* btnRedo = nullptr;
    // Shown above the editors until the profile is first saved: the computed values need it.
    QLabel* profileNote = nullptr;
    // Profile totals
    QLineEdit* dbetargetKM = nullptr;
    QLineEdit* dbeChafootstep = nullptr;
    QLineEdit* edtChallengeKM = nullptr;
    QLineEdit* dbeChacount = nullptr;
    QLineEdit* dbeDatetime = nullptr;
};

// Builds the data-entry page's areas and controls on page, in the state the form gives them.
DataPage buildDataPage(QWidget* page);

// The route page's left-hand area: next point, distance, company and line.
struct RouteArea {
    QFrame* Panel7 = nullptr;
    QLineEdit* edtNextStn = nullptr;
    QLineEdit* edtNextStnKM = nullptr;
    QLineEdit* dbeNextStnCompanyName = nullptr;
    QLineEdit* dbeexttnineame = nullptr;
};
RouteArea buildRouteArea(QWidget* page);
