#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/records.h"
#include "walk/forecast.h"
#include "walk/progress.h"
#include "walk/routemap.h"

class QComboBox;
class QLabel;
class QTableWidget;
class QWidget;
class RecordStore;
class RouteMapView;

// The map page: the route on the coast of its region with the walker of the current challenge,
// the text of where the walker is, and for a challenge chosen in its list the day each point
// was reached. Built when first shown; it shows the last walk it was given.
class MapPage {
  public:
    struct Services {
        std::function<std::optional<QString>()> chooseImageFile;
        std::function<void(const QString&)> tellFailure;
    };

    void build(QWidget* tab, RecordStore& store, Services services);
    bool built() const { return map_ != nullptr; }
    // Where the walker of the current challenge stands, and the forecast's dates.
    void show(const progress::Progress& p, int challenge, const forecast::Forecast& f);
    // The store was replaced or its days changed: the route and the dates read again.
    void reload();

  private:
    void showWalk();
    void showReachDates();

    RecordStore* store_ = nullptr;
    RouteMapView* map_ = nullptr;
    QLabel* position_ = nullptr;
    QLabel* problem_ = nullptr;
    QComboBox* challenges_ = nullptr;
    QTableWidget* reached_ = nullptr;
    std::vector<RoutePoint> route_;
    std::vector<routemap::GeoPoint> positions_;
    struct Walk {
        progress::Progress progress;
        int challenge = 0;
        forecast::Forecast forecast;
    };
    std::optional<Walk> walk_;
    bool datesBehind_ = false;  // the dates changed while the page was off view
};
