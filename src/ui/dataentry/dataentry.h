#pragma once

#include <QDate>
#include <QObject>
#include <optional>

#include "core/records.h"
#include "ui/dataentry/forecastview.h"

class Clock;
class CommandHistory;
class ProgressModel;
struct WalkShown;
class Prompter;
class RecordStore;
struct RecordChange;
struct DataPage;
struct RouteArea;
namespace progress {
struct ProgressTexts;
}

// What the data-entry page works with besides its boxes.
struct DataEntryServices {
    const Clock* clock = nullptr;
    Prompter* prompter = nullptr;
    // Where the changes the page makes are kept to be undone.
    CommandHistory* history = nullptr;
};

// The data-entry page's work: the selected day and its record, the input lock, registration,
// the progress on the route, the profile and the next challenge. Reads the boxes only where the
// user types; everything else travels as values. Each change is a command; what the page shows
// of its results follows the store's announcement of it, whoever made the change (an undo, an
// import). Each step throws AppError on a failure, which the window shows.
class DataEntryController : public QObject {
    Q_OBJECT
  public:
    DataEntryController(DataPage& page, RouteArea& route, DataEntryServices services,
                        QObject* parent = nullptr);

    // The forecast's areas, once the pages are built.
    void buildForecast();

    // The store the steps work on, whose changes the page follows; null while none is open.
    void attach(RecordStore* store);

    // The day's texts, its record and the four input boxes. Every text is derived before any is
    // written, so a failure leaves the earlier day whole.
    void selectDay(const QDate& day);
    // The selected day's stored achievement rate in the rate box.
    void showStoredRate();
    void applyInputLock();
    // The register button: the boxes checked and converted, the day stored, the rate, the views
    // and the progress shown.
    void registerDay();
    // The progress on the route from the current challenge's sums and the profile's stride.
    void updateProgress(bool afterRegistration);
    // Where the walker stands, worked out again after every change; null while no store is open.
    ProgressModel* progress() const { return progress_; }
    // A day's record was put back or again by an undo or a redo: the day is shown.
    void showChangedDay(const QDate& day);

    void showProfileEditors();
    // The birthday in its spinners.
    void showBirthday();
    // The profile's controls disabled and its check boxes showing the stored flags.
    void showProfileBrowse();
    void setProfileEditMode(bool editing);
    void saveProfile();
    // Until the profile is first saved, a note above its editors asks for it, and a start puts
    // the focus on 修正.
    void showProfileNote(bool atStart);
    void startNextChallenge();

    const QDate& selectedDay() const { return selectedDay_; }
    ForecastView& forecastView() { return forecast_; }

  private:
    // What the page shows of a committed change: the day's rate and the progress after a change
    // of days, the profile's boxes after one of the profile, the route's start or the challenge
    // before after the challenge moved.
    void follow(const RecordChange& change);
    void showSavedProfile();
    // The strip, the goal's state and the forecast as the progress model says them.
    void showWalk(const WalkShown& walk);
    void loadDayRecord();
    void setGoalState(bool reached);
    void showProgress(const progress::ProgressTexts& texts);

    DataPage& ui_;
    RouteArea& route_;
    DataEntryServices services_;
    RecordStore* store_ = nullptr;
    ProgressModel* progress_ = nullptr;  // the store's child: it goes with the store
    QDate selectedDay_;
    std::optional<DayRecord> loadedDay_;  // the selected day's stored record
    ForecastView forecast_;
};
