/*
 * Reads an Apple Health export, as plain XML or inside a zip, into steps, weight and body fat per
 * day. readAppleHealth opens the file, finds the right zip entry if there is one, and hands the
 * open device to readHealthXml. That feeds a QXmlStreamReader block by block and gives every
 * Record element to HealthDays, whose result() builds the SourceRead once the document has ended.
 * Weights and body fat are held as whole counts of ten-thousandths formed by scaledCount, so no
 * floating point is involved. Bad files end in AppError and a stop by the user in Cancelled, while
 * a single bad value only marks its day.
 */
#include "walk/importsources.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <vector>

#include "store/apperror.h"
#include "store/decimal4.h"
#include "store/filepaths.h"

namespace imports {

// Gives text × factor ÷ 10^factorScale in ten-thousandths, rounded half to even. "150" with
// 45359237 and 8 makes the product 6803885550; dropping 8 − 4 = 4 digits leaves 680388 and 5550,
// which rounds to 680389, that is 68.0389. Nothing is returned for text that is no plain decimal,
// has over 40 digits or exceeds kMaxStoredCount.
std::optional<qint64> scaledCount(const QString& text, qint64 factor, int factorScale) {
    // Exact on the decimal digits themselves, so no input rounds twice.
    const QString t = text.trimmed();
    qsizetype i = 0;
    const bool negative = t.startsWith(u'-');
    if (negative || t.startsWith(u'+')) ++i;
    std::vector<int> digits;  // most significant first
    int decimals = 0;
    bool point = false;
    // Accepts digits and one point only; an exponent, a grouping comma or a second point makes the
    // whole text unreadable.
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
    // A qint64 factor has at most 19 digits, so the 20 extra places of product always take up the
    // last carry.
    qint64 carry = 0;
    for (std::size_t k = 0; k < product.size(); ++k) {
        // k runs from the least significant digit, while digits and product begin with the most
        // significant, hence the reversed indexes. Past the last digit only the carry is written
        // out.
        const qint64 d = k < digits.size() ? digits[digits.size() - 1 - k] : 0;
        const qint64 v = d * factor + carry;
        product[product.size() - 1 - k] = static_cast<int>(v % 10);
        carry = v / 10;
    }
    // The value is product / 10^(decimals + factorScale); ten-thousandths drop the last digits.
    int drop = decimals + factorScale - 4;
    // Too few decimals means zeros to append instead of digits to drop: "65.25" with factor 1 and
    // scale 0 has drop = 2 − 4 = −2, and 6525 becomes 652500.
    while (drop < 0) {
        product.push_back(0);
        ++drop;
    }
    // drop stays below the size of product: decimals is at most the number of digits, so with a
    // scale of 8 at least 16 places are kept.
    const std::size_t keep = product.size() - static_cast<std::size_t>(drop);
    qint64 count = 0;
    for (std::size_t k = 0; k < keep; ++k) {
        // Tests the limit before multiplying, so that count can neither pass kMaxStoredCount nor
        // overflow on the way.
        if (count > (kMaxStoredCount - product[k]) / 10) return std::nullopt;
        count = count * 10 + product[k];
    }
    if (drop > 0) {
        const int first = product[keep];
        bool rest = false;
        for (std::size_t k = keep + 1; k < product.size(); ++k) rest = rest || product[k] != 0;
        // More than half rounds up, an exact half only when count is odd: with factor 1 and scale
        // 0, "0.00015" goes from 1 to 2, while "0.00005" stays at 0.
        if (first > 5 || (first == 5 && (rest || count % 2 != 0))) ++count;
    }
    // Tested again because rounding up can carry a count that was exactly at the limit one past
    // it.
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
    // 19 characters reach to the end of the seconds, so a text accepted here also has the time
    // that HealthDays::add cuts out from position 11.
    if (text.size() < 19 || text[4] != u'-' || text[7] != u'-') return std::nullopt;
    bool y = false, m = false, d = false;
    const QDate day(text.left(4).toInt(&y), text.mid(5, 2).toInt(&m), text.mid(8, 2).toInt(&d));
    return y && m && d && day.isValid() ? std::optional(day) : std::nullopt;
}

// Either count is set or problem says why it is not.
struct LastValue {
    QString at;  // "HH:mm:ss" as written: within a day, later sorts later
    std::optional<qint64> count;
    QString problem;
};

// What the records of one export add up to, day by day.
class HealthDays {
  public:
    // Steps are added up per day and source, because which source counts is known only at the end;
    // of weight and body fat only the latest value of the day is kept. A record of another type,
    // or one whose start gives no day, adds nothing.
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
            // Steps must be a whole number of 0 or more. One unreadable count marks the day with a
            // problem, and planDay then skips that day with all its values.
            const qint64 count = text.toLongLong(&whole);
            if (!whole || count < 0) {
                problems_[day] = QStringLiteral("歩数 %1 を読めません").arg(quotedValue(text));
            } else {
                const QStringView source = a.value(QLatin1String("sourceName"));
                // The name becomes a key that is kept until the end, so its length has to be
                // limited along with the number of keys.
                if (source.size() > kMaxKeptText)
                    throw AppError(
                        QStringLiteral("記録元の名前が長すぎるため読めません (%1 文字まで)")
                            .arg(kMaxKeptText));
                // try_emplace leaves an existing total as it is; added is true only for a new
                // source on that day, which keeps pairs_ in step with steps_.
                const auto [kept, added] = steps_[day].try_emplace(source.toString(), 0);
                if (added) ++pairs_;
                qint64& total = kept->second;
                // Written as a subtraction so that the test itself cannot overflow. The total
                // stays as it was and the day gets a problem.
                if (total > kMaxStoredCount - count)
                    problems_[day] = QStringLiteral("歩数の合計が大きすぎます");
                else
                    total += count;
            }
            requireBounded();
            return;
        }
        const QString value = text.toString();
        LastValue next{start.mid(11, 8).toString(), std::nullopt, {}};
        if (mass) {
            const QStringView unit = a.value(QLatin1String("unit"));
            // A unit other than kg or lb leaves count empty and so ends up as the day's problem.
            if (unit == u"kg")
                next.count = scaledCount(value, 1, 0);
            else if (unit == u"lb")
                next.count = scaledCount(value, 45359237, 8);  // 1 lb = 0.45359237 kg exactly
            if (!next.count)
                next.problem = QStringLiteral("体重 %1 を読めません")
                                   .arg(quotedValue(value + u' ' + unit.toString()));
        } else {
            next.count = scaledCount(value, 100, 0);  // a fraction: 0.215 is 21.5 %
            if (!next.count)
                next.problem = QStringLiteral("体脂肪率 %1 を読めません").arg(quotedValue(value));
        }
        LastValue& kept = (mass ? weights_ : fats_)[day];
        // An empty time marks an entry just created. For equal times the record later in the file
        // wins, and an unreadable last value replaces a readable earlier one, so the day is
        // reported and does not fall back to an older weight.
        if (kept.at.isEmpty() || next.at >= kept.at) kept = next;  // the day's last value
        requireBounded();
    }

    SourceRead result() const {
        SourceRead read;
        takeLargestSource(steps_, read);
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
        // Written last, so a problem with the steps takes the place of one noted for weight or
        // body fat on the same day.
        for (const auto& [day, problem] : problems_) read.days[day].problem = problem;
        return read;
    }

  private:
    // Called after every record that may have added an entry, so the maps pass the limit by very
    // little before the reading ends.
    void requireBounded() const {
        if (pairs_ + weights_.size() + fats_.size() + problems_.size() > kMaxDays)
            throw AppError(
                QStringLiteral("日と記録元の組が多すぎるため読めません (%1 組まで)").arg(kMaxDays));
    }
    // Counted along the way, since adding up the sizes of the inner maps for each record would be
    // slow.
    std::size_t pairs_ = 0;  // the (day, source) pairs of steps_
    std::map<QDate, std::map<QString, qint64>> steps_;
    std::map<QDate, LastValue> weights_;
    std::map<QDate, LastValue> fats_;
    std::map<QDate, QString> problems_;
};

