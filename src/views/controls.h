#pragma once

#include <QEvent>
#include <QRect>
#include <QString>
#include <functional>

class QPushButton;
class QWidget;

// A push button with its control name, caption and place, shown with its parent (also when the
// parent is already on view).
QPushButton* namedButton(QWidget* parent, const QString& name, const QString& caption,
                         const QRect& place);

// Calls `then` after each event of that type reaches the widget (a resize, a show), for as long
// as the widget lives.
void onEvent(QWidget* watched, QEvent::Type type, std::function<void()> then);
