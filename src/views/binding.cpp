#include "views/binding.h"

#include <QLineEdit>
#include <QPointer>

#include "store/queryresult.h"

void bindBox(QLineEdit* box, QueryResult& source, const QString& field) {
    auto show = [box, &source, field] {
        const int column = source.columnIndex(field);
        box->setText(source.text(source.currentRow(), column));
    };
    QObject::connect(&source, &QueryResult::reopened, box, show);
    QObject::connect(&source, &QueryResult::currentRowChanged, box, show);
    show();
}

void addVisibleViewer(QueryResult& source, const QWidget* viewer) {
    source.addViewer([w = QPointer<const QWidget>(viewer)] { return w && w->isVisible(); });
}
