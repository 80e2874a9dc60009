#include "store/compactrows.h"

#include <cstring>
#include <limits>

#include "store/apperror.h"

void CompactRows::clear() {
    cells_.clear();
    cells_.shrink_to_fit();
    bytes_.clear();
    bytes_.squeeze();
    liveBytes_ = 0;
}

CompactRows::Cell CompactRows::cellOf(const QVariant& value) {
    Cell cell;
    if (value.isNull()) return cell;
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            cell.kind = Cell::Integer;
            cell.integer = value.toLongLong();
            return cell;
        case QMetaType::Double:
            cell.kind = Cell::Real;
            cell.real = value.toDouble();
            return cell;
        default:
            break;
    }
    // A text is kept as its UTF-16 units, so it comes back exactly as it was read.
    const bool blob = value.typeId() == QMetaType::QByteArray;
    const QString text = blob ? QString() : value.toString();
    const QByteArray data =
        blob ? value.toByteArray()
             : QByteArray::fromRawData(reinterpret_cast<const char*>(text.utf16()),
                                       text.size() * static_cast<qsizetype>(sizeof(char16_t)));
    if (bytes_.size() + data.size() > std::numeric_limits<quint32>::max())
        throw AppError(QStringLiteral("結果が大きすぎて保持できません"));
    cell.kind = blob ? Cell::Blob : Cell::Text;
    cell.bytes.offset = static_cast<quint32>(bytes_.size());
    cell.bytes.length = static_cast<quint32>(data.size());
    bytes_.append(data);
    liveBytes_ += data.size();
    return cell;
}

void CompactRows::writeRow(std::size_t first, const std::vector<QVariant>& row) {
    for (std::size_t c = 0; c < cellsPerRow(); ++c)
        cells_[first + c] = c < row.size() ? cellOf(row[c]) : Cell{};
}

void CompactRows::dropBytes(std::size_t first) {
    for (std::size_t c = 0; c < cellsPerRow(); ++c) {
        const Cell& cell = cells_[first + c];
        if (cell.kind == Cell::Text || cell.kind == Cell::Blob) liveBytes_ -= cell.bytes.length;
    }
}

void CompactRows::append(const std::vector<QVariant>& row) {
    const std::size_t first = cells_.size();
    cells_.resize(first + cellsPerRow());
    writeRow(first, row);
}

void CompactRows::insert(int at, const std::vector<QVariant>& row) {
    const std::size_t first = static_cast<std::size_t>(at) * cellsPerRow();
    cells_.insert(cells_.begin() + static_cast<std::ptrdiff_t>(first), cellsPerRow(), Cell{});
    writeRow(first, row);
}

void CompactRows::replace(int at, const std::vector<QVariant>& row) {
    const std::size_t first = static_cast<std::size_t>(at) * cellsPerRow();
    dropBytes(first);
    writeRow(first, row);
    compactBytesIfWasteful();
}

void CompactRows::erase(int at) {
    const std::size_t first = static_cast<std::size_t>(at) * cellsPerRow();
    dropBytes(first);
    const auto from = cells_.begin() + static_cast<std::ptrdiff_t>(first);
    cells_.erase(from, from + static_cast<std::ptrdiff_t>(cellsPerRow()));
    compactBytesIfWasteful();
}

// Texts replaced by re-read rows leave their bytes behind; past half the block they go.
void CompactRows::compactBytesIfWasteful() {
    if (bytes_.size() < 4096 || liveBytes_ * 2 >= bytes_.size()) return;
    QByteArray kept;
    kept.reserve(liveBytes_);
    for (Cell& cell : cells_) {
        if (cell.kind != Cell::Text && cell.kind != Cell::Blob) continue;
        const auto offset = static_cast<quint32>(kept.size());
        kept.append(bytes_.constData() + cell.bytes.offset, cell.bytes.length);
        cell.bytes.offset = offset;
    }
    bytes_ = std::move(kept);
}

QVariant CompactRows::value(int row, int column) const {
    if (row < 0 || row >= size() || column < 0 || column >= width_) return {};
    const Cell& cell =
        cells_[static_cast<std::size_t>(row) * cellsPerRow() + static_cast<std::size_t>(column)];
    switch (cell.kind) {
        case Cell::Integer:
            return QVariant(static_cast<qlonglong>(cell.integer));
        case Cell::Real:
            return QVariant(cell.real);
        case Cell::Text: {
            QString text(static_cast<qsizetype>(cell.bytes.length / sizeof(char16_t)),
                         Qt::Uninitialized);
            std::memcpy(text.data(), bytes_.constData() + cell.bytes.offset, cell.bytes.length);
            return QVariant(text);
        }
        case Cell::Blob:
            return QVariant(QByteArray(bytes_.constData() + cell.bytes.offset,
                                       static_cast<qsizetype>(cell.bytes.length)));
        case Cell::None:
            break;
    }
    return {};
}
