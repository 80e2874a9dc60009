#include "views/grids.h"

#include <QFontInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTableView>

#include "core/apperror.h"
#include "store/queryresult.h"
#include "views/binding.h"
#include "views/fitting.h"

QueryTableModel::QueryTableModel(QueryResult& source, std::vector<GridColumn> columns,
                                 QObject* parent)
    : QAbstractTableModel(parent), source_(source), columns_(std::move(columns)) {
    auto takeSource = [this] {
        resolveColumns();
        currentRow_ = source_.currentRow();
        // The window opens around the current row.
        first_ =
            std::clamp(currentRow_ - kWindowRows / 2, 0, std::max(0, sourceRows() - kWindowRows));
    };
    takeSource();
    connect(&source_, &QueryResult::reopened, this, [this, takeSource] {
        beginResetModel();
        takeSource();
        endResetModel();
    });
    connect(&source_, &QueryResult::currentRowChanged, this, [this](int row) {
        const int old = modelRow(currentRow_);
        currentRow_ = row;
        const int now = modelRow(row);
        if (old >= 0 && old < rowCount()) emit headerDataChanged(Qt::Vertical, old, old);
        if (now >= 0 && now < rowCount()) emit headerDataChanged(Qt::Vertical, now, now);
    });
}

int QueryTableModel::sourceRows() const { return source_.rowCount(); }

int QueryTableModel::sourceRow(const QModelIndex& index) const {
    return index.isValid() ? first_ + index.row() : -1;
}

void QueryTableModel::showRows(int row, int count) {
    if (!windowed()) return;
    count = std::clamp(count, 1, kWindowRows);
    if (row >= first_ && row + count <= first_ + kWindowRows) return;
    // Centred on the rows asked for, so scrolling on moves the window seldom.
    const int first = std::clamp(row - (kWindowRows - count) / 2, 0, sourceRows() - kWindowRows);
    if (first == first_) return;
    first_ = first;
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    emit windowMoved();
}

QModelIndex QueryTableModel::indexOfSourceRow(int row, int column) const {
    const int at = modelRow(row);
    return at >= 0 && at < rowCount() ? index(at, column) : QModelIndex();
}

void QueryTableModel::resolveColumns() {
    sourceColumns_.clear();
    for (const GridColumn& c : columns_) sourceColumns_.push_back(source_.columnIndex(c.field));
}

int QueryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::min(sourceRows(), kWindowRows);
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
                const QString text = source_.text(sourceRow(index), sourceColumn);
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
    if (role == Qt::DisplayRole)
        return first_ + section == currentRow_ ? QStringLiteral("▶") : QString();
    if (role == Qt::AccessibleTextRole) return QString::number(first_ + section + 1);
    return {};
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

namespace {
// A table whose scroll bar spans the whole result while its model holds a window of it: the
// bar's value is the result row at the top, and the window follows it.
class WindowedTable final : public QTableView {
  public:
    WindowedTable(QWidget* parent, QueryTableModel* model) : QTableView(parent), model_(model) {
        model->setParent(this);
        setModel(model);
        connect(model, &QueryTableModel::windowMoved, this, [this] { selectCurrentRow(); });
    }

    // Scrolls the result row into view, moving the window to it; its index in the model.
    QModelIndex revealSourceRow(int row, int column = 0) {
        if (model_->windowed()) showTop(topShowing(row, EnsureVisible));
        return model_->indexOfSourceRow(row, column);
    }

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override {
        if (reselecting_) return;  // the rows on view stay where the user scrolled them
        if (!model_->windowed() || !index.isValid()) return QTableView::scrollTo(index, hint);
        const int row = model_->sourceRow(index);
        // The table scrolls to the column; the rows are counted here, in the whole result.
        {
            const QScopedValueRollback<bool> setting(settingBar_, true);
            QTableView::scrollTo(index, hint);
        }
        showTop(topShowing(row, hint));
    }