// Feeds the reader a block at a time, so that no item the file holds can grow without bound: an
// element, a text or a comment longer than kMaxItemBytes ends the reading. A read error of the
// source (a damaged or encrypted zip entry) ends it too, with the reason.
SourceRead readHealthXml(QIODevice& device, qint64 total, const Progress& progress,
                         const QString& what) {
    QXmlStreamReader xml;
    HealthDays days;
    bool isHealthData = false;
    int depth = 0;
    bool rootClosed = false;
    bool ended = false;
    qint64 unparsed = 0;  // bytes given to the reader since it last finished an item
    qint64 read = 0;
    int sinceReport = 0;
    QByteArray block(64 * 1024, Qt::Uninitialized);
    auto refuse = [&](const QString& why) {
        return AppError(
            QStringLiteral("%1 をヘルスケアの書き出し (export.xml) として読めません: %2")
                .arg(what, why));
    };
    if (progress && !progress(0, total)) throw Cancelled{};
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Invalid) {
            // This error only says that the data given so far ends in the middle of the document;
            // after addData, readNext goes on where it stopped. Any other error is final.
            if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                throw refuse(xml.errorString());
            // Reached when readNext runs once more after the last block. A closed root means the
            // document is complete; otherwise the file was cut off.
            if (ended) {
                if (rootClosed) break;
                throw refuse(QStringLiteral("ファイルが途中で終わっています"));
            }
            // unparsed goes back to 0 with each finished item, so it grows over several blocks
            // only while one item stays open. It is tested before the next read, so the excess is
            // at most one block.
            if (unparsed > kMaxItemBytes)
                throw refuse(QStringLiteral("1 つの要素または文字列が %1 MB を超えています")
                                 .arg(kMaxItemBytes >> 20));
            const qint64 n = device.read(block.data(), block.size());
            if (n < 0)
                throw refuse(QStringLiteral("中身を読み出せません (壊れているか、"
                                            "暗号化されています: %1)")
                                 .arg(device.errorString()));
            if (n == 0) {
                ended = true;
                continue;
            }
            read += n;
            unparsed += n;
            xml.addData(block.left(n));
            // total is the size stated beforehand and may be less than what is really read, hence
            // the min.
            if (progress && !progress(std::min(read, total), total)) throw Cancelled{};
            continue;
        }
        unparsed = 0;
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            // Only the root's name counts, but Record elements below are taken at any depth.
            if (depth == 1 && xml.name() == u"HealthData") isHealthData = true;
            if (xml.name() == u"Record") days.add(xml.attributes());
        } else if (token == QXmlStreamReader::EndElement) {
            rootClosed = --depth == 0;
        } else if (token == QXmlStreamReader::EndDocument) {
            break;
        }
        // A block can hold thousands of items, so progress is also reported between blocks and a
        // cancel takes effect sooner.
        if (progress && ++sinceReport == 4096) {
            sinceReport = 0;
            if (!progress(std::min(read, total), total)) throw Cancelled{};
        }
    }
    if (!isHealthData) throw refuse(QStringLiteral("HealthData がありません"));
    // The answer is ignored: everything has been read, and there is nothing left to cancel.
    if (progress) progress(total, total);
    return days.result();
}
// The XML files of a zip looked into, and how far into each: a zip of many large entries must
// not make the search long. The document type before the root takes a few kilobytes.
constexpr int kMaxXmlEntries = 50;
constexpr qint64 kRootSearchBytes = 1 << 20;

