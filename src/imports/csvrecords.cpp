/*
 * Reads a CSV input block by block, decodes it and hands out one record at a time. nextViews looks
 * for the record's end and separators directly in the decoded text and returns views into it; a
 * record with a quote goes through the RecordSplitter state machine instead. The views last only
 * until the next call, which may replace the text behind them, so next copies them for callers
 * that keep the fields. pending_ and at_ hold the decoded text and the position in it, and both
 * paths advance them.
 */
#include "imports/csvrecords.h"

#include <utility>

#include "platform/codepage.h"

namespace imports {

// Returns true at a line break outside quotes, which is not stored; the caller then collects the
// record with finish(). CR and LF each end a record, so skipping the LF of a pair is the caller's
// job.
bool RecordSplitter::take(QChar c) {
    switch (state_) {
        case State::Quoted:
            if (c == u'"') {
                // Whether this quote closes the field or is the first of a doubled pair shows only
                // in the next character.
                state_ = State::QuoteInQuoted;
            } else {
                // A spreadsheet's CR LF inside a field reads as the LF the export writes.
                if (c == u'\n' && field_.endsWith(u'\r')) field_.chop(1);
                field_ += c;
            }
            return false;
        case State::QuoteInQuoted:
            if (c == u'"') {  // "" inside quotes is one quote
                field_ += c;
                state_ = State::Quoted;
                return false;
            }
            // The quote did close the field. The character is then handled as unquoted text, so
            // "a"b reads as ab.
            state_ = State::Unquoted;
            break;
        case State::FieldStart:
        case State::Unquoted:
            break;
    }
    if (c == separator_) {
        endField();
        return false;
    }
    if (c == u'\n' || c == u'\r') return true;
    // A quote opens a quoted field only as its first character; later, as in 5", it is kept as
    // text.
    if (c == u'"' && state_ == State::FieldStart) {
        state_ = State::Quoted;
        return false;
    }
    field_ += c;
    state_ = State::Unquoted;
    return false;
}

// The last field has no separator after it and is ended here, so an empty line gives one empty
// field. The splitter is left ready for the next record.
QStringList RecordSplitter::finish() {
    endField();
    QStringList fields;
    fields.swap(fields_);
    return fields;
}

void RecordSplitter::endField() {
    fields_ << field_;
    field_.clear();
    state_ = State::FieldStart;
}

namespace {
std::unique_ptr<codepage::Decoder> decoderFor(Encoding encoding) {
    // Stateful: a character cut by the end of one block of the file goes on in the next.
    return std::make_unique<codepage::Decoder>(encoding == Encoding::Cp932 ? codepage::Code::Cp932
                                                                           : codepage::Code::Utf8);
}
}  // namespace

CsvRecords::CsvRecords(const Input& input, Encoding encoding, QChar separator)
    : name_(input.name),
      file_(input.open()),
      decoder_(decoderFor(encoding)),
      splitter_(separator),
      separator_(separator) {
    // The byte order mark is taken off before decoding, or it would become part of the first
    // header name.
    if (file_->peek(3) == QByteArray("\xEF\xBB\xBF", 3)) file_->read(3);
}

CsvRecords::~CsvRecords() = default;

AppError CsvRecords::tooLong() const {
    return AppError(
        QStringLiteral("%1 行目が長すぎるため読めません (1 行 %2 文字まで)%3")
            .arg(record_)
            .arg(kMaxRowChars)
            .arg(splitter_.insideQuotes()
                     ? QStringLiteral("。引用符 (\") が閉じられていない可能性があります")
                     : QString()));
}

std::optional<QStringList> CsvRecords::next() {
    const std::vector<QStringView>* fields = nextViews();
    if (!fields) return std::nullopt;
    QStringList copies;
    copies.reserve(static_cast<qsizetype>(fields->size()));
    for (const QStringView field : *fields) copies << field.toString();
    return copies;
}

const std::vector<QStringView>* CsvRecords::nextViews() {
    // Counted before reading, so error messages name the record being read, starting at 1.
    ++record_;
    if (at_ == pending_.size() && !fill()) return nullptr;
    // The flag is cleared whatever follows, so a lone CR also ends a record. It outlives the
    // block, which covers a CR and LF split between two blocks.
    if (std::exchange(afterCr_, false) && pending_[at_] == u'\n') {  // the LF of a CR LF
        ++at_;
        if (at_ == pending_.size() && !fill()) return nullptr;
    }
    // The record's end and its separators, read on across blocks; a quote sends the record to
    // the splitter. The separators stand counted from the record's start, which a block read on
    // moves to the front.
    cuts_.clear();
    const char16_t separator = separator_.unicode();
    qsizetype end = at_;
    for (;;) {
        const QChar* chars = pending_.constData();
        const qsizetype size = pending_.size();
        while (end < size) {
            const char16_t c = chars[end].unicode();
            if (c == separator)
                cuts_.push_back(end - at_);
            else if (c == u'\n' || c == u'\r' || c == u'"')
                break;
            ++end;
        }
        // Checked after each block, so a file without line breaks is not gathered whole in memory.
        if (end - at_ > kMaxRowChars) throw tooLong();
        if (end < size) break;
        // fillKeeping moves the record's start to 0, so the old start is taken off end: 140 with a
        // start at 100 becomes 40.
        const qsizetype kept = at_;
        // At the end of the file the buffer is unchanged, and what is left is a last record
        // without a line break.
        if (!fillKeeping()) break;
        end -= kept;
    }
    // The line break counts as one of the record's characters, as it does for the splitter.
    if (end < pending_.size() && pending_[end] != u'"' && end - at_ >= kMaxRowChars)
        throw tooLong();
    views_.clear();
    if (end < pending_.size() && pending_[end] == u'"') {
        // Reads the record again from its start, not from the quote, and ignores the cuts found so
        // far. The member keeps the strings alive behind the returned views.
        quoted_ = quotedRecord();
        for (const QString& field : quoted_) views_.emplace_back(field);
        return &views_;
    }
    const QStringView record = QStringView(pending_).sliced(at_, end - at_);
    qsizetype from = 0;
    for (const qsizetype cut : cuts_) {
        views_.push_back(record.sliced(from, cut - from));
        // Steps over the separator: "a,b" has its cut at 1, giving 0 to 1 and then the rest from
        // 2.
        from = cut + 1;
    }
    views_.push_back(record.sliced(from));
    if (end < pending_.size()) {
        afterCr_ = pending_[end] == u'\r';
        ++end;
    }
    at_ = end;
    return &views_;
}

QStringList CsvRecords::quotedRecord() {
    qsizetype length = 0;
    for (;;) {
        // The unread rest need not be kept as in fillKeeping, since the splitter has already
        // copied the characters it took.
        if (at_ == pending_.size() && !fill()) break;
        const QChar c = pending_[at_++];
        if (++length > kMaxRowChars) throw tooLong();
        if (splitter_.take(c)) {
            afterCr_ = c == u'\r';
            return splitter_.finish();
        }
    }
    if (splitter_.insideQuotes())
        throw AppError(
            QStringLiteral("%1 行目で始まる引用符 (\") がファイルの終わりまで閉じられていません")
                .arg(record_));
    return splitter_.finish();
}

bool CsvRecords::decodedCleanly() const { return !decoder_->hasError(); }

bool CsvRecords::fillKeeping() {
    // Copied first, because fill() replaces pending_ and sets at_ to 0.
    const QString kept = pending_.mid(at_);
    if (!fill()) return false;
    pending_.prepend(kept);
    return true;
}

bool CsvRecords::fill() {
    QByteArray block(64 * 1024, Qt::Uninitialized);
    const qint64 n = file_->read(block.data(), block.size());
    if (n < 0)
        throw AppError(QStringLiteral("%1 を読めません (%2)").arg(name_, file_->errorString()));
    if (n == 0) {
        requireWholeEnd(*file_, name_);
        return false;
    }
    block.truncate(n);
    pending_ = decoder_->decode(block);
    at_ = 0;
    return true;
}

QStringList splitCsvLine(QStringView line, QChar separator) {
    RecordSplitter splitter(separator);
    // The result of take() is ignored: a line break outside quotes is dropped, and an unclosed
    // quote simply ends with the line.
    for (const QChar c : line) splitter.take(c);
    return splitter.finish();
}

}  // namespace imports
