// CSV files read into days: the program's own export and spreadsheets' files.
#include <QDateTime>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <memory>
#include <tuple>

#include "store/apperror.h"
#include "walk/importsources.h"

namespace imports {

namespace {
// One record split as it comes, a character at a time, so a row's fields are found in one pass
// whatever the row holds.
class RecordSplitter {
  public:
    // Takes one character; true when it ends the record (a line break outside quotes).
    bool take(QChar c) {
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
        if (c == u',') {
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
    bool insideQuotes() const { return state_ == State::Quoted; }
    // The record's fields; the splitter is then ready for the next record.
    QStringList finish() {
        endField();
        QStringList fields;
        fields.swap(fields_);
        return fields;
    }

  private:
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };
    void endField() {
        fields_ << field_;
        field_.clear();
        state_ = State::FieldStart;
    }
    QStringList fields_;
    QString field_;
    State state_ = State::FieldStart;
};

std::unique_ptr<QStringDecoder> decoderFor(Encoding encoding) {
    // Stateful: a character cut by the end of one block of the file goes on in the next.
    if (encoding == Encoding::Cp932) return std::make_unique<QStringDecoder>("windows-31j");
    return std::make_unique<QStringDecoder>(QStringConverter::Utf8);
}

// Streams a text file a record at a time through a decoder; a line break inside double quotes
// belongs to the field.
class CsvRecords {
  public:
    CsvRecords(const QString& path, Encoding encoding)
        : file_(path), decoder_(decoderFor(encoding)) {
        requireRegularFile(path);
        if (!file_.open(QIODevice::ReadOnly))
            throw AppError(
                QStringLiteral("\"%1\" を開けません (%2)").arg(path, file_.errorString()));
        if (file_.peek(3) == QByteArray("\xEF\xBB\xBF", 3)) file_.read(3);
    }
    // The next record's fields; nothing at the end of the file.
    std::optional<QStringList> next() {
        RecordSplitter& splitter = splitter_;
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
                        .arg(
                            splitter.insideQuotes()
                                ? QStringLiteral("。引用符 (\") が閉じられていない可能性があります")
                                : QString()));
            if (splitter.take(c)) {
                afterCr_ = c == u'\r';
                return splitter.finish();
            }
        }
        if (!any) return std::nullopt;
        if (splitter.insideQuotes())
            throw AppError(
                QStringLiteral(
                    "%1 行目で始まる引用符 (\") がファイルの終わりまで閉じられていません")
                    .arg(record_));
        return splitter.finish();
    }
    // The number of the record last returned, the header being 1.
    int record() const { return record_; }
    bool decodedCleanly() const { return !decoder_->hasError(); }
    qint64 position() const { return file_.pos(); }
    qint64 size() const { return file_.size(); }

  private:
    bool fill() {
        const QByteArray block = file_.read(64 * 1024);
        if (block.isEmpty()) {
            if (file_.error() != QFileDevice::NoError)
                throw AppError(QStringLiteral("\"%1\" を読めません (%2)")
                                   .arg(file_.fileName(), file_.errorString()));
            return false;
        }
        pending_ = decoder_->decode(block);
        at_ = 0;
        return true;
    }
    QFile file_;
    std::unique_ptr<QStringDecoder> decoder_;
    QString pending_;
    qsizetype at_ = 0;
    bool afterCr_ = false;
    int record_ = 0;
    RecordSplitter splitter_;
};

// A header name without its unit: "歩数(歩)" and "Weight (kg)" read as "歩数" and "weight".
QString bareName(const QString& name) {
    QString bare = name.trimmed().toLower();
    for (const QChar open : {QChar(u'('), QChar(u'（')}) {
        const qsizetype at = bare.indexOf(open);
        if (at > 0) bare = bare.left(at).trimmed();
    }
    return bare;
}

CsvColumns proposeColumns(const QStringList& header) {
    static const QStringList dates = {"日付", "歩行日", "date", "day"};
    static const QStringList steps = {"歩数", "steps", "step count", "stepcount"};
    static const QStringList weights = {"体重", "weight", "body weight", "weight(kg)"};
    static const QStringList fats = {"体脂肪率", "body fat", "body fat percentage", "fat"};
    CsvColumns c;
    for (int i = 0; i < header.size(); ++i) {
        const QString bare = bareName(header[i]);
        if (c.date < 0 && dates.contains(bare)) c.date = i;
        if (c.steps < 0 && steps.contains(bare)) c.steps = i;
        if (c.weight < 0 && weights.contains(bare)) c.weight = i;
        if (c.bodyFat < 0 && fats.contains(bare)) c.bodyFat = i;
        if (c.memo < 0 && bare == u"メモ") c.memo = i;
        if (c.registeredAt < 0 && bare == u"記録日時") c.registeredAt = i;
    }
    return c;
}

std::optional<QDate> readDate(const QString& text) {
    const QString t = text.trimmed().left(10).trimmed();
    for (const char* format : {"yyyy/MM/dd", "yyyy-MM-dd", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(format));
        if (d.isValid()) return d;
    }
    return std::nullopt;
}

QString dayText(const QDate& day) { return day.toString(QStringLiteral("yyyy/MM/dd")); }
}  // namespace

