#pragma once

#include <QString>

class QWidget;

// The Japanese accessible name of each named control, from its visible wording.
// Returns an empty text for names the table does not hold.
QString accessibleNameOf(const QString& objectName);

// Gives every named child of root its accessible name from the table.
void applyAccessibleNames(QWidget* root);
