// JSON exports, recognised by what their records hold:
// - Garmin Connect's daily summaries (UDSFile_*.json): an array of days, each with calendarDate
//   ("2026-11-03", or an object with "date") and totalSteps; one record a day, local days.
// - Fitbit's steps (steps-*.json): an array of {"dateTime": "11/03/26 07:01:00", "value": "12"},
//   one a minute without an offset: summed per day. The times are UTC unless the user says
//   otherwise: an archive's monthly file of a Japanese account begins at 15:00:00, the
//   account's midnight in UTC, and ends before 15:00 a month later. Fitbit writes every measure a
//   minute in that shape (distance-*.json in centimetres, calories-*.json, very_active_minutes-
//   *.json, ...): only the file's name tells which, so only a steps-*.json is read as steps.
// - Fitbit's weight (weight-*.json): {"weight", "bmi", "fat", "date": "11/03/26", "time"}, the
//   weight in the account's unit, kg or lb, which the file does not name: the unit is the one
//   whose weight with the record's BMI makes a human height; a record where neither or both do
//   is skipped with its reason. Body fat in percent; the day's last reading by time.
#include <QJsonDocument>
#include <QJsonObject>
#include <QtMath>

#include "core/apperror.h"
#include "imports/cellvalues.h"
#include "imports/importsources.h"

namespace imports {

namespace {

QString kindOf(const QJsonValue& v) {
    if (v.isArray()) return QStringLiteral("配列");
    if (v.isObject()) {
        QStringList keys = v.toObject().keys();
        if (keys.size() > 5) keys = keys.mid(0, 5) << QStringLiteral("…");
        return QStringLiteral("オブジェクト (%1)").arg(keys.join(QStringLiteral(", ")));
    }
    return QStringLiteral("値");
}

// A whole number the JSON gives as a number or as a text of digits.
std::optional<qint64> wholeOf(const QJsonValue& v) {
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d < 0 || d > 9e15 || d != std::floor(d)) return std::nullopt;
        return static_cast<qint64>(d);
    }
    if (v.isString()) return readCellSteps(v.toString());
    return std::nullopt;
}

// A decimal the JSON gives as a number or a text, in unit.
std::optional<Decimal4> decimalOf(const QJsonValue& v, Quantity quantity, Unit unit) {
    if (v.isDouble())
        return readCellQuantity(QString::number(v.toDouble(), 'f', 6), quantity, false, unit);
    if (v.isString()) return readCellQuantity(v.toString(), quantity, false, unit);
    return std::nullopt;
}

// Fitbit's "11/03/26" and "07:01:00" (month/day/two-digit year).
std::optional<CellDay> fitbitMoment(const QString& date, const QString& time,
                                    WrittenZone zone = WrittenZone::Local) {
    const QDate day = QDate::fromString(date.trimmed(), QStringLiteral("MM/dd/yy")).addYears(100);
    const QTime at = time.isEmpty() ? QTime(0, 0)
                                    : QTime::fromString(time.trimmed(), QStringLiteral("HH:mm:ss"));
    return combinedDay(day, at, zone);
}

void bounded(const SourceRead& read, const QString& name) {
    if (read.days.size() > kMaxDays)
        throw AppError(QStringLiteral("%1 の日数が多すぎるため読めません (%2 日まで)")
                           .arg(name)
                           .arg(kMaxDays));
}

// One export's records, one at a time: each kind keeps only what it has made of them.
class RecordReader {
  public:
    virtual ~RecordReader() = default;
    virtual void add(const QJsonObject& record) = 0;
    SourceRead read;
};

class GarminDays : public RecordReader {
  public:
    explicit GarminDays(QString name) : name_(std::move(name)) {
        read.notes << QStringLiteral("形式: Garmin Connect の日ごとのまとめ (UDSFile)");
    }
    void add(const QJsonObject& o) override {
        ++read.rowsRead;
        QJsonValue date = o.value(u"calendarDate");
        if (date.isObject()) date = date.toObject().value(u"date");
        const auto when = readCellDay(date.toString());
        if (!when) {
            read.undatedRows.add(QStringLiteral("日付 %1 を読めません")
                                     .arg(quotedValue(date.toVariant().toString())));
            return;
        }
        SourceDay& d = read.days[when->day];
        const QJsonValue steps = o.value(u"totalSteps");
        if (steps.isNull() || steps.isUndefined()) return;
        if (const auto count = wholeOf(steps))
            d.steps = *count;
        else
            d.problem = QStringLiteral("歩数 %1 を読めません")
                            .arg(quotedValue(steps.toVariant().toString()));
        bounded(read, name_);
    }

  private:
    QString name_;
};

