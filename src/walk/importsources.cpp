#include "walk/importsources.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <memory>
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

// "2024-05-01 23:58:00 +0900": the day and time as written, in the record's own offset.
std::optional<QDateTime> writtenTime(QStringView text) {
    if (text.size() < 19) return std::nullopt;
    const QDateTime at =
        QDateTime::fromString(text.left(19).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return at.isValid() ? std::optional(at) : std::nullopt;
}

struct LastValue {
    QDateTime at;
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
        const auto at = writtenTime(a.value(QLatin1String("startDate")));
        if (!at) return;
        const QDate day = at->date();
        const QString value = a.value(QLatin1String("value")).toString();
        if (steps) {
            const auto count = scaledCount(value, 1, 0);
            if (!count || *count % 10000 != 0 || *count < 0)
                problems_[day] = QStringLiteral("歩数 \"%1\" を読めません").arg(value);
            else
                steps_[day][a.value(QLatin1String("sourceName")).toString()] += *count / 10000;
            return;
        }
        LastValue next{*at, std::nullopt, {}};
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
        if (!kept.at.isValid() || next.at >= kept.at) kept = next;  // the day's last value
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
