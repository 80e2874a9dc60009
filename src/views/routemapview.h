#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

// A ring of the coast or of a lake, in degrees (x longitude, y latitude).
struct CoastRing {
    bool lake = false;
    std::vector<QPointF> points;
    QRectF box = {};  // projected, set by the map
};

// The coast and lakes shipped with the program: one ring a line, "land" or "lake", its level,
// then longitude,latitude pairs. A line that cannot be read whole is left out; what is read
// stays bounded whatever the text holds.
std::vector<CoastRing> parseCoast(const QByteArray& text);

// A route point as the map places it.
struct MapPlace {
    QString name;
    QPointF lonLat;
};

// Where the walker is, and what the map says beside the next point and the goal.
struct MapWalk {
    QPointF walker;    // longitude, latitude
    int passed = 0;    // the points reached, from the start
    int next = -1;     // the next point; -1: none (at the goal)
    QString nextNote;  // its arrival forecast
    QString goalNote;
};

// The route drawn on the coast of its region: the coast and lakes in soft colours, the route
// through its points, the part walked in a strong colour, the walker, the points passed and to
// come. Zooms with the wheel, a pinch and + / −, pans with a drag and the arrow keys, fits the
// route with 0 or Home; its menu saves it as a PNG picture.
class RouteMapView : public QWidget {
    Q_OBJECT
  public:
    explicit RouteMapView(QWidget* parent = nullptr);

    void setCoast(std::vector<CoastRing> rings);
    void setRoute(std::vector<MapPlace> places);
    void setWalk(const MapWalk& walk);
    // The whole route in view, with a margin.
    void fitRoute();
    void zoomBy(double factor, QPointF around);

    // The file a picture is saved to (empty: cancelled), and how a failure is said.
    std::function<std::optional<QString>()> chooseImageFile;
    std::function<void(const QString&)> tellFailure;
    // Saves the map as drawn now; the message when it could not be written.
    std::optional<QString> saveImage(const QString& path) const;
    QImage image() const;

    // Where a longitude/latitude is drawn now, in the widget's pixels; the pixels a degree of
    // latitude spans now.
    QPointF toScreen(QPointF lonLat) const;
    double pixelsPerDegree() const { return scale_; }
    const MapWalk& walk() const { return walk_; }
    // The names written on the map now.
    QStringList namedPlaces() const { return named_; }

  signals:
    void viewChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void draw(QPainter& painter) const;       // notes the names it writes
    QPointF projected(QPointF lonLat) const;  // east-west shrunk by the cosine of the latitude
    QTransform view() const;
    void panBy(QPointF pixels);
    // The zoom within its bounds, the middle over the route.
    void keepInView();
    void boxCoast();          // each ring's projected box, for what is off view
    QRectF routeBox() const;  // projected
    int placeNear(QPointF pixel) const;

    std::vector<CoastRing> coast_;
    std::vector<MapPlace> places_;
    MapWalk walk_;
    double cosLat_ = 0.82;  // of the region's middle, about 35.1°
    double scale_ = 100;    // pixels a projected degree
    double fitScale_ = 0;   // the scale that fits the route
    QPointF centre_;        // the projected point at the widget's middle
    bool fitted_ = false;
    std::optional<QPointF> dragFrom_;
    int hovered_ = -1;
    mutable QStringList named_;
};
