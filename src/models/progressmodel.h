#pragma once

#include <QDate>
#include <QObject>
#include <functional>
#include <optional>

#include "walk/forecast.h"
#include "walk/progress.h"

class RecordStore;
struct RecordChange;

// Where the walker of the current challenge stands, as the progress strip, the forecast and the
// map show it.
struct WalkShown {
    progress::ProgressTexts texts;
    progress::Progress progress;
    forecast::Forecast forecast;
    int challenge = 0;
    int stride = 0;  // the stride the kilometres were counted with
    QDate today;
    bool challengeBegun = false;  // the next challenge has just begun: nothing walked yet
};

// Works out where the walker stands again after every change of the records or of the challenge
// the store announces, and says it (shown) to whatever shows it. Lives as long as its store.
class ProgressModel : public QObject {
    Q_OBJECT
  public:
    ProgressModel(RecordStore& store, std::function<QDate()> today);
    // Now: as a start shows it, or as right after a registration (the goal snapped to), counted
    // with the given stride or else the profile's.
    void show(bool afterRegistration, std::optional<int> stride = std::nullopt);

  signals:
    void shown(const WalkShown& walk);

  private:
    void follow(const RecordChange& change);
    void showBegun(int challenge);
    RecordStore& store_;
    std::function<QDate()> today_;
};
