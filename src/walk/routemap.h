#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "core/decimal4.h"
#include "core/records.h"

// Where the route's points lie on the earth, and where along them the walker stands.
namespace routemap {

struct GeoPoint {
    double lat = 0;  // degrees north
    double lon = 0;  // degrees east
    friend bool operator==(const GeoPoint&, const GeoPoint&) = default;
};

// The positions of the route's points, in route order, from the shipped table (number, name,
// latitude, longitude). Throws AppError when it does not match the route point for point, or
// a position lies outside the route's region.
std::vector<GeoPoint> routePositions(const QString& table, const std::vector<RoutePoint>& route);

// The walker on the route: between point `from` and point `to` (the next one), `fraction` of the
// kilometres between them walked. At a point, or at the start and at the goal, both are that
// point and the fraction 0.
struct Position {
    int from = 0;
    int to = 0;
    double fraction = 0;
    GeoPoint at;
    int passed = 0;  // the points reached: those whose distance is not beyond the walked km
};

// Placed by kilometres, in a straight line between the two points around the walked distance;
// before the start at the start, past the goal at the goal.
Position positionAt(const std::vector<RoutePoint>& route, const std::vector<GeoPoint>& positions,
                    Decimal4 walkedKm);

// The first day on which a challenge's running total of kilometres reached each point, read
// from its days in date order. The start is reached on the first day recorded.
class ReachDates {
  public:
    explicit ReachDates(const std::vector<RoutePoint>& route);
    void addDay(const QDate& day, Decimal4 km);
    const std::vector<std::optional<QDate>>& dates() const { return dates_; }

  private:
    std::vector<Decimal4> distances_;
    std::vector<std::optional<QDate>> dates_;
    Decimal4 total_;
    std::size_t reached_ = 0;
};

// What the map shows, said in words for a screen reader, with the window's next point and the
// kilometres to it.
QString positionText(const std::vector<RoutePoint>& route, const Position& p,
                     const QString& nextPoint, Decimal4 toNextKm);

}  // namespace routemap
