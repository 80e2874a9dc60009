#pragma once

#include <QRect>
#include <QString>

class QPushButton;
class QWidget;

// A push button with its control name, caption and place, shown with its parent (also when the
// parent is already on view).
QPushButton* namedButton(QWidget* parent, const QString& name, const QString& caption,
                         const QRect& place);
