#include "walk/importsources.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <memory>
#include <tuple>
#include <vector>

#include "store/apperror.h"
#include "store/decimal4.h"

namespace imports {

std::optional<qint64> scaledCount(const QString& text, qint64 factor, int factorScale) {
    // Exact on the decimal digits themselves, so no input rounds twice.
    const QString t = text.trimmed();
    qsizetype i = 0;
    const bool negative = t.startsWith(u'-');
    if (negative || t.startsWith(u'+')) ++i;
    std::vector<int> digits;  // most significant first
    int decimals = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.' && !point) {
            point = true;
        } else if (c >= u'0' && c <= u'9') {
            digits.push_back(c.unicode() - u'0');
            if (point) ++decimals;
        } else {
            return std::nullopt;
        }
    }
    if (digits.empty() || digits.size() > 40) return std::nullopt;
    // digits × factor, schoolbook.
    std::vector<int> product(digits.size() + 20, 0);
    qint64 carry = 0;
    for (std::size_t k = 0; k < product.size(); ++k) {
        const qint64 d = k < digits.size() ? digits[digits.size() - 1 - k] : 0;
        const qint64 v = d * factor + carry;
        product[product.size() - 1 - k] = static_cast<int>(v % 10);
        carry = v / 10;
    }
    // The value is product / 10^(decimals + factorScale); ten-thousandths drop the last digits.
    int drop = decimals + factorScale - 4;
    while (drop < 0) {
        product.push_back(0);
        ++drop;
    }
    const std::size_t keep = product.size() - static_cast<std::size_t>(drop);
    qint64 count = 0;
    for (std::size_t k = 0; k < keep; ++k) {
        if (count > (kMaxStoredCount - product[k]) / 10) return std::nullopt;
        count = count * 10 + product[k];
    }
    if (drop > 0) {
        const int first = product[keep];
        bool rest = false;
        for (std::size_t k = keep + 1; k < product.size(); ++k) rest = rest || product[k] != 0;
        if (first > 5 || (first == 5 && (rest || count % 2 != 0))) ++count;
    }
    if (count > kMaxStoredCount) return std::nullopt;
    return negative ? -count : count;
}

namespace {
const QString kSteps = QStringLiteral("HKQuantityTypeIdentifierStepCount");
const QString kBodyMass = QStringLiteral("HKQuantityTypeIdentifierBodyMass");
const QString kBodyFat = QStringLiteral("HKQuantityTypeIdentifierBodyFatPercentage");

// "2024-05-01 23:58:00 +0900": the day as written, in the record's own offset. Read by hand:
// a million records make QDateTime's general parser the reading's largest cost.
std::optional<QDate> writtenDay(QStringView text) {
    if (text.size() < 19 || text[4] != u'-' || text[7] != u'-') return std::nullopt;
    bool y = false, m = false, d = false;
    const QDate day(text.left(4).toInt(&y), text.mid(5, 2).toInt(&m), text.mid(8, 2).toInt(&d));
    return y && m && d && day.isValid() ? std::optional(day) : std::nullopt;
}

struct LastValue {
    QString at;  // "HH:mm:ss" as written: within a day, later sorts later
    std::optional<qint64> count;
    QString problem;
};

// What the records of one export add up to, day by day.
class HealthDays {
  public:
    void add(const QXmlStreamAttributes& a) {
        const QStringView type = a.value(QLatin1String("type"));
        const bool steps = type == kSteps, mass = type == kBodyMass, fat = type == kBodyFat;
        if (!steps && !mass && !fat) return;
        const QStringView start = a.value(QLatin1String("startDate"));
        const auto written = writtenDay(start);
        if (!written) return;
        const QDate day = *written;
        const QStringView text = a.value(QLatin1String("value"));
        if (steps) {
            bool whole = false;
            const qint64 count = text.toLongLong(&whole);
            if (!whole || count < 0)
                problems_[day] = QStringLiteral("歩数 \"%1\" を読めません").arg(text);
            else
                steps_[day][a.value(QLatin1String("sourceName")).toString()] += count;
            return;
        }
        const QString value = text.toString();
        LastValue next{start.mid(11, 8).toString(), std::nullopt, {}};
        if (mass) {
            const QStringView unit = a.value(QLatin1String("unit"));
            if (unit == u"kg")
                next.count = scaledCount(value, 1, 0);
            else if (unit == u"lb")
                next.count = scaledCount(value, 45359237, 8);  // 1 lb = 0.45359237 kg exactly
            if (!next.count)
                next.problem = QStringLiteral("体重 \"%1 %2\" を読めません").arg(value, unit);
        } else {
            next.count = scaledCount(value, 100, 0);  // a fraction: 0.215 is 21.5 %
            if (!next.count)
                next.problem = QStringLiteral("体脂肪率 \"%1\" を読めません").arg(value);
        }
        LastValue& kept = (mass ? weights_ : fats_)[day];
        if (kept.at.isEmpty() || next.at >= kept.at) kept = next;  // the day's last value
    }

