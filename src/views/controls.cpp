/*
 * Creates the button, places it in its parent's coordinates and shows it at once.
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
