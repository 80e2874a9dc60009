/*
 * Creates a button or an event filter as a child of the widget passed in, so Qt deletes it along
 * with that widget and the caller frees nothing.
 */
#include "views/controls.h"

#include <QPushButton>

QPushButton* namedButton(QWidget* parent, const QString& name, const QString& caption,
                         const QRect& place) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(place);
    b->show();
    return b;
}

namespace {
class EventFollower final : public QObject {
  public:
    EventFollower(QWidget* watched, QEvent::Type type, std::function<void()> then)
        : QObject(watched), type_(type), then_(std::move(then)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) then_();
        // False lets the event go on to the widget itself; true would swallow it.
        return false;
    }

  private:
    QEvent::Type type_;
    std::function<void()> then_;
};
}  // namespace

void onEvent(QWidget* watched, QEvent::Type type, std::function<void()> then) {
    new EventFollower(watched, type, std::move(then));
}