class FitbitSteps : public RecordReader {
  public:
    FitbitSteps(QString name, WrittenZone clock) : name_(std::move(name)), clock_(clock) {
        read.chosenClock = clock;
        read.notes << QStringLiteral(
                          "形式: Fitbit の歩数 (steps-*.json、時刻ごとの合計)。時刻は%1"
                          "として読みます")
                          .arg(clock == WrittenZone::Utc ? QStringLiteral(" UTC ")
                                                         : QStringLiteral("この PC の時刻"));
    }
    void add(const QJsonObject& o) override {
        ++read.rowsRead;
        const QString written = o.value(u"dateTime").toString();
        const auto when =
            fitbitMoment(written.section(u' ', 0, 0), written.section(u' ', 1), clock_);
        if (!when) {
            read.undatedRows.add(QStringLiteral("日時 %1 を読めません").arg(quotedValue(written)));
            return;
        }
        SourceDay& d = read.days[when->day];
        bounded(read, name_);
        const auto count = wholeOf(o.value(u"value"));
        if (!count) {
            d.problem = QStringLiteral("%1 の歩数 %2 を読めません")
                            .arg(quotedValue(written),
                                 quotedValue(o.value(u"value").toVariant().toString()));
            return;
        }
        if (d.steps.value_or(0) > kMaxStoredCount - *count) {
            d.problem = QStringLiteral("歩数の合計が大きすぎます");
            return;
        }
        d.steps = d.steps.value_or(0) + *count;
        d.origin = QStringLiteral("%1 行の合計").arg(++rows_[when->day]);
    }

  private:
    QString name_;
    WrittenZone clock_;
    std::map<QDate, qint64> rows_;
};

// A Fitbit file of {"dateTime", "value"} records: steps when its name says so, else refused with
// the measure its name gives.
std::unique_ptr<RecordReader> fitbitMeasure(const Input& input, WrittenZone clock) {
    const QString file = input.fileName.toLower();
    if (file.startsWith(u"steps-") && file.endsWith(u".json"))
        return std::make_unique<FitbitSteps>(input.name, clock);
    const QString measure = file.section(u'-', 0, 0);
    throw AppError(
        file.contains(u'-') && !measure.isEmpty()
            ? QStringLiteral("%1 は Fitbit の「%2」の記録で、歩数ではないため取り込みません。"
                             "歩数は steps-*.json のファイルです")
                  .arg(input.name, measure.left(40))
            : QStringLiteral("%1 は Fitbit 形式の記録ですが、何の値かはファイル名でしか分からず、"
                             "この名前からは分かりません。歩数は steps-*.json の名前のまま"
                             "取り込んでください")
                  .arg(input.name));
}

class FitbitWeights : public RecordReader {
  public:
    explicit FitbitWeights(QString name) : name_(std::move(name)) {
        read.notes << QStringLiteral(
            "形式: Fitbit の体重 (weight-*.json)。単位 (kg か lb) は BMI から決めます");
    }
    void add(const QJsonObject& o) override {
        ++read.rowsRead;
        const auto when = fitbitMoment(o.value(u"date").toString(), o.value(u"time").toString());
        if (!when) {
            read.undatedRows.add(QStringLiteral("日付 %1 を読めません")
                                     .arg(quotedValue(o.value(u"date").toString())));
            return;
        }
        const auto known = weighedAt_.find(when->day);
        if (known != weighedAt_.end() && when->at < known->second) return;  // an earlier reading
        weighedAt_[when->day] = when->at;
        SourceDay& d = read.days[when->day];
        bounded(read, name_);
        const double written = o.value(u"weight").toDouble(-1);
        const double bmi = o.value(u"bmi").toDouble(-1);
        // The height (m) the weight in kg and the BMI make; a grown person is 1.3–2.3 m tall.
        auto human = [&](double kg) {
            const double height = std::sqrt(kg / bmi);
            return bmi > 0 && height >= 1.3 && height <= 2.3;
        };
        const bool asKg = human(written), asLb = human(written * 0.45359237);
        if (written <= 0 || asKg == asLb) {
            d.problem = QStringLiteral("体重 %1 の単位 (kg か lb か) が BMI %2 から決められません")
                            .arg(written)
                            .arg(bmi);
            return;
        }
        d.weightKg = decimalOf(o.value(u"weight"), Quantity::Weight, asKg ? kKilograms : kPounds);
        if (o.contains(u"fat"))
            d.bodyFatPercent = decimalOf(o.value(u"fat"), Quantity::BodyFat, kPercent);
    }

  private:
    QString name_;
    std::map<QDate, QTime> weighedAt_;
};

// A JSON array read one element at a time, so that memory holds one record and what was made of
// the ones before, whatever the file's size. Throws AppError naming the record that cannot be
// read, or one longer than kMaxRecordBytes.
class JsonArrayStream {
  public:
    JsonArrayStream(QIODevice& device, QString name, const Progress& progress, qint64 total)
        : device_(device), name_(std::move(name)), progress_(progress), total_(total) {}