// True when the entry's first element is HealthData. Read no further than that element.
bool holdsHealthData(QuaZip& zip, const QString& name) {
    // An entry that cannot be selected, opened or parsed counts as not being the export, so one
    // bad file does not end the search.
    if (!zip.setCurrentFile(name)) return false;
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QXmlStreamReader xml;
    QByteArray block(64 * 1024, Qt::Uninitialized);
    qint64 read = 0;
    while (read <= kRootSearchBytes) {
        // The XML declaration, the document type and comments come before the root and are passed
        // over; the first start element decides.
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) return xml.name() == u"HealthData";
        if (token != QXmlStreamReader::Invalid) continue;
        if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) return false;
        const qint64 n = file.read(block.data(), block.size());
        if (n <= 0) return false;
        read += n;
        xml.addData(block.left(n));
    }
    return false;
}

// The export.xml a phone writes (apple_health_export/export.xml beside export_cda.xml and other
// files); else the one XML file of the zip whose root is HealthData, whatever its name (older
// phones wrote 書き出したデータ.xml).
QString healthEntryOf(QuaZip& zip, const QString& path) {
    const QStringList names = zip.getFileNameList();
    for (const QString& name : names)
        if (name == u"export.xml" || name.endsWith(u"/export.xml")) return name;
    // Reached only when no entry has the usual name, since that name is accepted without a look
    // inside. The order of the conditions matters: only .xml entries raise looked, and past
    // kMaxXmlEntries none is opened.
    QStringList found;
    int looked = 0;
    for (const QString& name : names)
        if (name.endsWith(u".xml", Qt::CaseInsensitive) && ++looked <= kMaxXmlEntries &&
            holdsHealthData(zip, name)) {
            found << name;
            // A second match ends the search with an error, because nothing tells which of the two
            // the user means.
            if (found.size() > 1)
                throw AppError(
                    QStringLiteral("\"%1\" にはヘルスケアの書き出しが複数あります (%2 と %3)。"
                                   "1 つずつ取り込めるよう、zip から取り出してください")
                        .arg(path, found[0], found[1]));
        }
    if (found.isEmpty())
        throw AppError(
            QStringLiteral("\"%1\" にヘルスケアの書き出し (export.xml) がありません").arg(path));
    return found[0];
}
}  // namespace

