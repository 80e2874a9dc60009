#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <unordered_map>
#include <vector>

#include "store/compactrows.h"
#include "store/database.h"

// The open result of a named query, with a current row. Rows are fetched from the database a
// page at a time, only when someone asks for them, and are turned into text only on request,
// so a view shows a screenful of a large result without reading the rest.
class QueryResult : public QObject {
    Q_OBJECT
  public:
    QueryResult(Database& db, const NamedQuery& query, QObject* parent = nullptr);

    const NamedQuery& query() const { return query_; }

    // Close, set the parameters, run; the current row becomes the first row.
    void open(const Params& params = {});
    // Forgets the rows and the columns (the file may be replaced before the next open).
    void close();
    bool isOpen() const { return open_; }

    // A view that shows this result tells whether it is on view now. A result whose views are
    // all hidden need not be re-opened until one of them is shown.
    void addViewer(std::function<bool()> isOnView);
    // True when no view is registered, or one of them is on view.
    bool onView() const;
    // Keeps what open() would take and re-opens only in reopenIfStale(); the result shows its
    // earlier rows meanwhile. thenLast: the current row becomes the last row after the re-open.
    void markStale(const Params& params = {}, bool thenLast = false);
    // For a grouped result (its query has a groupText): the groups of these keys changed. The
    // re-open then reads only those groups, unless the result must be read whole anyway (never
    // opened, already stale, or many groups).
    void markGroupsChanged(const std::vector<QVariant>& keys, bool thenLast = false);
    bool isStale() const { return stale_ || !changedGroups_.empty(); }
    void reopenIfStale();

    int rowCount() const { return rowCount_; }
    int columnCount() const { return static_cast<int>(columnNames_.size()); }
    // Trimmed, as SQLite reports it; " avg(bmi)" reads as "avg(bmi)".
    const QString& columnName(int column) const { return columnNames_[column]; }
    // Case-insensitive; -1 when the result has no such column.
    int columnIndex(const QString& name) const;
    FieldKind columnKind(int column) const { return columnKinds_[column]; }

    QVariant value(int row, int column) const;
    QString text(int row, int column) const;
    // Text of a column by name; throws AppError when the result has no such column.
    QString text(int row, const QString& columnName) const;

    // Hands the values of these columns of every row to visit, in order: a whole result from
    // what it holds, a paged one through its statement run once more, read forward and kept
    // nowhere (a chart of every row costs its own values, not the rows').
    void eachRow(const std::vector<int>& columns,
                 const std::function<void(const std::vector<QVariant>&)>& visit) const;

    // Current row: -1 when the result is empty or closed.
    int currentRow() const { return current_; }
    QString currentText(const QString& columnName) const;
    void first();
    void next();  // stays on the last row
    void last();
    void moveTo(int row);  // clamped to the rows
    bool isLast() const { return current_ >= rowCount_ - 1; }

  signals:
    // After open(); the current row is then the first row. Not followed by currentRowChanged.
    void reopened();
    void currentRowChanged(int row);

  private:
    using Row = std::vector<QVariant>;
    const Row& pagedRow(int index) const;
    void fetchPage(int page) const;
    // Reads the rows of the statement from page `from` on, keeping page `wanted`'s rows and the
    // keys of every whole page's last row.
    void readPages(const QString& text, const Params& params, int from, int wanted) const;
    Row rowOf(QSqlQuery& q) const;
    // Keeps the order keys of a page's last row, unless one has no value (it compares with none).
    void rememberLastKeys(int page, const std::function<QVariant(int)>& valueAt) const;
    void setCurrent(int row);
    bool paged() const { return !query_.pages.first.isEmpty(); }
    void rereadGroups();
    void clearRows();

    Database& db_;
    const NamedQuery& query_;
    std::vector<std::function<bool()>> viewers_;
    bool stale_ = false;
    bool staleThenLast_ = false;
    Params staleParams_;
    std::vector<QVariant> changedGroups_;
    Params params_;
    bool open_ = false;
    int rowCount_ = 0;
    int current_ = -1;
    std::vector<QString> columnNames_;
    std::vector<FieldKind> columnKinds_;
    int rowWidth_ = 0;             // the columns read: a paged result's keys follow the shown
    std::vector<int> keyColumns_;  // where a paged result's order keys stand in a row
    mutable std::unordered_map<int, Row> lastKeys_;  // each page read: its last row's keys
    mutable std::unordered_map<int, std::vector<Row>> pages_;  // a paged result's pages read
    CompactRows whole_;                                        // a result read whole
};
