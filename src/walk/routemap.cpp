/*
 * Places a walked distance on the map. routePositions turns the table into coordinates that share
 * the route's row numbers, positionAt uses both lists to find the stretch being walked and a place
 * along it, and positionText words the result. ReachDates stands apart: it adds up days'
 * kilometres and dates each route point as the sum reaches it.
 */
#include "walk/routemap.h"

#include <QStringList>
#include <cmath>

#include "core/apperror.h"

namespace routemap {

namespace {
// The region the map covers; a position outside it is no point of this route.
constexpr double kSouth = 34.1, kNorth = 36.2, kWest = 134.9, kEast = 140.3;
constexpr qsizetype kMostTableBytes = 64 * 1024;

AppError badTable(const QString& why) {
    return AppError(QStringLiteral("経路の地点の位置の表が読めません: %1").arg(why));
}
}  // namespace

std::vector<GeoPoint> routePositions(const QString& table, const std::vector<RoutePoint>& route) {
    if (table.size() > kMostTableBytes) throw badTable(QStringLiteral("表が大きすぎます"));
    QStringList lines = table.split(u'\n', Qt::SkipEmptyParts);
    // takeFirst also removes the heading, so afterwards row i of lines belongs to row i of the
    // route. The empty check must come first, or there would be nothing to take.
    if (lines.isEmpty() || !lines.takeFirst().startsWith(u"stn_number,stn_name,lat,lon"))
        throw badTable(QStringLiteral("見出しがありません"));
    if (static_cast<std::size_t>(lines.size()) != route.size())
        throw badTable(QStringLiteral("地点の数が経路と違います (%1 / %2)")
                           .arg(lines.size())
                           .arg(route.size()));
    std::vector<GeoPoint> positions;
    positions.reserve(route.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList cells = lines[i].trimmed().split(u',');
        const RoutePoint& point = route[static_cast<std::size_t>(i)];
        bool numberOk = false, latOk = false, lonOk = false;
        // value() gives an empty text for a missing cell, so a short row fails the checks below
        // instead of reading past the list.
        const GeoPoint at{cells.value(2).toDouble(&latOk), cells.value(3).toDouble(&lonOk)};
        if (cells.size() != 4 || cells[0].toInt(&numberOk) != i + 1 || !numberOk ||
            cells[1] != point.name)
            throw badTable(
                QStringLiteral("%1 行目が経路の %2 と合いません").arg(i + 2).arg(point.name));
        // The range is tested in negated form so that NaN, which fails every comparison, is
        // refused too.
        if (!latOk || !lonOk || !(at.lat >= kSouth && at.lat <= kNorth) ||
            !(at.lon >= kWest && at.lon <= kEast))
            throw badTable(QStringLiteral("%1 の位置が地図の範囲外です").arg(point.name));
        positions.push_back(at);
    }
    return positions;
}

Position positionAt(const std::vector<RoutePoint>& route, const std::vector<GeoPoint>& positions,
                    Decimal4 walkedKm) {
    Position p;
    if (route.empty() || positions.size() != route.size()) return p;
    const int last = static_cast<int>(route.size()) - 1;
    // Standing exactly on a point counts as having passed it. The loop needs distances that rise
    // along the route.
    int next = 0;  // the first point not yet passed
    while (next <= last && route[static_cast<std::size_t>(next)].distance <= walkedKm) ++next;
    p.passed = next;
    if (next == 0 || next > last) {
        p.from = p.to = next == 0 ? 0 : last;
        p.at = positions[static_cast<std::size_t>(p.from)];
        return p;
    }
    p.from = next - 1;
    p.to = next;
    const auto& a = route[static_cast<std::size_t>(p.from)];
    const auto& b = route[static_cast<std::size_t>(p.to)];
    const double span = static_cast<double>((b.distance - a.distance).count());
    // Both differences are counts of ten-thousandths, so the scale cancels: 15 km walked between
    // points at 10 and 30 km gives 50000 / 200000 = 0.25.
    p.fraction = span > 0 ? static_cast<double>((walkedKm - a.distance).count()) / span : 0;
    if (p.fraction == 0) p.to = p.from;  // standing on the point itself
    const GeoPoint& pa = positions[static_cast<std::size_t>(p.from)];
    const GeoPoint& pb = positions[static_cast<std::size_t>(next)];
    p.at = {pa.lat + (pb.lat - pa.lat) * p.fraction, pa.lon + (pb.lon - pa.lon) * p.fraction};
    return p;
}

ReachDates::ReachDates(const std::vector<RoutePoint>& route) : dates_(route.size()) {
    distances_.reserve(route.size());
    for (const RoutePoint& point : route) distances_.push_back(point.distance);
}

void ReachDates::addDay(const QDate& day, Decimal4 km) {
    // Days must come in date order, since a point keeps the day that first reached it. One day may
    // date several: with points at 0, 10 and 30 km, a first day of 12 km dates two, and 18 km more
    // dates the third.
    total_ = total_ + km;
    while (reached_ < distances_.size() && distances_[reached_] <= total_) dates_[reached_++] = day;
}

QString positionText(const std::vector<RoutePoint>& route, const Position& p,
                     const QString& nextPoint, Decimal4 toNextKm) {
    if (route.empty()) return {};
    auto name = [&](int row) { return route[static_cast<std::size_t>(row)].name; };
    const QString where = QStringLiteral("（北緯 %1 度、東経 %2 度）")
                              .arg(p.at.lat, 0, 'f', 4)
                              .arg(p.at.lon, 0, 'f', 4);
    const int last = static_cast<int>(route.size()) - 1;
    if (p.passed > last)
        return QStringLiteral("現在地: ゴールの %1 に到着%2").arg(name(last), where);
    // Short of the first point, from and to are both row 0, so that point is named.
    const QString at = p.from == p.to
                           ? name(p.from)
                           : QStringLiteral("%1 と %2 の間").arg(name(p.from), name(p.to));
    return QStringLiteral("現在地: %1%2。次の地点 %3 まで %4 km")
        .arg(at, where, nextPoint, toNextKm.toText());
}

}  // namespace routemap
