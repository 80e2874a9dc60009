#pragma once

#include <QByteArray>
#include <QVariant>
#include <vector>

// Rows of stored values kept in little room: a number or the lack of one in a cell of its own,
// a text or blob as its bytes in one shared block. A grouped result of tens of thousands of rows
// kept as QVariants would cost several times its values.
class CompactRows {
  public:
    explicit CompactRows(int width = 0) : width_(width) {}

    int width() const { return width_; }
    int size() const { return static_cast<int>(kinds_.size() / cellsPerRow()); }
    bool empty() const { return kinds_.empty(); }
    // Gives back the room kept for rows to come.
    void squeeze();
    void clear();

    // A row holds width() values: numbers, texts, blobs or none.
    void append(const std::vector<QVariant>& row);
    void insert(int at, const std::vector<QVariant>& row);
    void replace(int at, const std::vector<QVariant>& row);
    void erase(int at);

    // The value as it was stored: a whole number as qlonglong, none as a null QVariant.
    QVariant value(int row, int column) const;
    // The room the texts and blobs take, those replaced or removed included.
    qsizetype bytesHeld() const { return bytes_.size(); }

  private:
    // A cell is its kind, kept apart, and eight bytes: the number, or where its bytes are.
    enum Kind : quint8 { None, Integer, Real, Text, Blob };
    struct Cell {
        Kind kind = None;
        quint64 bits = 0;
    };
    std::size_t cellsPerRow() const { return static_cast<std::size_t>(width_ > 0 ? width_ : 1); }
    Cell cellOf(const QVariant& value);
    void writeRow(std::size_t first, const std::vector<QVariant>& row);
    void dropBytes(std::size_t first);
    static quint32 offsetOf(quint64 bits) { return static_cast<quint32>(bits >> 32); }
    static quint32 lengthOf(quint64 bits) { return static_cast<quint32>(bits); }
    void compactBytesIfWasteful();

    int width_;
    std::vector<Kind> kinds_;
    std::vector<quint64> bits_;
    QByteArray bytes_;
    qsizetype liveBytes_ = 0;  // what the cells still point at; the rest was replaced
};
