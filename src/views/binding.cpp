/*
 * Ties read-only boxes to the current rows of query results. bindBox fills its box once and then
 * again whenever the source is reopened or its current row changes, passing each text through
 * showText. bindStoreBoxes does this for every box of StoreBoxes, so all of them must be set
 * before it is called.
 */
#include "views/binding.h"

#include <QLineEdit>
#include <QPointer>

#include "store/querycolumns.h"
#include "store/queryresult.h"
#include "store/recordstore.h"

void showText(QLineEdit* box, const QString& text) {
    if (box->text() != text) box->setText(text);
}

void bindBox(QLineEdit* box, QueryResult& source, const QString& field) {
    auto show = [box, &source, field] {
        // Looked up again each time, so no column number is carried over from an earlier opening.
        const int column = source.columnIndex(field);
        showText(box, source.text(source.currentRow(), column));
    };
    // The box is the context object, so the connection ends with it and the lambda never meets a
    // deleted box.
    QObject::connect(&source, &QueryResult::reopened, box, show);
    QObject::connect(&source, &QueryResult::currentRowChanged, box, show);
    show();
}

void addVisibleViewer(QueryResult& source, const QWidget* viewer) {
    // The source may outlive the widget; QPointer then turns null and the viewer counts as not
    // visible.
    source.addViewer([w = QPointer<const QWidget>(viewer)] { return w && w->isVisible(); });
}

void bindStoreBoxes(const StoreBoxes& boxes, RecordStore& store) {
    using W = columns::WalkRecord;
    const std::pair<QLineEdit*, W> day[] = {{boxes.dayChallenge, W::Challenge},
                                            {boxes.daySteps, W::Steps},
                                            {boxes.dayWeight, W::Weight},
                                            {boxes.dayBodyFat, W::BodyFat},
                                            {boxes.dayKm, W::Km},
                                            {boxes.dayBmi, W::Bmi},
                                            {boxes.dayRegisteredAt, W::RegisteredAt}};
    for (const auto& [box, field] : day) bindBox(box, store.dayRecord(), columnName(field));
    using P = columns::Profile;
    const std::pair<QLineEdit*, P> profile[] = {{boxes.targetKm, P::TargetKm},
                                                {boxes.wholeRouteSteps, P::RouteSteps},
                                                {boxes.challenge, P::Challenge},
                                                {boxes.profileSavedAt, P::SavedAt}};
    for (const auto& [box, field] : profile) bindBox(box, store.profile(), columnName(field));
    bindBox(boxes.company, store.route(), columnName(columns::Route::Company));
    bindBox(boxes.line, store.route(), columnName(columns::Route::Line));
}
