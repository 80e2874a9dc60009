#include "views/grids.h"

#include <QFontInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTableView>

#include "store/apperror.h"
#include "store/queryresult.h"
#include "views/binding.h"
#include "views/fitting.h"

QueryTableModel::QueryTableModel(QueryResult& source, std::vector<GridColumn> columns,
                                 QObject* parent)
    : QAbstractTableModel(parent), source_(source), columns_(std::move(columns)) {
    resolveColumns();
    currentRow_ = source_.currentRow();
    connect(&source_, &QueryResult::reopened, this, [this] {
        beginResetModel();
        resolveColumns();
        currentRow_ = source_.currentRow();
        endResetModel();
    });
    connect(&source_, &QueryResult::currentRowChanged, this, [this](int row) {
        const int old = currentRow_;
        currentRow_ = row;
        if (old >= 0 && old < rowCount()) emit headerDataChanged(Qt::Vertical, old, old);
        if (row >= 0 && row < rowCount()) emit headerDataChanged(Qt::Vertical, row, row);
    });
}

void QueryTableModel::resolveColumns() {
    sourceColumns_.clear();
    for (const GridColumn& c : columns_) sourceColumns_.push_back(source_.columnIndex(c.field));
}

int QueryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : source_.rowCount();
}

int QueryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant QueryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int sourceColumn = sourceColumns_[index.column()];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
        case Qt::ToolTipRole:
            // Cells are read while the grid paints, where no failure may escape: a value that
            // cannot be read shows as a mark, and its cause as the tooltip.
            try {
                const QString text = source_.text(index.row(), sourceColumn);
                return role == Qt::ToolTipRole ? QVariant() : QVariant(text);
            } catch (const AppError& e) {
                return role == Qt::ToolTipRole ? e.message() : QStringLiteral("####");
            }
        case Qt::TextAlignmentRole: {
            Qt::Alignment a = columns_[index.column()].alignment;
            if (!a) {
                const FieldKind kind =
                    sourceColumn >= 0 ? source_.columnKind(sourceColumn) : FieldKind::Text;
                a = (kind == FieldKind::Integer || kind == FieldKind::Decimal4) ? Qt::AlignRight
                                                                                : Qt::AlignLeft;
            }
            return QVariant::fromValue(a | Qt::AlignVCenter);
        }
        default:
            return {};
    }
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return columns_[section].title;
        return {};
    }
    if (role == Qt::DisplayRole) return section == currentRow_ ? QStringLiteral("▶") : QString();
    if (role == Qt::AccessibleTextRole) return QString::number(section + 1);
    return {};
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QTableView* makeGrid(QWidget* parent, const QString& name, const QRect& place, QueryResult& source,
                     std::vector<GridColumn> columns, GridInput input, bool centredTitles) {
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    view->setGeometry(place);
    std::vector<int> widths;
    for (const GridColumn& c : columns) widths.push_back(c.width);
    auto* model = new QueryTableModel(source, std::move(columns), view);  // owned by the view
    view->setModel(model);
    view->setItemDelegate(new WholeTextDelegate(view));  // cells shrink to fit, never cut
    addVisibleViewer(source, view);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setWordWrap(false);
    // The column widths suit Tahoma; a wider fallback font is drawn a size smaller so dates fit.
    if (QFontInfo(view->font()).family() != QStringLiteral("Tahoma")) {
        QFont smaller = view->font();
        smaller.setPixelSize(14);
        view->setFont(smaller);
    }
    view->setCornerButtonEnabled(false);
    // The highlight stays visible while the grid has no focus.
    QPalette palette = view->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    view->setPalette(palette);

    QHeaderView* titles = view->horizontalHeader();
    for (std::size_t c = 0; c < widths.size(); ++c)
        titles->resizeSection(static_cast<int>(c), widths[c]);
    titles->setDefaultAlignment(centredTitles ? Qt::AlignCenter
                                              : (Qt::AlignLeft | Qt::AlignVCenter));
    titles->setSectionsMovable(input == GridInput::ResizeAndMove);
    titles->setSectionResizeMode(input == GridInput::ResizeAndMove ? QHeaderView::Interactive
                                                                   : QHeaderView::Fixed);
    titles->setSectionsClickable(false);
    titles->setHighlightSections(false);
    QHeaderView* indicator = view->verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setDefaultSectionSize(24);
    indicator->setFixedWidth(18);
    indicator->setSectionsClickable(false);

    auto follow = [view, &source] {
        const int row = source.currentRow();
        if (row < 0) {
            view->clearSelection();
            return;
        }
        view->selectionModel()->setCurrentIndex(
            view->model()->index(row, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->scrollTo(view->model()->index(row, 0));
    };
    QObject::connect(&source, &QueryResult::reopened, view, follow);
    QObject::connect(&source, &QueryResult::currentRowChanged, view, follow);
    if (input != GridInput::None) {
        QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                         [&source](const QModelIndex& current) {
                             if (current.isValid() && current.row() != source.currentRow())
                                 source.moveTo(current.row());
                         });
    }
    follow();
    view->show();  // shown with its page, also when made after the page came on view
    return view;
}