QStringList splitCsvLine(QStringView line) {
    RecordSplitter splitter;
    for (const QChar c : line) splitter.take(c);
    return splitter.finish();
}

CsvLayout inspectCsv(const QString& path, Encoding encoding) {
    requireRegularFile(path);
    if (encoding == Encoding::Auto) {
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly))
            throw AppError(
                QStringLiteral("\"%1\" を開けません (%2)").arg(path, probe.errorString()));
        const QByteArray start = probe.read(256 * 1024);
        if (start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF"))
            throw AppError(QStringLiteral("\"%1\" は UTF-16 で書かれているため読めません。"
                                          "UTF-8 か Shift_JIS (CP932) で保存し直してください")
                               .arg(path));
        QStringDecoder utf8(QStringConverter::Utf8);
        const QString decoded = utf8.decode(start);  // decoding happens on conversion
        encoding =
            start.startsWith("\xEF\xBB\xBF") || !utf8.hasError() ? Encoding::Utf8 : Encoding::Cp932;
    }
    CsvRecords records(path, encoding);
    const std::optional<QStringList> first = records.next();
    if (!first) throw AppError(QStringLiteral("\"%1\" は空です").arg(path));
    if (first->size() > kMaxColumns)
        throw AppError(QStringLiteral("\"%1\" の見出しの列が多すぎます (%2 列。%3 列まで)")
                           .arg(path)
                           .arg(first->size())
                           .arg(kMaxColumns));
    CsvLayout layout;
    layout.encoding = encoding;
    for (const QString& name : *first) layout.header << name.left(kMaxKeptText);
    layout.columns = proposeColumns(layout.header);
    layout.ownExport = layout.columns.registeredAt >= 0 && layout.columns.memo >= 0 &&
                       bareName(layout.header.value(0)) == u"挑戦回数";
    return layout;
}

SourceRead readCsv(const QString& path, const CsvLayout& layout, const Progress& progress) {
    const CsvColumns& c = layout.columns;
    if (c.date < 0) throw AppError(QStringLiteral("日付の列が指定されていません"));
    CsvRecords records(path, layout.encoding);
    records.next();  // the header
    SourceRead read;
    std::map<QDate, int> rowOfDay;
    while (const std::optional<QStringList> fields = records.next()) {
        const int row = records.record();
        if (progress && row % 4096 == 0 && !progress(records.position(), records.size()))
            throw Cancelled{};
        const QStringList& f = *fields;
        if (std::all_of(f.begin(), f.end(), [](const QString& v) { return v.trimmed().isEmpty(); }))
            continue;  // a blank row is no row
        ++read.rowsRead;
        const auto day = readDate(f.value(c.date));
        if (!day) {
            read.undatedRows.add(QStringLiteral("%1 行目: 日付 %2 を読めません")
                                     .arg(row)
                                     .arg(quotedValue(f.value(c.date))));
            continue;
        }
        if (const auto earlier = rowOfDay.find(*day); earlier != rowOfDay.end()) {
            read.replacedRows.add(
                QStringLiteral("%1 行目: %2 は %3 行目にもあるため、後の行を使います")
                    .arg(earlier->second)
                    .arg(dayText(*day))
                    .arg(row));
        } else if (rowOfDay.size() >= kMaxDays) {
            throw AppError(QStringLiteral("\"%1\" の日数が多すぎるため読めません (%2 日まで)")
                               .arg(path)
                               .arg(kMaxDays));
        }
        rowOfDay[*day] = row;
        SourceDay d;
        auto cell = [&](int column) { return column < 0 ? QString() : f.value(column).trimmed(); };
        if (const QString steps = cell(c.steps).remove(u','); !steps.isEmpty()) {
            const auto count = scaledCount(steps, 1, 0);
            if (count && *count >= 0 && *count % 10000 == 0)
                d.steps = *count / 10000;
            else
                d.problem = QStringLiteral("歩数 %1 を読めません").arg(quotedValue(steps));
        }
        for (auto [column, target, what] : {std::tuple{c.weight, &d.weightKg, "体重"},
                                            std::tuple{c.bodyFat, &d.bodyFatPercent, "体脂肪率"}}) {
            const QString text = cell(column);
            if (text.isEmpty()) continue;
            const auto count = scaledCount(text, 1, 0);
            if (count && *count >= 0)
                *target = Decimal4::fromCount(*count);
            else
                d.problem = QStringLiteral("%1 %2 を読めません")
                                .arg(QString::fromUtf8(what), quotedValue(text));
        }
        if (layout.ownExport) {
            d.memo = f.value(c.memo);
            const QString at = cell(c.registeredAt);
            for (const char* format : {"yyyy/MM/dd H:mm:ss", "yyyy/MM/dd"}) {
                const QDateTime when = QDateTime::fromString(at, QString::fromLatin1(format));
                if (when.isValid()) d.registeredAt = when;
            }
        }
        read.days[*day] = d;
    }
    if (!records.decodedCleanly())
        read.notes << QStringLiteral(
            "文字コードに合わない文字がありました。文字コードの指定を確かめてください");
    return read;
}

}  // namespace imports
