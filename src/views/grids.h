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
//
// The table holds a window of the result's rows, never more than kWindowRows: Qt keeps state for
// every row a model has, which for a long history would cost more than the rows shown. The
// grid moves the window along the result as the user scrolls; model row r is result row
// firstRow() + r.
class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int kWindowRows = 1024;
    QueryTableModel(QueryResult& source, std::vector<GridColumn> columns, QObject* parent);

    // The result's rows, of which the model holds a window.
    int sourceRows() const;
    bool windowed() const { return sourceRows() > kWindowRows; }
    int firstRow() const { return first_; }
    int currentSourceRow() const { return currentRow_; }
    int sourceRow(const QModelIndex& index) const;
    // Moves the window, if need be, so that it holds the result rows [row, row + count).
    void showRows(int row, int count = 1);
    // The model index of a result row; invalid when the window does not hold it.
    QModelIndex indexOfSourceRow(int row, int column = 0) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  signals:
    // The window moved: the same model rows now stand for other result rows.
    void windowMoved();

  private:
    void resolveColumns();
    int modelRow(int sourceRow) const { return sourceRow - first_; }

    QueryResult& source_;
    std::vector<GridColumn> columns_;
    std::vector<int> sourceColumns_;
    int currentRow_ = -1;
    int first_ = 0;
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
