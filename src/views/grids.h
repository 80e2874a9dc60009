#pragma once

#include <QAbstractTableModel>
#include <QRect>
#include <QString>
#include <vector>

class QTableView;
class QueryResult;

struct GridColumn {
    QString field;  // result column, found without regard to case
    QString title;
    int width;
    Qt::Alignment alignment = {};  // none: numbers right, texts and dates left
};

// A read-only table over a query result. Rows are fetched and turned into text only when the
// view paints them; the indicator column (the vertical header) marks the current row.
class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    QueryTableModel(QueryResult& source, std::vector<GridColumn> columns, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    void resolveColumns();

    QueryResult& source_;
    std::vector<GridColumn> columns_;
    std::vector<int> sourceColumns_;
    int currentRow_ = -1;
};

enum class GridInput {
    ResizeAndMove,  // column widths and places can be changed by dragging the titles
    Fixed,          // rows can be selected, columns stay as they are
    None,           // the program alone moves the highlight
};

// Builds a grid bound to its source; the highlight follows the source's current row, and a
// row the user selects becomes the current row.
QTableView* makeGrid(QWidget* parent, const QString& name, const QRect& place, QueryResult& source,
                     std::vector<GridColumn> columns, GridInput input, bool centredTitles = false);