// With 6000 steps from a phone and 8000 from a watch, the day gets 8000 and not 14000. Each day
// must have at least one source; HealthDays::add creates a day only together with its first one.
void takeLargestSource(const std::map<QDate, std::map<QString, qint64>>& stepsBySource,
                       SourceRead& read) {
    int multiSourceDays = 0;
    for (const auto& [day, bySource] : stepsBySource) {
        auto best = bySource.begin();
        // The strict comparison means that of equal totals the first name in the map's order is
        // used.
        for (auto it = bySource.begin(); it != bySource.end(); ++it)
            if (it->second > best->second) best = it;
        read.days[day].steps = best->second;
        // Only days with several sources raise the counter. Beyond kKeptReasons the day's own note
        // is left out, but its steps are already set; the note after the loop gives the number of
        // such days.
        if (bySource.size() > 1 && ++multiSourceDays > kKeptReasons) continue;
        if (bySource.size() > 1) {
            QStringList sources;
            for (const auto& [name, total] : bySource) {
                // Lists ten sources at most: with 12, ten are named and "ほか 2 件" follows. The
                // source chosen is named apart from the list, so it appears in any case.
                if (sources.size() == 10) {
                    sources << QStringLiteral("ほか %1 件").arg(bySource.size() - 10);
                    break;
                }
                sources << QStringLiteral("%1 %2 歩").arg(quotedValue(name)).arg(total);
            }
            read.notes << QStringLiteral(
                              "%1: 複数の記録元 (%2) のうち、最も多い %3 の歩数を"
                              "使います (足し合わせると同じ歩行を二重に数えるため)")
                              .arg(day.toString(QStringLiteral("yyyy/MM/dd")),
                                   sources.join(QStringLiteral("、")), best->first);
        }
    }
    if (multiSourceDays > kKeptReasons)
        read.notes << QStringLiteral("ほかの %1 日も、最も多い記録元の歩数を使います")
                          .arg(multiSourceDays - kKeptReasons);
}

// Keeps messages short however long the value is: over 40 characters only the first 40 are shown,
// with the full length beside them.
QString quotedValue(QStringView text) {
    constexpr qsizetype kShown = 40;
    return text.size() <= kShown
               ? QStringLiteral("\"%1\"").arg(text)
               : QStringLiteral("\"%1…\" (%2 文字)").arg(text.left(kShown)).arg(text.size());
}

// A missing file gets its own message. Directories, pipes and devices are refused before anything
// tries to open them.
void requireRegularFile(const QString& path) {
    const std::filesystem::file_status status = fileStatus(path);
    if (!std::filesystem::exists(status))
        throw AppError(QStringLiteral("\"%1\" が見つかりません").arg(path));
    if (!std::filesystem::is_regular_file(status))
        throw AppError(
            QStringLiteral("\"%1\" は通常のファイルではないため、読み込めません").arg(path));
}

SourceRead readAppleHealth(const QString& path, const Progress& progress) {
    requireRegularFile(path);
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("\"%1\" を開けません (%2)").arg(path, probe.errorString()));
    // The content decides, not the file name. peek leaves the position at the start, so a plain
    // XML file can be read from the same device.
    const bool zipped = probe.peek(4) == QByteArray("PK\x03\x04", 4);
    if (!zipped)
        return readHealthXml(probe, probe.size(), progress, QStringLiteral("\"%1\"").arg(path));
    // QuaZip opens the path by itself, so the handle used for the test is given up first.
    probe.close();

    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        throw AppError(QStringLiteral("\"%1\" を zip として開けません").arg(path));
    const QString entry = healthEntryOf(zip, path);
    if (!zip.setCurrentFile(entry))
        throw AppError(QStringLiteral("\"%1\" の %2 を読めません").arg(path, entry));
    QuaZipFileInfo64 info;
    zip.getCurrentFileInfo(&info);
    if (info.flags & 1)  // bit 0 of the general-purpose flags: encrypted
        throw AppError(
            QStringLiteral("\"%1\" の %2 は暗号化されているため読めません").arg(path, entry));
    // file reads through zip; being declared after it, it is destroyed first.
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("\"%1\" の %2 を読めません").arg(path, entry));
    const QString what = QStringLiteral("\"%1\" の %2").arg(path, entry);
    // Kept in a variable until the entry is closed, because a failed checksum shows only then and
    // the values read have to be discarded with it.
    SourceRead read =
        readHealthXml(file, static_cast<qint64>(info.uncompressedSize), progress, what);
    file.close();  // checks what was read against the entry's checksum
    if (file.getZipError() != UNZ_OK)
        throw AppError(QStringLiteral("%1 は壊れています (zip の検査値が合いません)").arg(what));
    return read;
}

}  // namespace imports
