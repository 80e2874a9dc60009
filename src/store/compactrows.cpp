/*
 * Keeps rows as two parallel arrays, one of kinds and one of 64-bit values, laid out row after
 * row, with texts and blobs in one shared byte block. Writing turns each QVariant into a cell and
 * appends its bytes to the end of the block; value() rebuilds the QVariant. Replacing or erasing a
 * row only uncounts its bytes, after which the block may be rebuilt. That decision rests on the
 * live count, which must equal the summed lengths of the text and blob cells.
 */
#include "store/compactrows.h"

#include <cstring>
#include <limits>

#include "core/apperror.h"

void CompactRows::clear() {
    // Swapping with an empty vector frees the memory, which the vector's own clear() would keep.
    std::vector<Kind>().swap(kinds_);
    std::vector<quint64>().swap(bits_);
    bytes_.clear();
    bytes_.squeeze();
    liveBytes_ = 0;
}

// Gives up spare capacity only; bytes left by replaced rows stay in the block until it is rebuilt.
void CompactRows::squeeze() {
    kinds_.shrink_to_fit();
    bits_.shrink_to_fit();
    bytes_.squeeze();
}

CompactRows::Cell CompactRows::cellOf(const QVariant& value) {
    Cell cell;
    if (value.isNull()) return cell;
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            cell.kind = Integer;
            cell.bits = static_cast<quint64>(value.toLongLong());
            return cell;
        case QMetaType::Double: {
            const double real = value.toDouble();
            cell.kind = Real;
            std::memcpy(&cell.bits, &real, sizeof real);
            return cell;
        }
        default:
            break;
    }
    // A text is kept as its UTF-16 units, so it comes back exactly as it was read.
    const bool blob = value.typeId() == QMetaType::QByteArray;
    // The array below only borrows this string's units, so the string must live until the append
    // has copied them.
    const QString text = blob ? QString() : value.toString();
    const QByteArray data =
        blob ? value.toByteArray()
             : QByteArray::fromRawData(reinterpret_cast<const char*>(text.utf16()),
                                       text.size() * static_cast<qsizetype>(sizeof(char16_t)));
    // Offset and length get 32 bits each, so the block, dead bytes included, may not pass
    // 4294967295 bytes.
    if (bytes_.size() + data.size() > std::numeric_limits<quint32>::max())
        throw AppError(QStringLiteral("結果が大きすぎて保持できません"));
    cell.kind = blob ? Blob : Text;
    // Offset in the high half, length in bytes in the low: "ab" added to a block of 10 bytes gives
    // offset 10, length 4.
    cell.bits = (static_cast<quint64>(bytes_.size()) << 32) | static_cast<quint32>(data.size());
    bytes_.append(data);
    liveBytes_ += data.size();
    return cell;
}

void CompactRows::writeRow(std::size_t first, const std::vector<QVariant>& row) {
    for (std::size_t c = 0; c < cellsPerRow(); ++c) {
        // A row shorter than the width is filled up with None; values beyond the width are
        // ignored.
        const Cell cell = c < row.size() ? cellOf(row[c]) : Cell{};
        kinds_[first + c] = cell.kind;
        bits_[first + c] = cell.bits;
    }
}

// Reads the lengths from the cells, so it must run before they are overwritten or erased.
void CompactRows::dropBytes(std::size_t first) {
    for (std::size_t c = first; c < first + cellsPerRow(); ++c)
        if (kinds_[c] == Text || kinds_[c] == Blob) liveBytes_ -= lengthOf(bits_[c]);
}

void CompactRows::append(const std::vector<QVariant>& row) {
    const std::size_t first = kinds_.size();
    kinds_.resize(first + cellsPerRow());
    bits_.resize(first + cellsPerRow());
    writeRow(first, row);
}

// Inserting at size() adds the row at the end. Later cells move but their bytes do not, so their
// offsets stay right.
void CompactRows::insert(int at, const std::vector<QVariant>& row) {
    const auto first = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(at) * cellsPerRow());
    kinds_.insert(kinds_.begin() + first, cellsPerRow(), None);
    bits_.insert(bits_.begin() + first, cellsPerRow(), 0);
    writeRow(static_cast<std::size_t>(first), row);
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
    const auto from = static_cast<std::ptrdiff_t>(first);
    const auto to = from + static_cast<std::ptrdiff_t>(cellsPerRow());
    kinds_.erase(kinds_.begin() + from, kinds_.begin() + to);
    bits_.erase(bits_.begin() + from, bits_.begin() + to);
    compactBytesIfWasteful();
}

// Texts replaced by re-read rows leave their bytes behind; past half the block they go.
void CompactRows::compactBytesIfWasteful() {
    // A block of 10000 bytes is rebuilt at 4999 live bytes but not at 5000; one under 4096 never
    // is.
    if (bytes_.size() < 4096 || liveBytes_ * 2 >= bytes_.size()) return;
    QByteArray kept;
    kept.reserve(liveBytes_);
    for (std::size_t c = 0; c < kinds_.size(); ++c) {
        if (kinds_[c] != Text && kinds_[c] != Blob) continue;
        const quint32 length = lengthOf(bits_[c]);
        const auto offset = static_cast<quint64>(kept.size());
        kept.append(bytes_.constData() + offsetOf(bits_[c]), length);
        bits_[c] = (offset << 32) | length;
    }
    bytes_ = std::move(kept);
}

QVariant CompactRows::value(int row, int column) const {
    if (row < 0 || row >= size() || column < 0 || column >= width_) return {};
    const std::size_t c =
        static_cast<std::size_t>(row) * cellsPerRow() + static_cast<std::size_t>(column);
    const quint64 bits = bits_[c];
    switch (kinds_[c]) {
        case Integer:
            return QVariant(static_cast<qlonglong>(bits));
        case Real: {
            double real = 0;
            std::memcpy(&real, &bits, sizeof real);
            return QVariant(real);
        }
        case Text: {
            QString text(static_cast<qsizetype>(lengthOf(bits) / sizeof(char16_t)),
                         Qt::Uninitialized);
            // Copied bytewise because a text may start at an odd offset, for instance after a blob
            // of 3 bytes.
            std::memcpy(text.data(), bytes_.constData() + offsetOf(bits), lengthOf(bits));
            return QVariant(text);
        }
        case Blob:
            return QVariant(QByteArray(bytes_.constData() + offsetOf(bits),
                                       static_cast<qsizetype>(lengthOf(bits))));
        case None:
            break;
    }
    return {};
}
