#pragma once

#include <QString>

class QLineEdit;
class QWidget;
class QueryResult;
class RecordStore;

// Keeps a read-only box showing one field of a result's current row, as its text form.
void bindBox(QLineEdit* box, QueryResult& source, const QString& field);
// Shows a text in a box that only displays: laid out and painted again only when it changed.
void showText(QLineEdit* box, const QString& text);

// The source counts as on view while the widget is visible: a grid or chart showing it, or the
// page that will hold them before they are made. A source nobody views is re-read at once.
void addVisibleViewer(QueryResult& source, const QWidget* viewer);

// The read-only boxes that show fields of the store's current rows.
struct StoreBoxes {
    // The selected day's record.
    QLineEdit* dayChallenge = nullptr;
    QLineEdit* daySteps = nullptr;
    QLineEdit* dayWeight = nullptr;
    QLineEdit* dayBodyFat = nullptr;
    QLineEdit* dayKm = nullptr;
    QLineEdit* dayBmi = nullptr;
    QLineEdit* dayRegisteredAt = nullptr;
    // The profile row.
    QLineEdit* targetKm = nullptr;
    QLineEdit* wholeRouteSteps = nullptr;
    QLineEdit* challenge = nullptr;
    QLineEdit* profileSavedAt = nullptr;
    // The route cursor's row.
    QLineEdit* company = nullptr;
    QLineEdit* line = nullptr;
};
void bindStoreBoxes(const StoreBoxes& boxes, RecordStore& store);