    // The top level's first bytes: '[' begins the array; anything else is returned for the
    // caller to describe (read to at most kMaxRecordBytes).
    std::optional<QByteArray> notAnArray() {
        skipSpace();
        if (peek() == '[') {
            ++at_;
            return std::nullopt;
        }
        QByteArray all = buffer_.mid(at_);
        while (all.size() <= kMaxRecordBytes && fill()) all += buffer_.mid(at_);
        return all;
    }
    // The next element, or nothing at the array's end.
    std::optional<QJsonObject> next() {
        skipSpace();
        if (ended_) return std::nullopt;
        if (peek() == ']') return end();
        if (count_ > 0) {
            if (peek() != ',') throw broken();
            ++at_;
            skipSpace();
        }
        QByteArray element;
        int depth = 0;
        bool inString = false, escaped = false;
        for (;;) {
            if (at_ >= buffer_.size() && !fill()) throw broken();
            const char c = buffer_[at_];
            if (depth == 0 && !inString && (c == ',' || c == ']')) break;
            ++at_;
            element += c;
            if (element.size() > kMaxRecordBytes)
                throw AppError(QStringLiteral("%1 の %2 番目の記録が長すぎるため読めません "
                                              "(%3 MB まで)")
                                   .arg(name_)
                                   .arg(count_ + 1)
                                   .arg(kMaxRecordBytes >> 20));
            if (inString) {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                --depth;
            }
        }
        ++count_;
        QJsonParseError error;
        const QJsonDocument record = QJsonDocument::fromJson(element, &error);
        if (record.isNull())
            throw AppError(QStringLiteral("%1 の %2 番目の記録を JSON として読めません (%3)")
                               .arg(name_)
                               .arg(count_)
                               .arg(error.errorString()));
        return record.object();
    }

  private:
    static constexpr qsizetype kMaxRecordBytes = 1 << 20;

    std::optional<QJsonObject> end() {
        ++at_;
        ended_ = true;
        skipSpace();
        if (at_ < buffer_.size() || fill()) throw broken();
        return std::nullopt;
    }
    AppError broken() const {
        return AppError(QStringLiteral("%1 を JSON として読めません (%2 番目の記録のあたりで"
                                       "形が崩れているか、途中で終わっています)")
                            .arg(name_)
                            .arg(count_ + 1));
    }
    char peek() {
        if (at_ >= buffer_.size() && !fill()) return '\0';
        return buffer_[at_];
    }
    void skipSpace() {
        for (;;) {
            if (at_ >= buffer_.size() && !fill()) return;
            const char c = buffer_[at_];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
            ++at_;
        }
    }
    // The next block in place of what was read; false at the end.
    bool fill() {
        buffer_ = device_.read(64 * 1024);
        at_ = 0;
        if (first_) {
            first_ = false;
            if (buffer_.startsWith("\xEF\xBB\xBF")) at_ = 3;
        }
        read_ += buffer_.size();
        if (progress_ && !progress_(std::min(read_, total_), total_)) throw Cancelled{};
        return at_ < buffer_.size();
    }

    QIODevice& device_;
    QString name_;
    const Progress& progress_;
    qint64 total_;
    QByteArray buffer_;
    qsizetype at_ = 0;
    qint64 read_ = 0;
    int count_ = 0;
    bool first_ = true;
    bool ended_ = false;
};
}  // namespace

SourceRead readJsonExport(const Input& input, const Progress& progress,
                          std::optional<WrittenZone> clock) {
    const std::unique_ptr<QIODevice> device = input.open();
    if (progress && !progress(0, 1)) throw Cancelled{};
    JsonArrayStream records(*device, input.name, progress, std::max<qint64>(1, device->size()));
    if (const auto top = records.notAnArray()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(*top, &error);
        if (document.isNull())
            throw AppError(QStringLiteral("%1 を JSON として読めません (%2 バイト目: %3)")
                               .arg(input.name)
                               .arg(error.offset)
                               .arg(error.errorString()));
        throw AppError(QStringLiteral("%1 は読める形式の JSON ではありません (最上位が%2)。%3")
                           .arg(input.name, kindOf(document.object()), knownFormats()));
    }
    const std::optional<QJsonObject> first = records.next();
    std::unique_ptr<RecordReader> reader;
    if (first && first->contains(u"calendarDate") && first->contains(u"totalSteps"))
        reader = std::make_unique<GarminDays>(input.name);
    else if (first && first->contains(u"dateTime") && first->contains(u"value"))
        reader = fitbitMeasure(input, clock.value_or(WrittenZone::Utc));
    else if (first && first->contains(u"logId") && first->contains(u"weight"))
        reader = std::make_unique<FitbitWeights>(input.name);
    else
        throw AppError(
            QStringLiteral("%1 は読める形式の JSON ではありません (最上位が配列%2)。%3")
                .arg(input.name,
                     first ? QStringLiteral("、その要素は%1").arg(kindOf(*first)) : QString(),
                     knownFormats()));
    reader->add(*first);
    while (const auto record = records.next()) reader->add(*record);
    requireWholeEnd(*device, input.name);
    if (progress) progress(1, 1);
    return std::move(reader->read);
}

}  // namespace imports
