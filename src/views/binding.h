#pragma once

#include <QString>

class QLineEdit;
class QWidget;
class QueryResult;

// Keeps a read-only box showing one field of a result's current row, as its text form.
void bindBox(QLineEdit* box, QueryResult& source, const QString& field);

// The source counts as on view while the widget is visible: a grid or chart showing it, or the
// page that will hold them before they are made. A source nobody views is re-read at once.
void addVisibleViewer(QueryResult& source, const QWidget* viewer);
