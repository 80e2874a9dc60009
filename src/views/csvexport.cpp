/*
 * Writes the walking history as a CSV file in code page 932, and judges which paths may take such
 * a file. exportWalkRecords runs the whole export: it opens the output, writes the header, formats
 * each row into a chunk that goes to the file in blocks, and commits last. The header and
 * RecordLineWriter share one Cp932Writer, so its count of replaced characters covers the whole
 * file. A failure on the way returns before the commit with its message in the outcome.
 * exportTargetProblem, fed with the list from programFiles, is not called by the export, so a
 * caller has to ask it first.
 */
#include "views/csvexport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/textforms.h"
#include "platform/codepage.h"
#include "platform/filepaths.h"
#include "platform/outputfile.h"
#include "store/backups.h"
#include "store/namedqueries.h"
#include "store/queryresult.h"
#include "store/recordstore.h"
#include "views/reportwindow.h"

namespace csv {

namespace {
std::unique_ptr<codepage::Cp932Encoder> makeEncoder() {
    return std::make_unique<codepage::Cp932Encoder>();
}
}  // namespace

Cp932Writer::Cp932Writer() : encoder_(makeEncoder()) {}
// Defined here, where Cp932Encoder is a complete type: the header just declares it, and unique_ptr
// cannot delete an incomplete type.
Cp932Writer::~Cp932Writer() = default;

namespace {
// Characters the JIS table and Windows' own table of code page 932 give different code points
// for: Windows writes these bytes for either, so the export does too.
constexpr std::pair<char16_t, char16_t> kWindowsSame[] = {
    {0x2212, 0xFF0D},  // − minus sign as the full-width hyphen-minus, 81 7C
    {0x2016, 0x2225},  // ‖ double vertical line as the parallel sign, 81 61
    {0x00AC, 0xFFE2},  // ¬ not sign, 81 CA
    {0x00A2, 0xFFE0},  // ¢ cent sign, 81 91
    {0x00A3, 0xFFE1},  // £ pound sign, 81 92
    {0x2014, 0x2015},  // — em dash as the horizontal bar, 81 5C
    {0x301C, 0xFF5E},  // 〜 wave dash as the full-width tilde, 81 60
};

// Swaps one UTF-16 unit for one, so the text keeps its length. No replacement is itself on the
// left of the table, so a character is changed at most once.
QString asWindowsWrites(QString text) {
    for (QChar& c : text)
        for (const auto& [jis, windows] : kWindowsSame)
            if (c.unicode() == jis) c = QChar(windows);
    return text;
}
}  // namespace

QByteArray Cp932Writer::encodeLine(const QString& text) { return encode(text) + "\r\n"; }

QByteArray Cp932Writer::encode(const QString& text) {
    // A lone surrogate would take its neighbour; JIS forms are written as Windows writes them.
    const QString line = asWindowsWrites(textforms::wellFormed(text));
    // The whole text is tried in one go first; the slow path below runs when that reports an
    // error.
    QByteArray bytes = encoder_->encode(line);
    if (encoder_->hasError()) {
        // Rare: some character has no code. Encode this text a character at a time; a single
        // character that comes out as the converter's substitute FC FC had none.
        bytes.clear();
        // A surrogate pair is encoded as one character: without a code it gives a single "?" and
        // counts once. The step at the end of the loop then skips its second half.
        for (qsizetype i = 0; i < line.size(); ++i) {
            const qsizetype length =
                line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()
                    ? 2
                    : 1;
            // A new encoder for each character, or the first failure would mark all the later ones
            // as having no code.
            const auto single = makeEncoder();
            QByteArray one = single->encode(QStringView(line).mid(i, length));
            if (single->hasError()) {
                one = QByteArrayLiteral("?");
                ++replaced_;
            }
            bytes += one;
            i += length - 1;
        }
        encoder_ = makeEncoder();  // its error flag stays set
    }
    return bytes;
}

QString fileErrorMessage(int systemError) {
    switch (systemError) {
        case ENOENT:
        case ENOTDIR:
            return QStringLiteral("ファイル名の指定が間違っています");  // the folder is missing
        case EMFILE:
        case ENFILE:
            return QStringLiteral("オープンしたファイルが多すぎます");
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return QStringLiteral("ファイルへのアクセスが拒否されました");
        case ENOSPC:
            return QStringLiteral("I/O エラー (112)");  // disk full, as Windows numbers it
        case EBUSY:
            return QStringLiteral("ファイルはほかのプログラムが使用中です");  // Windows' sharing
        case ENAMETOOLONG:
        case EINVAL:
            return QStringLiteral("I/O エラー (123)");  // invalid name
        default:
            // Shows the system's own number, unlike the two cases above, which give Windows'
            // numbers.
            return QStringLiteral("I/O エラー (%1)").arg(systemError);
    }
}

namespace {
bool sameFile(const QString& a, const QString& b) {
    // With an error code, `equivalent` returns false instead of throwing when a file is missing,
    // and the names below decide.
    std::error_code error;
    if (std::filesystem::equivalent(nativePath(a), nativePath(b), error))
        return true;  // hard links too
    // A file that does not exist yet is the same when, every link followed, its folder and
    // name are.
    const QFileInfo fa(canonicalFile(a));
    const QFileInfo fb(canonicalFile(b));
    // Names are compared without regard to case but folders exactly, so A.csv and a.csv in one
    // folder count as the same file.
    return fa.absolutePath() == fb.absolutePath() &&
           fa.fileName().compare(fb.fileName(), Qt::CaseInsensitive) == 0;
}

// True when the path lies in the folder or below it, each folder on the way compared with it as a
// file on the disk (device and inode), so another spelling, a link or a bind mount is caught.
bool liesIn(const QString& path, const QString& folder) {
    // Starts from the folder of the path, so the file need not exist: /a/b/c.csv tries /a/b, then
    // /a, then /.
    QString at = QFileInfo(QDir::cleanPath(QFileInfo(path).absoluteFilePath())).absolutePath();
    for (int depth = 0; depth < 256; ++depth) {
        std::error_code error;
        if (std::filesystem::equivalent(nativePath(at), nativePath(folder), error)) return true;
        const QString up = QFileInfo(at).absolutePath();
        // The root is its own parent, which ends the walk; the depth limit bounds it in any case.
        if (up == at) break;
        at = up;
    }
    return false;
}
}  // namespace

std::optional<QString> exportTargetProblem(const QString& path, const QStringList& programFiles) {
    for (const QString& own : programFiles) {
        // An entry counts as a folder if it is one on the disk now, and then covers everything
        // below it; other entries stand for a single file.
        if (QFileInfo(own).isDir()) {
            if (liesIn(path, own))
                return QStringLiteral(
                           "\"%1\" はこのプログラムが使っているファイルのフォルダー (%2) の中の"
                           "ため、出力先にできません。別の場所を指定してください")
                    .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(own));
            continue;
        }
        if (sameFile(path, own))
            return QStringLiteral(
                       "\"%1\" はこのプログラムが使っているファイルのため、出力先にできません。"
                       "別のファイル名を指定してください")
                .arg(QDir::toNativeSeparators(path));
    }
    // A path with nothing at it passes, and a folder is not refused here; something like a pipe or
    // a device is.
    const auto status = fileStatus(path);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
        !std::filesystem::is_directory(status))
        return QStringLiteral("\"%1\" は通常のファイルではないため、出力先にできません")
            .arg(QDir::toNativeSeparators(path));
    return std::nullopt;
}