    SourceRead result() const {
        SourceRead read;
        for (const auto& [day, bySource] : steps_) {
            auto best = bySource.begin();
            for (auto it = bySource.begin(); it != bySource.end(); ++it)
                if (it->second > best->second) best = it;
            read.days[day].steps = best->second;
            if (bySource.size() > 1) {
                QStringList sources;
                for (const auto& [name, total] : bySource)
                    sources << QStringLiteral("%1 %2 歩").arg(name).arg(total);
                read.notes << QStringLiteral(
                                  "%1: 複数の記録元 (%2) のうち、最も多い %3 の歩数を"
                                  "使います (足し合わせると同じ歩行を二重に数えるため)")
                                  .arg(day.toString(QStringLiteral("yyyy/MM/dd")),
                                       sources.join(QStringLiteral("、")), best->first);
            }
        }
        for (const auto& [day, last] : weights_) {
            if (last.count)
                read.days[day].weightKg = Decimal4::fromCount(*last.count);
            else
                read.days[day].problem = last.problem;
        }
        for (const auto& [day, last] : fats_) {
            if (last.count)
                read.days[day].bodyFatPercent = Decimal4::fromCount(*last.count);
            else
                read.days[day].problem = last.problem;
        }
        for (const auto& [day, problem] : problems_) read.days[day].problem = problem;
        return read;
    }

  private:
    std::map<QDate, std::map<QString, qint64>> steps_;
    std::map<QDate, LastValue> weights_;
    std::map<QDate, LastValue> fats_;
    std::map<QDate, QString> problems_;
};

SourceRead readHealthXml(QIODevice& device, qint64 total, const Progress& progress) {
    QXmlStreamReader xml(&device);
    HealthDays days;
    bool isHealthData = false;
    int sinceReport = 0;
    if (progress && !progress(0, total)) throw Cancelled{};
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"HealthData") isHealthData = true;
        if (xml.name() == u"Record") days.add(xml.attributes());
        if (progress && ++sinceReport == 4096) {
            sinceReport = 0;
            if (!progress(device.pos(), total)) throw Cancelled{};
        }
    }
    if (xml.hasError() || !isHealthData)
        throw AppError(QStringLiteral("ヘルスケアの書き出し (export.xml) として読めません: %1")
                           .arg(xml.hasError() ? xml.errorString()
                                               : QStringLiteral("HealthData がありません")));
    if (progress) progress(total, total);
    return days.result();
}
}  // namespace

SourceRead readAppleHealth(const QString& path, const Progress& progress) {
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("\"%1\" を開けません (%2)").arg(path, probe.errorString()));
    const bool zipped = probe.peek(4) == QByteArray("PK\x03\x04", 4);
    if (!zipped) return readHealthXml(probe, probe.size(), progress);
    probe.close();

    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        throw AppError(QStringLiteral("\"%1\" を zip として開けません").arg(path));
    // The phone writes apple_health_export/export.xml beside export_cda.xml and other files.
    QString entry;
    for (const QString& name : zip.getFileNameList())
        if (name == u"export.xml" || name.endsWith(u"/export.xml")) entry = name;
    if (entry.isEmpty() || !zip.setCurrentFile(entry))
        throw AppError(QStringLiteral("\"%1\" に export.xml がありません").arg(path));
    QuaZipFileInfo64 info;
    zip.getCurrentFileInfo(&info);
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("\"%1\" の %2 を読めません").arg(path, entry));
    return readHealthXml(file, static_cast<qint64>(info.uncompressedSize), progress);
}

}  // namespace imports

