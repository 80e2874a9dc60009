#include "ui/dataentry/forecastview.h"

#include <QDateEdit>
#include <QLabel>
#include <QRegion>

#include "ui/dataentry/datapage.h"
#include "ui/window/inputfilters.h"
#include "views/fitting.h"

namespace {
constexpr int kTextPixels = 16;  // the page's own type

QLabel* line(QWidget* parent, const QString& name, QRect place) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFont(pixelFont(kTextPixels, false));
    l->setGeometry(place);
    return l;
}

// A line shown whole: in a smaller size when the window's size would cut it. Screen readers
// read what it says.
void setWhole(QLabel* label, const QString& text) {
    if (label->text() == text) return;  // laid out again only when it changes
    label->setFont(fitting::fittedFont(pixelFont(kTextPixels, false), text, label->width()));
    label->setText(text);
    label->setAccessibleName(text);
}

bool reached(const forecast::Arrival& a) { return a.kind == forecast::Arrival::Kind::Reached; }
}  // namespace

void ForecastView::build(QWidget* dataPage, QWidget* routeArea) {
    // In the day-results panel's free room: two lines right of the distance, and the target
    // date with what it asks for right of the date-time box (the BMI's formula runs between).
    auto* area = new QWidget(dataPage);
    area->setObjectName(QStringLiteral("forecastArea"));
    area->setGeometry(256, 522, 318, 140);
    pace_ = line(area, QStringLiteral("forecastPace"), {0, 2, 318, 22});
    arrivals_ = line(area, QStringLiteral("forecastArrivals"), {0, 26, 318, 22});
    targetDate_ = new QDateEdit(area);
    targetDate_->setObjectName(QStringLiteral("forecastTargetDate"));
    targetDate_->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    targetDate_->setCalendarPopup(true);
    targetDate_->setFont(pixelFont(kTextPixels, false));
    targetDate_->setGeometry(72, 82, 132, 28);
    targetDate_->setMaximumDate(QDate(9999, 12, 31));
    makeWholeDateTyping(targetDate_);
    stepsNeeded_ = line(area, QStringLiteral("forecastStepsNeeded"), {72, 113, 246, 22});
    // Only its lines take the mouse: the formula and the date-time box stay the panel's.
    area->setMask(QRegion(pace_->geometry().united(arrivals_->geometry())) +
                  QRegion(targetDate_->geometry().united(stepsNeeded_->geometry())));
    QObject::connect(targetDate_, &QDateEdit::userDateChanged, area, [this] {
        targetChosen_ = true;
        showStepsNeeded();
    });

    // Beside "kmです。", and under it right of the line's name.
    routeArrival_ = line(routeArea, QStringLiteral("routeForecast"), {616, 6, 150, 44});
    routeArrival_->setFont(pixelFont(13, false));
    routePace_ = line(routeArea, QStringLiteral("routeForecastPace"), {510, 56, 256, 22});
    clear();
}

void ForecastView::show(const forecast::Forecast& f, int stride, const QDate& today) {
    if (!pace_) return;  // a page without the areas
    shown_ = f;
    stride_ = stride;
    const bool anyPace = f.pace.days > 0;
    const QString paceLine =
        anyPace ? QStringLiteral("ペース %1").arg(forecast::paceText(f.pace)) : QString();
    setWhole(pace_, anyPace ? paceLine : forecast::kNoForecast);
    const bool dated = f.pace.known() || reached(f.goal);
    setWhole(arrivals_,
             dated ? QStringLiteral("次の地点 %1・ゴール %2")
                         .arg(forecast::arrivalText(f.nextPoint), forecast::arrivalText(f.goal))
                   : (anyPace ? forecast::kNoForecast : QString()));
    if (dated)
        setPhrasedText(routeArrival_,
                       {QStringLiteral("到着予測 %1").arg(forecast::arrivalText(f.nextPoint)),
                        QStringLiteral("ゴール %1").arg(forecast::arrivalText(f.goal))});
    else
        setPhrasedText(routeArrival_,
                       {QStringLiteral("記録が増えると"), QStringLiteral("予測が出ます")});
    setWhole(routePace_, paceLine);

    {
        // Only the user's own choice is kept; the program's settings here are not one.
        const QSignalBlocker quiet(targetDate_);
        if (targetDate_->minimumDate() != f.firstWalkingDay)
            targetDate_->setMinimumDate(f.firstWalkingDay);
        if (!targetChosen_)
            targetDate_->setDate(std::max(forecast::endOfYear(today), f.firstWalkingDay));
    }
    targetDate_->setEnabled(!reached(f.goal));  // nothing left to plan at the goal
    // At the goal its lines give their place to the call to start the next challenge.
    pace_->setVisible(!reached(f.goal));
    arrivals_->setVisible(!reached(f.goal));
    showStepsNeeded();
}

void ForecastView::clear() {
    if (!pace_) return;
    shown_.reset();
    for (QLabel* l : {pace_, arrivals_, stepsNeeded_, routeArrival_, routePace_}) {
        l->clear();
        l->setAccessibleName(QString());
    }
    targetDate_->setEnabled(false);
}

void ForecastView::showStepsNeeded() {
    if (!shown_) return;
    if (reached(shown_->goal)) {
        setWhole(stepsNeeded_, forecast::kAtGoal);
        return;
    }
    const std::optional<qint64> steps = forecast::stepsPerDayNeeded(
        shown_->goalKm, stride_, shown_->firstWalkingDay, targetDate_->date());
    setWhole(stepsNeeded_,
             QStringLiteral("までに %1").arg(forecast::stepsNeededText(steps, shown_->goalKm)));
}