    // Selects the result's current row when the window holds it.
    void selectCurrentRow() {
        const QScopedValueRollback<bool> reselecting(reselecting_, true);
        const QModelIndex at = model_->indexOfSourceRow(model_->currentSourceRow());
        if (!at.isValid()) {
            selectionModel()->clear();
            return;
        }
        selectionModel()->setCurrentIndex(
            at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

  protected:
    void updateGeometries() override {
        {
            const QScopedValueRollback<bool> setting(settingBar_, true);
            QTableView::updateGeometries();
            if (model_->windowed())
                verticalScrollBar()->setRange(0, std::max(0, model_->sourceRows() - rowsInView()));
        }
        if (model_->windowed()) showTop(top_);
    }

    void scrollContentsBy(int dx, int dy) override {
        if (!model_->windowed()) {
            QTableView::scrollContentsBy(dx, dy);
            top_ = verticalScrollBar()->value();
            return;
        }
        if (dx) QTableView::scrollContentsBy(dx, 0);
        if (dy && !settingBar_) showTop(verticalScrollBar()->value());
    }

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        if (!model_->windowed()) return QTableView::moveCursor(action, modifiers);
        const int current = model_->currentSourceRow();
        const int row = current >= 0 ? current : top_;
        int target = row;
        switch (action) {
            case MoveUp:
                target = row - 1;
                break;
            case MoveDown:
                target = row + 1;
                break;
            case MovePageUp:
                target = row - rowsInView();
                break;
            case MovePageDown:
                target = row + rowsInView();
                break;
            case MoveHome:
            case MoveEnd:
                if (!(modifiers & Qt::ControlModifier))
                    return QTableView::moveCursor(action, modifiers);
                target = action == MoveHome ? 0 : model_->sourceRows() - 1;
                break;
            default:
                return QTableView::moveCursor(action, modifiers);
        }
        target = std::clamp(target, 0, model_->sourceRows() - 1);
        const QModelIndex at = currentIndex();
        return revealSourceRow(target, at.isValid() ? at.column() : 0);
    }

  private:
    int rowsInView() const { return std::max(1, verticalScrollBar()->pageStep()); }

    // The row at the top once the result row is shown as the hint asks.
    int topShowing(int row, ScrollHint hint) const {
        const int rows = rowsInView();
        int top = top_;
        switch (hint) {
            case PositionAtTop:
                top = row;
                break;
            case PositionAtBottom:
                top = row - rows + 1;
                break;
            case PositionAtCenter:
                top = row - rows / 2;
                break;
            default:
                if (row < top) top = row;
                if (row >= top + rows) top = row - rows + 1;
        }
        return top;
    }

    void showTop(int top) {
        top_ = std::clamp(top, 0, std::max(0, model_->sourceRows() - rowsInView()));
        model_->showRows(top_, rowsInView() + 1);
        {
            const QScopedValueRollback<bool> setting(settingBar_, true);
            verticalScrollBar()->setValue(top_);
        }
        verticalHeader()->setOffsetToSectionPosition(top_ - model_->firstRow());
        viewport()->update();
    }

    QueryTableModel* model_;
    int top_ = 0;               // the result row at the top
    bool settingBar_ = false;   // the bar is being set here: no scrolling follows from it
    bool reselecting_ = false;  // the current row is selected again after the window moved
};
}  // namespace

QTableView* makeGrid(QWidget* parent, const QString& name, const QRect& place, QueryResult& source,
                     std::vector<GridColumn> columns, GridInput input, bool centredTitles) {
    std::vector<int> widths;
    for (const GridColumn& c : columns) widths.push_back(c.width);
    auto* model = new QueryTableModel(source, std::move(columns), nullptr);
    auto* view = new WindowedTable(parent, model);  // owns the model
    view->setObjectName(name);
    view->setGeometry(place);
    view->setItemDelegate(new WholeTextDelegate(view));     // cells shrink to fit, never cut
    view->setHorizontalHeader(new WholeTitleHeader(view));  // and so do their titles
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

    auto follow = [view, model, &source] {
        const int row = source.currentRow();
        if (row < 0) {
            view->clearSelection();
            return;
        }
        const QModelIndex at = view->revealSourceRow(row);
        view->selectionModel()->setCurrentIndex(
            at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->scrollTo(at);
    };
    QObject::connect(&source, &QueryResult::reopened, view, follow);
    QObject::connect(&source, &QueryResult::currentRowChanged, view, follow);
    if (input != GridInput::None) {
        QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                         [&source, model](const QModelIndex& current) {
                             const int row = model->sourceRow(current);
                             if (current.isValid() && row != source.currentRow())
                                 source.moveTo(row);
                         });
    }
    follow();
    view->show();  // shown with its page, also when made after the page came on view
    return view;
}
