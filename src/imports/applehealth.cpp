// Apple Health's export read as a stream.
#include <expat.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/apperror.h"
#include "core/decimal4.h"
#include "imports/importsources.h"
#include "imports/momentsteps.h"
#include "imports/ziparchive.h"
#include "platform/filepaths.h"

namespace imports {

namespace {
constexpr std::string_view kSteps = "HKQuantityTypeIdentifierStepCount";
constexpr std::string_view kBodyMass = "HKQuantityTypeIdentifierBodyMass";
constexpr std::string_view kBodyFat = "HKQuantityTypeIdentifierBodyFatPercentage";

// "2024-05-01 23:58:00 +0900": the day as written, in the record's own offset. Read by hand:
// a million records make a general date parser the reading's largest cost.
std::optional<QDate> writtenDay(std::string_view text) {
    if (text.size() < 19 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const QDate day(number(0, 4), number(5, 2), number(8, 2));
    return day.isValid() ? std::optional(day) : std::nullopt;
}

// The same text's moment on the clock it was written on, in milliseconds since 1970-01-01 00:00
// of that clock: what a day of the Health app adds up.
std::optional<qint64> writtenMoment(std::string_view text) {
    const auto day = writtenDay(text);
    if (!day || text[10] != ' ' || text[13] != ':' || text[16] != ':') return std::nullopt;
    int hms[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k)
        for (std::size_t i = 11 + 3 * k; i < 13 + 3 * static_cast<std::size_t>(k); ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            hms[k] = hms[k] * 10 + (text[i] - '0');
        }
    if (hms[0] > 23 || hms[1] > 59 || hms[2] > 60) return std::nullopt;
    return (QDate(1970, 1, 1).daysTo(*day) * 86400 + hms[0] * 3600 + hms[1] * 60 + hms[2]) * 1000;
}

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The attributes of a Record the import uses, as expat gives them (UTF-8, entities expanded).
struct HealthRecord {
    std::string_view type, start, end, value, source, unit, device;
};

HealthRecord recordOf(const XML_Char** attributes) {
    HealthRecord r;
    for (int i = 0; attributes[i]; i += 2) {
        const std::string_view name(attributes[i]);
        const std::string_view value(attributes[i + 1]);
        if (name == "type")
            r.type = value;
        else if (name == "startDate")
            r.start = value;
        else if (name == "endDate")
            r.end = value;
        else if (name == "device")
            r.device = value;
        else if (name == "value")
            r.value = value;
        else if (name == "sourceName")
            r.source = value;
        else if (name == "unit")
            r.unit = value;
    }
    return r;
}

struct LastValue {
    QString at;  // "HH:mm:ss" as written: within a day, later sorts later
    std::optional<qint64> count;
    QString problem;
};

// How the Health app ranks the sources of steps by default: what the user typed in the app
// itself, then the watch and the phone, then other apps, the one added last first.
enum class SourceKind { TypedIn = 0, Watch = 1, Phone = 2, App = 3 };

SourceKind kindOf(const HealthRecord& r) {
    const auto has = [](std::string_view text, std::string_view part) {
        return text.find(part) != std::string_view::npos;
    };
    // The device as the phone describes it: "<<HKDevice: …>, name:Apple Watch, model:Watch, …>".
    if (has(r.device, "model:Watch")) return SourceKind::Watch;
    if (has(r.device, "model:iPhone")) return SourceKind::Phone;
    if (r.source == "Health" || r.source == "ヘルスケア") return SourceKind::TypedIn;
    if (r.device.empty() && has(r.source, "Watch")) return SourceKind::Watch;
    if (r.device.empty() && has(r.source, "iPhone")) return SourceKind::Phone;
    return SourceKind::App;
}

// What the records of one export add up to, day by day.
class HealthDays {
  public:
    void add(const HealthRecord& r) {
        const bool steps = r.type == kSteps, mass = r.type == kBodyMass, fat = r.type == kBodyFat;
        if (!steps && !mass && !fat) return;
        const auto written = writtenDay(r.start);
        if (!written) return;
        const QDate day = *written;
        if (steps) {
            bool whole = false;
            const qint64 count =
                QByteArrayView(r.value.data(), static_cast<qsizetype>(r.value.size()))
                    .toLongLong(&whole);
            const auto start = writtenMoment(r.start), end = writtenMoment(r.end);
            if (!whole || count < 0) {
                problems_[day] =
                    QStringLiteral("歩数 %1 を読めません").arg(quotedValue(fromUtf8(r.value)));
            } else if (!start) {
                problems_[day] = QStringLiteral("歩数の記録の時刻 %1 を読めません")
                                     .arg(quotedValue(fromUtf8(r.start)));
            } else {
                if (r.source != lastSourceBytes_) {
                    lastSource_ = fromUtf8(r.source);
                    lastSourceBytes_ = r.source;
                }
                if (lastSource_.size() > kMaxKeptText)
                    throw AppError(
                        QStringLiteral("記録元の名前が長すぎるため読めません (%1 文字まで)")
                            .arg(kMaxKeptText));
                const int source = steps_.source(lastSource_);
                if (source >= static_cast<int>(sources_.size()))
                    sources_.push_back({kindOf(r), *start});
                sources_[source].kind = std::min(sources_[source].kind, kindOf(r));
                sources_[source].first = std::min(sources_[source].first, *start);
                if (!steps_.add(*start, end.value_or(*start), count, source))
                    problems_[day] = QStringLiteral("%1 からの歩数の記録が 24 日より長い期間です")
                                         .arg(fromUtf8(r.start));
            }
            requireBounded();
            return;
        }
        const QString value = fromUtf8(r.value);
        LastValue next{fromUtf8(r.start.substr(11, 8)), std::nullopt, {}};
        if (mass) {
            if (r.unit == "kg")
                next.count = scaledCount(value, 1, 0);
            else if (r.unit == "lb")
                next.count = scaledCount(value, 45359237, 8);  // 1 lb = 0.45359237 kg exactly
            if (!next.count)
                next.problem = QStringLiteral("体重 %1 を読めません")
                                   .arg(quotedValue(value + u' ' + fromUtf8(r.unit)));
        } else {
            next.count = scaledCount(value, 100, 0);  // a fraction: 0.215 is 21.5 %
            if (!next.count)
                next.problem = QStringLiteral("体脂肪率 %1 を読めません").arg(quotedValue(value));
        }
        LastValue& kept = (mass ? weights_ : fats_)[day];
        if (kept.at.isEmpty() || next.at >= kept.at) kept = next;  // the day's last value
        requireBounded();
    }

    SourceRead result() {
        SourceRead read;
        // Ranks: by kind, and among other apps the one whose records begin last first.
        std::vector<int> order(sources_.size());
        for (int i = 0; i < static_cast<int>(order.size()); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const Source &x = sources_[a], &y = sources_[b];
            if (x.kind != y.kind) return x.kind < y.kind;
            return x.first != y.first ? x.first > y.first : a < b;
        });
        std::vector<int> rank(sources_.size());
        for (int i = 0; i < static_cast<int>(order.size()); ++i) rank[order[i]] = i;
        steps_.countOnce(rank, read);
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
    void requireBounded() const {
        if (weights_.size() + fats_.size() + problems_.size() > kMaxDays)
            throw AppError(
                QStringLiteral("日数が多すぎるため読めません (%1 日まで)").arg(kMaxDays));
    }
    struct Source {
        SourceKind kind;
        qint64 first;  // its earliest sample's start
    };
    StepsByMoment steps_;
    std::vector<Source> sources_;
    std::map<QDate, LastValue> weights_;
    std::map<QDate, LastValue> fats_;
    std::map<QDate, QString> problems_;
    std::string lastSourceBytes_;  // the source of the previous step record, and its text
    QString lastSource_;
};

// Expat's parser for one reading, freed however the reading ends. Expat refuses by itself an
// entity whose expansion would grow far beyond the text that declares it, and never loads an
// external entity.
class XmlParser {
  public:
    explicit XmlParser(void* reading) : parser_(XML_ParserCreate(nullptr)) {
        if (!parser_) throw std::bad_alloc();
        XML_SetUserData(parser_, reading);
    }
    ~XmlParser() { XML_ParserFree(parser_); }
    XmlParser(const XmlParser&) = delete;
    XmlParser& operator=(const XmlParser&) = delete;
    operator XML_Parser() const { return parser_; }

    // Why the document was refused, in words for the user.
    QString problem() const {
        const XML_Error code = XML_GetErrorCode(parser_);
        if (code == XML_ERROR_NO_ELEMENTS || code == XML_ERROR_UNCLOSED_TOKEN ||
            code == XML_ERROR_PARTIAL_CHAR)
            return QStringLiteral("ファイルが途中で終わっています");
        if (code == XML_ERROR_AMPLIFICATION_LIMIT_BREACH)
            return QStringLiteral("実体 (ENTITY) の展開が大きすぎます");
        return QStringLiteral("XML の形が正しくありません (%1 行目: %2)")
            .arg(XML_GetCurrentLineNumber(parser_))
            .arg(QString::fromUtf8(XML_ErrorString(code)));
    }

  private:
    XML_Parser parser_;
};

// The state of one reading, as expat's handlers see it. A handler cannot throw through expat:
// it keeps its refusal and stops the parser, and the reading throws it once expat returns.
struct HealthReading {
    HealthDays days;
    XML_Parser parser = nullptr;
    int depth = 0;
    bool isHealthData = false;
    bool rootClosed = false;
    bool sawItem = false;  // an element, a piece of text or a comment ended since the last block
    qint64 textRun = 0;    // bytes of text since the last element began or ended
    std::optional<AppError> refusal;

    void stop(const AppError& why) {
        if (!refusal) refusal = why;
        XML_StopParser(parser, XML_FALSE);
    }
};

QString tooLongItem() {
    return QStringLiteral("1 つの要素または文字列が %1 MB を超えています").arg(kMaxItemBytes >> 20);
}

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& r = *static_cast<HealthReading*>(data);
    r.sawItem = true;
    r.textRun = 0;
    if (++r.depth == 1 && std::strcmp(name, "HealthData") == 0) r.isHealthData = true;
    if (std::strcmp(name, "Record") != 0) return;
    try {
        r.days.add(recordOf(attributes));
    } catch (const AppError& e) {
        r.stop(e);
    }
}

void XMLCALL onEnd(void* data, const XML_Char*) {
    auto& r = *static_cast<HealthReading*>(data);
    r.sawItem = true;
    r.textRun = 0;
    r.rootClosed = --r.depth == 0;
}

// Text comes in pieces; a run of it (whitespace between records too) longer than an item may be
// is refused, so a file of nothing but blanks ends early.
void XMLCALL onText(void* data, const XML_Char*, int length) {
    auto& r = *static_cast<HealthReading*>(data);
    r.sawItem = true;
    r.textRun += length;
    if (r.textRun > kMaxItemBytes) r.stop(AppError(tooLongItem()));
}

void XMLCALL onComment(void* data, const XML_Char*) {
    static_cast<HealthReading*>(data)->sawItem = true;
}

// Feeds expat a block at a time, so that no item the file holds can grow without bound: an
// element or a comment not ended within kMaxItemBytes ends the reading. A read error of the
// source (a damaged or encrypted zip entry) ends it too, with the reason.
SourceRead readHealthXml(QIODevice& device, qint64 total, const Progress& progress,
                         const QString& what) {
    auto refuse = [&](const QString& why) {
        return AppError(
            QStringLiteral("%1 をヘルスケアの書き出し (export.xml) として読めません: %2")
                .arg(what, why));
    };
    HealthReading reading;
    const XmlParser parser(&reading);
    reading.parser = parser;
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onText);
    XML_SetCommentHandler(parser, onComment);
    qint64 unparsed = 0;  // bytes given to expat since it last ended an item
    qint64 read = 0;
    QByteArray block(64 * 1024, Qt::Uninitialized);
    if (progress && !progress(0, total)) throw Cancelled{};
    for (;;) {
        const qint64 n = device.read(block.data(), block.size());
        if (n < 0)
            throw refuse(QStringLiteral("中身を読み出せません (壊れているか、"
                                        "暗号化されています: %1)")
                             .arg(device.errorString()));
        reading.sawItem = false;
        if (XML_Parse(parser, block.constData(), static_cast<int>(n), n == 0) != XML_STATUS_OK) {
            if (reading.refusal) throw refuse(reading.refusal->message());
            throw refuse(parser.problem());
        }
        if (n == 0) break;
        read += n;
        unparsed = reading.sawItem ? 0 : unparsed + n;
        if (unparsed > kMaxItemBytes) throw refuse(tooLongItem());
        if (progress && !progress(std::min(read, total), total)) throw Cancelled{};
    }
    if (!reading.isHealthData) throw refuse(QStringLiteral("HealthData がありません"));
    if (!reading.rootClosed) throw refuse(QStringLiteral("ファイルが途中で終わっています"));
    if (progress) progress(total, total);
    return reading.days.result();
}
// The XML files of a zip looked into, and how far into each: a zip of many large entries must
// not make the search long. The document type before the root takes a few kilobytes.
constexpr int kMaxXmlEntries = 50;
constexpr qint64 kRootSearchBytes = 1 << 20;

// True when the entry's first element is HealthData. Read no further than that element.
bool holdsHealthData(const QString& zipPath, const QString& name) {
    const std::unique_ptr<ZipEntry> entry = ZipEntry::open(zipPath, name);
    if (!entry) return false;
    QIODevice& file = *entry;
    struct Root {
        XML_Parser parser = nullptr;
        std::optional<bool> isHealthData;
    } root;
    const XmlParser parser(&root);
    root.parser = parser;
    XML_SetStartElementHandler(parser, [](void* data, const XML_Char* element, const XML_Char**) {
        auto& r = *static_cast<Root*>(data);
        r.isHealthData = std::strcmp(element, "HealthData") == 0;
        XML_StopParser(r.parser, XML_FALSE);
    });
    QByteArray block(64 * 1024, Qt::Uninitialized);
    for (qint64 read = 0; read <= kRootSearchBytes;) {
        const qint64 n = file.read(block.data(), block.size());
        if (n <= 0) return false;
        read += n;
        XML_Parse(parser, block.constData(), static_cast<int>(n), XML_FALSE);
        if (root.isHealthData) return *root.isHealthData;
        if (XML_GetErrorCode(parser) != XML_ERROR_NONE) return false;
    }
    return false;
}

// The export.xml a phone writes (apple_health_export/export.xml beside export_cda.xml and other
// files); else the one XML file of the zip whose root is HealthData, whatever its name (older
// phones wrote 書き出したデータ.xml).
QString healthEntryOf(ZipArchive& zip, const QString& path) {
    const QStringList names = zip.names();
    for (const QString& name : names)
        if (name == u"export.xml" || name.endsWith(u"/export.xml")) return name;
    QStringList found;
    int looked = 0;
    for (const QString& name : names)
        if (name.endsWith(u".xml", Qt::CaseInsensitive) && ++looked <= kMaxXmlEntries &&
            holdsHealthData(path, name)) {
            found << name;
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

SourceRead readAppleHealth(const QString& path, const Progress& progress) {
    requireRegularFile(path);
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("\"%1\" を開けません (%2)").arg(path, probe.errorString()));
    const bool zipped = probe.peek(4) == QByteArray("PK\x03\x04", 4);
    if (!zipped)
        return readHealthXml(probe, probe.size(), progress, QStringLiteral("\"%1\"").arg(path));
    probe.close();

    ZipArchive zip(path);
    if (!zip.isOpen()) throw AppError(QStringLiteral("\"%1\" を zip として開けません").arg(path));
    const QString entry = healthEntryOf(zip, path);
    const std::unique_ptr<ZipEntry> file = ZipEntry::open(path, entry);
    if (!file) throw AppError(QStringLiteral("\"%1\" の %2 を読めません").arg(path, entry));
    if (file->encrypted())
        throw AppError(
            QStringLiteral("\"%1\" の %2 は暗号化されているため読めません").arg(path, entry));
    const QString what = QStringLiteral("\"%1\" の %2").arg(path, entry);
    SourceRead read = readHealthXml(*file, file->uncompressedSize(), progress, what);
    requireWholeEnd(*file, what);
    return read;
}

}  // namespace imports
