// Which line of a CSV file is its header, what separates its values, and which columns hold what.
#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <tuple>

#include "core/apperror.h"
#include "imports/csvrecords.h"
#include "imports/formats.h"
#include "imports/importsources.h"

namespace imports {

namespace {
// A header name as compared: lower case, without its unit ("歩数(歩)", "Weight [kg]"), without a
// Samsung Health table prefix ("com.samsung.shealth.step_daily_trend.count"), '_' read as a space.
QString bareName(const QString& name) {
    QString bare = name.normalized(QString::NormalizationForm_KC).trimmed().toLower();
    for (const QChar open : {QChar(u'('), QChar(u'[')}) {
        const qsizetype at = bare.indexOf(open);
        if (at > 0) bare = bare.left(at).trimmed();
    }
    if (bare.startsWith(u"com.samsung.")) bare = bare.mid(bare.lastIndexOf(u'.') + 1);
    bare.replace(u'_', u' ');
    return bare.simplified();
}

const QStringList kStepNames = {"歩数", "steps", "step count", "stepcount", "total steps"};
// "平均体重（kg）": Google Takeout's Fit in a Japanese account.
const QStringList kWeightNames = {"体重",           "weight",    "body weight", "平均体重",
                                  "average weight", "weight kg", "bodyweight"};
const QStringList kBodyFatNames = {"体脂肪率",     "体脂肪", "body fat", "body fat percentage",
                                   "body fat pct", "fat",    "bodyfat",  "fat percent",
                                   "fat ratio",    "fatrate"};

// Two columns whose names could each be a quantity's ("歩数(目標)" and "歩数(実績)"): which one
// the file means is the user's to say, never the first one's. Sets that quantity's column to
// none and says why, naming the candidates.
void leaveAmbiguousColumns(const QStringList& header, CsvColumns& c, QStringList& ambiguous) {
    const QStringList bare = bareHeaderNames(header);
    const std::tuple<const QStringList*, int*, const char*, const char*> quantities[] = {
        {&kStepNames, &c.steps, "歩数", "steps"},
        {&kWeightNames, &c.weight, "体重", "weight"},
        {&kBodyFatNames, &c.bodyFat, "体脂肪率", "bfp"}};
    for (const auto& [names, column, what, key] : quantities) {
        QStringList candidates;
        int first = -1;
        for (int i = 0; i < bare.size(); ++i) {
            if (!names->contains(bare[i])) continue;
            if (first < 0) first = i;
            candidates << QStringLiteral("%1 列目 %2").arg(i + 1).arg(quotedValue(header[i]));
        }
        if (candidates.size() < 2) continue;
        *column = -1;
        ambiguous << QStringLiteral(
                         "%1の列を決められません (%2 のどれも%1と読めます)。プレビューで列を"
                         "選んでください (コマンドでは --csv-columns date=%3,%4=%5 のように"
                         "指定します)")
                         .arg(QString::fromUtf8(what), candidates.join(QStringLiteral("、")))
                         .arg(c.date + 1)
                         .arg(QString::fromLatin1(key))
                         .arg(first + 1);
    }
}

CsvColumns proposeColumns(const QStringList& header) {
    static const QStringList dates = {
        "日付",      "歩行日", "年月日",   "測定日",    "日時",      "計測日",           "測定日時",
        "date",      "day",    "datetime", "date time", "timestamp", "measurement date", "day time",
        "start time"};
    static const QStringList times = {"time", "時刻", "測定時刻", "計測時刻"};
    static const QStringList memos = {"メモ", "memo", "備考"};
    const QStringList bare = bareHeaderNames(header);
    CsvColumns c;
    for (int i = 0; i < bare.size(); ++i) {
        const QString& b = bare[i];
        if (c.date < 0 && dates.contains(b)) c.date = i;
        if (c.steps < 0 && kStepNames.contains(b)) c.steps = i;
        if (c.weight < 0 && kWeightNames.contains(b)) c.weight = i;
        if (c.bodyFat < 0 && kBodyFatNames.contains(b)) c.bodyFat = i;
        if (c.memo < 0 && memos.contains(b)) c.memo = i;
        if (c.registeredAt < 0 && b == u"記録日時") c.registeredAt = i;
        if (c.time < 0 && times.contains(b)) c.time = i;
    }
    // A file of moments may name its one date column "time" (Zepp Life's body readings).
    if (c.date < 0 && c.time >= 0) std::swap(c.date, c.time);
    // Samsung Health's step trend names its steps "count" beside its day as "day_time" (which
    // row of a day is its total, its format says).
    if (c.date >= 0 && bare[c.date] == u"day time" && c.steps < 0)
        c.steps = static_cast<int>(bare.indexOf(QStringLiteral("count")));
    return c;
}

bool namesDayAndValue(const CsvColumns& c) {
    return c.date >= 0 && (c.steps >= 0 || c.weight >= 0 || c.bodyFat >= 0);
}

int recognised(const CsvColumns& c) {
    int n = 0;
    for (const int column : {c.date, c.steps, c.weight, c.bodyFat}) n += column >= 0 ? 1 : 0;
    return n;
}

QString separatorName(QChar separator) {
    if (separator == u'\t') return QStringLiteral("タブ");
    if (separator == u';') return QStringLiteral("セミコロン");
    return QStringLiteral("カンマ");
}

Encoding detectEncoding(const Input& input) {
    const std::unique_ptr<QIODevice> device = input.open();
    QIODevice& probe = *device;
    const QByteArray start = probe.read(256 * 1024);
    const QString& path = input.name;
    if (start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF"))
        throw AppError(QStringLiteral("%1 は UTF-16 で書かれているため読めません。"
                                      "UTF-8 か Shift_JIS (CP932) で保存し直してください")
                           .arg(path));
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString decoded = utf8.decode(start);  // decoding happens on conversion
    // A multi-byte character cut at the end of the probe is no error.
    if (!utf8.hasError()) return Encoding::Utf8;
    // A file some of whose lines are UTF-8 (Japanese there takes three bytes a character) and
    // others not, as when rows were pasted from another program, reads rightly in neither.
    const QList<QByteArray> lines = start.split('\n');
    const qsizetype whole = probe.atEnd() ? lines.size() : lines.size() - 1;
    int utf8Line = 0, otherLine = 0;
    for (qsizetype i = 0; i < whole && (utf8Line == 0 || otherLine == 0); ++i) {
        const QByteArray& line = lines[i];
        const bool wide = std::any_of(line.begin(), line.end(), [](char c) {
            return (static_cast<uchar>(c) & 0xF0) == 0xE0;
        });
        if (std::all_of(line.begin(), line.end(),
                        [](char c) { return static_cast<uchar>(c) < 0x80; }))
            continue;
        QStringDecoder lineDecoder(QStringConverter::Utf8);
        const QString lineText = lineDecoder.decode(line);  // decoding happens on conversion
        int& first = lineDecoder.hasError() ? otherLine : utf8Line;
        if (first == 0 && (lineDecoder.hasError() || wide)) first = static_cast<int>(i) + 1;
    }
    if (utf8Line > 0 && otherLine > 0)
        throw AppError(QStringLiteral("%1 は文字コードが混ざっているため読めません (%2 行目は "
                                      "UTF-8、%3 行目は Shift_JIS (CP932) など別の文字コード)。"
                                      "どちらか一つの文字コードで保存し直してください")
                           .arg(path)
                           .arg(utf8Line)
                           .arg(otherLine));
    return start.startsWith("\xEF\xBB\xBF") ? Encoding::Utf8 : Encoding::Cp932;
}

struct HeaderCandidate {
    int line = 0;
    QChar separator;
    QStringList fields;
    CsvColumns columns;
};
// Which of two lines naming a date and a value is the header.
bool preferred(const HeaderCandidate& a, const HeaderCandidate& b) {
    const bool aSteps = a.columns.steps >= 0, bSteps = b.columns.steps >= 0;
    if (aSteps != bSteps) return aSteps;
    if (a.line != b.line) return a.line < b.line;
    return recognised(a.columns) > recognised(b.columns);
}
}  // namespace

QStringList bareHeaderNames(const QStringList& header) {
    QStringList bare;
    for (const QString& name : header) bare << bareName(name);
    return bare;
}

QString knownFormats() {
    return QStringLiteral(
               "読める形式: %1 (日付と歩数・体重・体脂肪率の見出しがある CSV は、列を手で"
               "指定することもできます)")
        .arg(formatNameList());
}

CsvLayout inspectCsv(const Input& input, Encoding encoding, int headerLine) {
    const QString& path = input.name;
    if (encoding == Encoding::Auto) encoding = detectEncoding(input);
    // Each separator reads the first lines; the earliest line that names a date and steps is the
    // header, else the earliest that names a date and another value (a file of several tables,
    // such as a dashboard's, is read for its steps).
    std::optional<HeaderCandidate> best;
    std::optional<HeaderCandidate> widest;  // for a file where no line does
    const int lastLine = headerLine > 0 ? headerLine : kHeaderSearchLines;
    bool empty = true;
    const int firstLine = headerLine > 0 ? headerLine : 1;
    for (const QChar separator : {QChar(u','), QChar(u'\t'), QChar(u';')}) {
        // Steps named on the first line looked at: no other separator can do better.
        if (best && best->line == firstLine && best->columns.steps >= 0) break;
        CsvRecords records(input, encoding, separator);
        for (int line = 1; line <= lastLine; ++line) {
            const std::optional<QStringList> fields = records.next();
            if (!fields) break;
            empty = false;
            if (headerLine > 0 && line < headerLine) continue;
            if (fields->size() > kMaxColumns)
                throw AppError(QStringLiteral("%1 の %2 行目の列が多すぎます (%3 列。%4 列まで)")
                                   .arg(path)
                                   .arg(line)
                                   .arg(fields->size())
                                   .arg(kMaxColumns));
            HeaderCandidate here{line, separator, *fields, proposeColumns(*fields)};
            if (namesDayAndValue(here.columns)) {
                if (!best || preferred(here, *best)) best = here;
                if (here.columns.steps >= 0) break;  // none below can be preferred to it
                continue;
            }
            if (line == firstLine && (!widest || fields->size() > widest->fields.size()))
                widest = here;
        }
    }
    if (empty) throw AppError(QStringLiteral("%1 は空です").arg(path));
    if (!best && !widest)
        throw AppError(QStringLiteral("%1 には %2 行目がありません").arg(path).arg(headerLine));
    const HeaderCandidate& chosen = best ? *best : *widest;
    CsvLayout layout;
    layout.encoding = encoding;
    layout.separator = chosen.separator;
    layout.headerLine = chosen.line;
    for (const QString& name : chosen.fields) layout.header << name.left(kMaxKeptText);
    layout.columns = chosen.columns;
    leaveAmbiguousColumns(layout.header, layout.columns, layout.ambiguous);
    layout.ownExport = layout.columns.registeredAt >= 0 && layout.columns.memo >= 0 &&
                       bareName(layout.header.value(0)) == u"挑戦回数";
    // The product whose header it is applies its rules; any other is a spreadsheet's.
    layout.format = QStringLiteral("CSV");
    for (const auto& format : formats())
        if (format->shapesCsv(layout, input.fileName.toLower())) {
            layout.product = format.get();
            break;
        }
    return layout;
}

QString layoutNote(const CsvLayout& layout) {
    return QStringLiteral("形式: %1 (見出し: %2 行目、区切り: %3)")
        .arg(layout.format)
        .arg(layout.headerLine)
        .arg(separatorName(layout.separator));
}

}  // namespace imports
