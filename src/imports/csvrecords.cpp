#include "imports/csvrecords.h"

#include "store/apperror.h"
#include "store/codepage.h"

namespace imports {

bool RecordSplitter::take(QChar c) {
    switch (state_) {
        case State::Quoted:
            if (c == u'"') {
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
    if (c == u'"' && state_ == State::FieldStart) {
        state_ = State::Quoted;
        return false;
    }
    field_ += c;
    state_ = State::Unquoted;
    return false;
}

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
    : name_(input.name), file_(input.open()), decoder_(decoderFor(encoding)), splitter_(separator) {
    if (file_->peek(3) == QByteArray("\xEF\xBB\xBF", 3)) file_->read(3);
}

CsvRecords::~CsvRecords() = default;

std::optional<QStringList> CsvRecords::next() {
    qsizetype length = 0;
    bool any = false;
    ++record_;
    for (;;) {
        if (at_ == pending_.size() && !fill()) break;
        const QChar c = pending_[at_++];
        const bool afterCr = afterCr_;
        afterCr_ = false;
        if (c == u'\n' && afterCr && !any) continue;  // the LF of a CR LF
        any = true;
        if (++length > kMaxRowChars)
            throw AppError(
                QStringLiteral("%1 行目が長すぎるため読めません (1 行 %2 文字まで)%3")
                    .arg(record_)
                    .arg(kMaxRowChars)
                    .arg(splitter_.insideQuotes()
                             ? QStringLiteral("。引用符 (\") が閉じられていない可能性があります")
                             : QString()));
        if (splitter_.take(c)) {
            afterCr_ = c == u'\r';
            return splitter_.finish();
        }
    }
    if (!any) return std::nullopt;
    if (splitter_.insideQuotes())
        throw AppError(
            QStringLiteral("%1 行目で始まる引用符 (\") がファイルの終わりまで閉じられていません")
                .arg(record_));
    return splitter_.finish();
}

bool CsvRecords::decodedCleanly() const { return !decoder_->hasError(); }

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
    for (const QChar c : line) splitter.take(c);
    return splitter.finish();
}

}  // namespace imports