namespace imports {

QStringList splitCsvLine(QStringView line) {
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

namespace {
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

std::unique_ptr<QStringDecoder> decoderFor(Encoding encoding) {
    if (encoding == Encoding::Cp932) return std::make_unique<QStringDecoder>("windows-31j");
    return std::make_unique<QStringDecoder>(QStringConverter::Utf8,
                                            QStringConverter::Flag::Stateless);
}

std::optional<QDate> readDate(const QString& text) {
    const QString t = text.trimmed().left(10).trimmed();
    for (const char* format : {"yyyy/MM/dd", "yyyy-MM-dd", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(format));
        if (d.isValid()) return d;
    }
    return std::nullopt;
}

// Streams a text file a line at a time through a decoder; a line break inside double quotes
// belongs to the field.
class CsvLines {
  public:
    CsvLines(const QString& path, Encoding encoding) : file_(path), decoder_(decoderFor(encoding)) {
        if (!file_.open(QIODevice::ReadOnly))
            throw AppError(
                QStringLiteral("\"%1\" を開けません (%2)").arg(path, file_.errorString()));
        if (file_.peek(3) == QByteArray("\xEF\xBB\xBF", 3)) file_.read(3);
    }
    std::optional<QString> next() {
        QString line;
        for (;;) {
            qsizetype end = pending_.indexOf(u'\n');
            while (end < 0 && !file_.atEnd()) {
                pending_ += decoder_->decode(file_.read(64 * 1024));
                end = pending_.indexOf(u'\n');
            }
            if (end < 0 && pending_.isEmpty())
                return line.isEmpty() ? std::nullopt : std::optional(line);
            const QString piece = end < 0 ? pending_ : pending_.left(end);
            pending_ = end < 0 ? QString() : pending_.mid(end + 1);
            line += piece.endsWith(u'\r') ? piece.chopped(1) : piece;
            if (line.count(u'"') % 2 == 0) return line;
            line += u'\n';
        }
    }
    bool decodedCleanly() const { return !decoder_->hasError(); }
    qint64 position() const { return file_.pos(); }
    qint64 size() const { return file_.size(); }

  private:
    QFile file_;
    std::unique_ptr<QStringDecoder> decoder_;
    QString pending_;
};
}  // namespace

CsvLayout inspectCsv(const QString& path, Encoding encoding) {
    if (encoding == Encoding::Auto) {
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly))
            throw AppError(
                QStringLiteral("\"%1\" を開けません (%2)").arg(path, probe.errorString()));
        const QByteArray start = probe.read(256 * 1024);
        QStringDecoder utf8(QStringConverter::Utf8);
        const QString decoded = utf8.decode(start);  // decoding happens on conversion
        encoding =
            start.startsWith("\xEF\xBB\xBF") || !utf8.hasError() ? Encoding::Utf8 : Encoding::Cp932;
    }
    CsvLines lines(path, encoding);
    const std::optional<QString> first = lines.next();
    if (!first) throw AppError(QStringLiteral("\"%1\" は空です").arg(path));
    CsvLayout layout;
    layout.encoding = encoding;
    layout.header = splitCsvLine(*first);
    layout.columns = proposeColumns(layout.header);
    layout.ownExport = layout.columns.registeredAt >= 0 && layout.columns.memo >= 0 &&
                       bareName(layout.header.value(0)) == u"挑戦回数";
    return layout;
}

SourceRead readCsv(const QString& path, const CsvLayout& layout, const Progress& progress) {
    const CsvColumns& c = layout.columns;
    if (c.date < 0) throw AppError(QStringLiteral("日付の列が指定されていません"));
    CsvLines lines(path, layout.encoding);
    lines.next();  // the header
    SourceRead read;
    int row = 1;
    while (const std::optional<QString> line = lines.next()) {
        ++row;
        if (progress && row % 4096 == 0 && !progress(lines.position(), lines.size()))
            throw Cancelled{};
        if (line->trimmed().isEmpty()) continue;
        const QStringList f = splitCsvLine(*line);
        const auto day = readDate(f.value(c.date));
        if (!day) {
            read.undatedRows << QStringLiteral("%1 行目: 日付 \"%2\" を読めません")
                                    .arg(row)
                                    .arg(f.value(c.date));
            continue;
        }
        if (read.days.count(*day))
            read.notes << QStringLiteral("%1 行目: %2 は前の行にもあるため、この行を使います")
                              .arg(row)
                              .arg(day->toString(QStringLiteral("yyyy/MM/dd")));
        SourceDay d;
        auto cell = [&](int column) { return column < 0 ? QString() : f.value(column).trimmed(); };
        if (const QString steps = cell(c.steps).remove(u','); !steps.isEmpty()) {
            const auto count = scaledCount(steps, 1, 0);
            if (count && *count >= 0 && *count % 10000 == 0)
                d.steps = *count / 10000;
            else
                d.problem = QStringLiteral("歩数 \"%1\" を読めません").arg(steps);
        }
        for (auto [column, target, what] : {std::tuple{c.weight, &d.weightKg, "体重"},
                                            std::tuple{c.bodyFat, &d.bodyFatPercent, "体脂肪率"}}) {
            const QString text = cell(column);
            if (text.isEmpty()) continue;
            const auto count = scaledCount(text, 1, 0);
            if (count && *count >= 0)
                *target = Decimal4::fromCount(*count);
            else
                d.problem =
                    QStringLiteral("%1 \"%2\" を読めません").arg(QString::fromUtf8(what), text);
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
    if (!lines.decodedCleanly())
        read.notes << QStringLiteral(
            "文字コードに合わない文字がありました。文字コードの指定を確かめてください");
    return read;
}

}  // namespace imports
