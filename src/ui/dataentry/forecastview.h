#pragma once

#include <QDate>
#include <optional>

#include "walk/forecast.h"

class QDateEdit;
class QLabel;
class QWidget;

// Where the walker is heading, in two small areas that leave every other control in its
// place: on the data-entry page under the day's results, with the day the user wants to reach
// the goal by; on the route page beside the distance to the next point.
class ForecastView {
  public:
    // Builds the areas on the data-entry page and in the route area.
    void build(QWidget* dataPage, QWidget* routeArea);
    // Shows the forecast of the progress just shown; the stride makes the steps a day.
    void show(const forecast::Forecast& f, int stride, const QDate& today);
    // Nothing to show (no database).
    void clear();

    QDateEdit* targetDate() const { return targetDate_; }

  private:
    void showStepsNeeded();

    QLabel* pace_ = nullptr;
    QLabel* arrivals_ = nullptr;
    QDateEdit* targetDate_ = nullptr;
    QLabel* stepsNeeded_ = nullptr;
    QLabel* routeArrival_ = nullptr;
    QLabel* routePace_ = nullptr;
    std::optional<forecast::Forecast> shown_;
    int stride_ = 0;
    bool targetChosen_ = false;  // the user's day is kept; until then, the end of this year
};
