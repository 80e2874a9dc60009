/*
 * Ties read-only boxes to the current rows of the store's queries, and tells a query whether a
 * widget shows it. bindBox writes a field once and again whenever its source is re-opened or moves
 * to another row; bindStoreBoxes does this for the day's record, the profile and the route.
 */
#include "views/binding.h"

#include <QLineEdit>
#include <QPointer>

#include "store/queryresult.h"
#include "store/recordstore.h"

void showText(QLineEdit* box, const QString& text) {
    if (box->text() != text) box->setText(text);
}

void bindBox(QLineEdit* box, QueryResult& source, const QString& field) {
    // The column is looked up on each call, so no index is kept across a re-open. The source is
    // held by reference, which works because its own signals make the later calls.
    auto show = [box, &source, field] {
        const int column = source.columnIndex(field);
        showText(box, source.text(source.currentRow(), column));
    };
    // The box is the context object, so its destruction ends the connection and show never writes
    // to a deleted box.
    QObject::connect(&source, &QueryResult::reopened, box, show);
    QObject::connect(&source, &QueryResult::currentRowChanged, box, show);
    // The signals report only later changes, so the first value is written here.
    show();
}

void addVisibleViewer(QueryResult& source, const QWidget* viewer) {
    // QPointer becomes null when the widget is destroyed, so the viewer then answers false and
    // does not touch a deleted widget.
    source.addViewer([w = QPointer<const QWidget>(viewer)] { return w && w->isVisible(); });
}

void bindStoreBoxes(const StoreBoxes& boxes, RecordStore& store) {
    // Each name is a column of the result it is bound to. cha_count stands in both lists: here it
    // is the day's value, below the profile's.
    const std::pair<QLineEdit*, const char*> day[] = {{boxes.dayChallenge, "cha_count"},
                                                      {boxes.daySteps, "rcd_footstep"},
                                                      {boxes.dayWeight, "rcd_weight"},
                                                      {boxes.dayBodyFat, "bfp"},
                                                      {boxes.dayKm, "rcd_km"},
                                                      {boxes.dayBmi, "bmi"},
                                                      {boxes.dayRegisteredAt, "rcd_date_time"}};
    for (const auto& [box, field] : day) bindBox(box, store.dayRecord(), QLatin1String(field));
    const std::pair<QLineEdit*, const char*> profile[] = {{boxes.targetKm, "tgt_km"},
                                                          {boxes.wholeRouteSteps, "cha_footstep"},
                                                          {boxes.challenge, "cha_count"},
                                                          {boxes.profileSavedAt, "bsc_date_time"}};
    for (const auto& [box, field] : profile) bindBox(box, store.profile(), QLatin1String(field));
    bindBox(boxes.company, store.route(), QStringLiteral("company_name"));
    bindBox(boxes.line, store.route(), QStringLiteral("line_name"));
}