namespace {
bool needsQuotes(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, pass as 32
        // or less, and put quotes around every Japanese field.
        const auto u = static_cast<unsigned char>(c);
        return u <= 32 || c == '"' || c == ',';
    });
}

void appendInteger(std::string& out, qint64 value) {
    // The longest qint64 takes 20 characters with its sign. to_chars adds no terminator, so the
    // length comes from its end pointer.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

// Decimal4's shortest form, written straight into the output.
void appendDecimal4(std::string& out, qint64 count) {
    // The count is in ten-thousandths: 123400 gives 12.34, 30000 gives 3 and -5000 gives -0.5. The
    // sign is written apart because the whole part of -5000 is 0 and would lose it.
    const bool negative = count < 0;
    // Negated in unsigned arithmetic, since the lowest qint64 has no positive counterpart and a
    // plain minus would overflow.
    const quint64 magnitude =
        negative ? ~static_cast<quint64>(count) + 1 : static_cast<quint64>(count);
    if (negative) out += '-';
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, magnitude / 10000).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
    quint64 fraction = magnitude % 10000;
    if (fraction == 0) return;
    char decimals[4];
    // Filled from the right so that leading zeros stay: a fraction of 12 becomes 0012.
    for (int i = 3; i >= 0; --i, fraction /= 10)
        decimals[i] = static_cast<char>('0' + fraction % 10);
    // Trailing zeros are dropped, 3400 leaving 34. The loop stops within the array because a
    // fraction of 0 has already returned.
    int length = 4;
    while (decimals[length - 1] == '0') --length;
    out += '.';
    out.append(decimals, static_cast<std::size_t>(length));
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The export's own formatting of each stored value, byte for byte the text forms of the grids.
class RecordLineWriter {
  public:
    explicit RecordLineWriter(Cp932Writer& encoder) : encoder_(encoder) {}

    // Adds one field without its comma. Null adds nothing, which leaves the field empty. The usual
    // pairs of type and kind are formatted straight into bytes, without building a QString for
    // numbers, dates or ASCII text.
    void append(std::string& out, FieldKind kind, const StoredValue& v) {
        using T = StoredValue::Type;
        if (v.type == T::Null) return;
        if (v.type == T::Integer && kind == FieldKind::Integer)
            return appendInteger(out, v.integer);
        if (v.type == T::Integer && kind == FieldKind::Decimal4)
            return appendDecimal4(out, v.integer);
        // appendDateTime copies by byte position and skips the encoder, so it needs at least ten
        // bytes, all ASCII.
        if (v.type == T::Text && kind == FieldKind::DateTime && v.text.size() >= 10 &&
            isAscii(v.text))
            return appendDateTime(out, v.text);
        if (v.type == T::Text && kind == FieldKind::Text) return appendText(out, v.text);
        // Anything unusual takes the grids' own conversion.
        QVariant stored;
        if (v.type == T::Integer) stored = QVariant(v.integer);
        if (v.type == T::Real) stored = QVariant(v.real);
        if (v.type == T::Text)
            stored =
                QVariant(QString::fromUtf8(v.text.data(), static_cast<qsizetype>(v.text.size())));
        const QByteArray text = textforms::textOf(kind, stored).toUtf8();
        appendText(out, std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    }

  private:
    // Turns "2024-03-05 07:08:09" into 2024/03/05 7:08:09, which appendField then quotes for its
    // blank. The result is at most 19 bytes, within the buffer.
    void appendDateTime(std::string& out, std::string_view iso) {
        char text[32];
        std::size_t length = 10;
        iso.copy(text, 10);
        text[4] = '/';
        text[7] = '/';
        // A time of midnight, or a text too short to hold a full time, leaves the date alone.
        if (iso.size() >= 19 && iso.substr(11, 8) != "00:00:00") {
            int hours = 0;
            // Both bytes must parse as the number, otherwise the hour is written as 0. Going
            // through a number also drops the leading zero.
            if (std::from_chars(iso.data() + 11, iso.data() + 13, hours).ptr != iso.data() + 13)
                hours = 0;
            text[length++] = ' ';
            length += static_cast<std::size_t>(std::to_chars(text + length, text + 16, hours).ptr -
                                               (text + length));
            iso.substr(13, 6).copy(text + length, 6);
            length += 6;
        }
        appendField(out, std::string_view(text, length));
    }

    void appendText(std::string& out, std::string_view utf8) {
        if (isAscii(utf8)) return appendField(out, utf8);
        // Short texts (the weekday) repeat on every row: each is encoded once, and found again
        // without building a key.
        const bool cached = utf8.size() <= 16;
        // The limit is in UTF-8 bytes: 16 hold five kana or kanji of three bytes each.
        if (cached) {
            for (const Encoded& known : cache_) {
                if (known.utf8 == utf8) {
                    out += known.field;
                    // A hit skips the encoder, so its replacements are added here; a text with one
                    // "?" on ten rows counts ten.
                    encoder_.countReplaced(known.replaced);
                    return;
                }
            }
        }
        // The encoder's count runs over the whole file; the difference from this value is what
        // this text alone added.
        const int before = encoder_.replacedCharacters();
        const QByteArray encoded =
            encoder_.encode(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
        std::string field;
        appendField(
            field, std::string_view(encoded.constData(), static_cast<std::size_t>(encoded.size())));
        out += field;
        // Once 64 texts are held, new ones are encoded each time they come, which keeps the search
        // through the cache short.
        if (cached && cache_.size() < 64)
            cache_.push_back(
                {std::string(utf8), std::move(field), encoder_.replacedCharacters() - before});
    }

    // `field` is the finished output, encoded and quoted, so a hit needs just an append.
    struct Encoded {
        std::string utf8;
        std::string field;
        int replaced;
    };
    // Held by reference: the encoder must outlive this writer.
    Cp932Writer& encoder_;
    std::vector<Encoded> cache_;
};
}  // namespace

void appendField(std::string& out, std::string_view bytes) {
    if (!needsQuotes(bytes)) {
        out += bytes;
        return;
    }
    out += '"';
    for (const char c : bytes) {
        // An inner quote gets a second one in front: a"b is written as "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::optional<QString> openOutput(OutputFile& file) {
    // The file gives 0 for success and otherwise the system's error number, so an empty result
    // here means it is open.
    if (const int why = file.open(); why != 0) return fileErrorMessage(why);
    return std::nullopt;
}

std::optional<QString> commitOutput(OutputFile& file) {
    if (const int why = file.commit(); why != 0) return fileErrorMessage(why);
    return std::nullopt;
}

ExportOutcome exportWalkRecords(RecordStore& store, const QString& path) {
    ExportOutcome outcome;
    OutputFile file(path);
    if (const auto failure = openOutput(file)) {
        outcome.error = *failure;
        return outcome;
    }
    Cp932Writer encoder;
    auto write = [&](std::string_view bytes) {
        // A short write counts as a failure too; when the file recorded no reason, EIO stands in
        // and is shown by its number.
        if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size())) {
            outcome.error = fileErrorMessage(file.writeFailure() != 0 ? file.writeFailure() : EIO);
            return false;
        }
        return true;
    };
    const QByteArray header = encoder.encodeLine(kHeader);
    if (!write(std::string_view(header.constData(), static_cast<std::size_t>(header.size()))))
        return outcome;
    const NamedQuery& history = queries::history();
    // Looked up once, in column order, so that each row's values are matched to their kinds by
    // position.
    std::vector<FieldKind> kinds;
    for (const ResultColumn& column : history.columns) kinds.push_back(column.kind);
    RecordLineWriter writer(encoder);
    std::string chunk;
    // Larger than the 64 KiB at which a chunk is written, so the row that crosses that mark
    // normally fits without a new allocation.
    chunk.reserve(80 * 1024);
    bool failed = false;
    store.database().forEachRow(history, [&](const StoredRow& row) {
        // The callback returns nothing that could end the pass, so rows after a failed write are
        // skipped. Otherwise later chunks would follow a gap in the file.
        if (failed) return;
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) chunk += ',';
            writer.append(chunk, c < kinds.size() ? kinds[c] : FieldKind::Text, row[c]);
        }
        chunk += "\r\n";
        if (chunk.size() >= 64 * 1024) {
            failed = !write(chunk);
            chunk.clear();
        }
    });
    // Writes the rows left since the last full chunk. `failed` is tested first, so nothing more is
    // written after an error and its message stays.
    if (failed || !write(chunk)) return outcome;
    store.history().last();
    // The last step that can fail; until it succeeds, `written` stays false.
    if (const auto failure = commitOutput(file)) {
        outcome.error = *failure;
        return outcome;
    }
    outcome.written = true;
    outcome.replacedCharacters = encoder.replacedCharacters();
    return outcome;
}

QStringList programFiles(const QString& databasePath, const QString& reportFolder) {
    QStringList files{databasePath, QCoreApplication::applicationFilePath(),
                      QDir(reportFolder).filePath(QString::fromLatin1(WalkReport::kFileName))};
    // Added to the full file name, so walk.db gives walk.db-journal. Companions not on the disk
    // yet are still caught, as sameFile then compares folder and name.
    for (const char* companion : {"-journal", "-wal", "-shm", ".lock", ".partial"})
        files << databasePath + QString::fromLatin1(companion);
    // A folder among files: exportTargetProblem refuses whatever lies below it, not just the
    // folder's own path.
    files << backups::folderOf(databasePath);
    return files;
}

}  // namespace csv
