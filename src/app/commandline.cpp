#include "app/commandline.h"

#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include "app/datalocation.h"
#include "core/apperror.h"
#include "core/clock.h"
#include "imports/formats.h"
#include "imports/importrun.h"
#include "platform/filepaths.h"
#include "platform/interruption.h"
#include "platform/runfolder.h"
#include "platform/wholechange.h"
#include "store/backups.h"
#include "store/recordstore.h"
#include "store/schema.h"
#include "ui/healthreport/healthreportcontent.h"
#include "views/backuppage.h"
#include "views/csvexport.h"
#include "views/healthreport.h"
#include "walk/forecast.h"
#include "walk/healthsummary.h"

namespace commandline {

namespace {
// The step that makes this command's work whole: a signal while it runs waits for it, and one
// after it lets the command end as it would, saying what it did.
void endsWith(wholechange::Change change) {
    wholechange::awaitNext(change, interruption::enteringLastStep, interruption::leavingLastStep);
}

const QString kBackup = QStringLiteral("backup");
const QString kList = QStringLiteral("list-backups");
const QString kRestore = QStringLiteral("restore");
const QString kImport = QStringLiteral("import");
const QString kStatus = QStringLiteral("status");
const QString kReportPdf = QStringLiteral("report-pdf");
const QString kDryRun = QStringLiteral("dry-run");
const QString kOverwrite = QStringLiteral("overwrite");
const QString kColumns = QStringLiteral("csv-columns");
const QString kEncoding = QStringLiteral("encoding");
const QString kHeaderLine = QStringLiteral("header-line");
const QString kClock = QStringLiteral("clock");
const QString kHelp = QStringLiteral("help");
const QString kDatabase = QStringLiteral("database");
const QString kVersion = QStringLiteral("version");

const char* const kUsage =
    "使い方: zeltamora [オプション]\n"
    "オプションなしで起動すると、ウィンドウを開きます。\n"
    "\n"
    "  --backup                   バックアップを今すぐ作り、そのパスを表示します\n"
    "  --list-backups             バックアップを1行に1つずつ表示します\n"
    "  --restore ファイル         ファイルの内容に戻します (起動中は使えません)\n"
    "  --import ファイル          ファイルの記録を取り込みます (形式は中身で見分けます):\n"
    "%1"
    "      --dry-run              数えるだけで、何も書き込みません (起動中も使えます)\n"
    "      --overwrite            今の挑戦の登録済みの日も上書きします\n"
    "      --csv-columns 列       CSV の列 (例: date=1,steps=2,weight=3,bfp=4,memo=5)\n"
    "      --encoding 文字コード  CSV の文字コード (utf-8 または cp932)\n"
    "      --header-line N        CSV の見出しの行 (1 から。ふだんは自動で見つけます)\n"
    "      --clock utc|local      Fitbit の分ごとの歩数 (steps-*.json) の時刻の基準\n"
    "                             (ふだんは utc。local はこの PC の時刻)\n"
    "  --status                   今の挑戦の位置と到着の予測を「名前=値」の行で表示します\n"
    "  --report-pdf 開始日 終了日 ファイル\n"
    "                             期間 (年-月-日、例 2026-11-01) の健康レポートを PDF "
    "ファイルに書き出します (起動中も使えます)\n"
    "  --database ファイル        qvzelta.nx1 の代わりに使うデータベースファイル (あるものに限る)\n"
    "  -h, --help                 この説明を表示します\n"
    "  -v, -V, --version          版を表示します\n"
    "\n"
    "終了ステータス: 0 成功、1 失敗 (理由はエラー出力に)、2 コマンドラインの誤り、\n"
    "128 + シグナル番号 (Ctrl+C で 130) 中断 (書きかけのものは残しません)\n";

// The formats read, from their one list, as lines of the help under its option's text: a
// terminal of 100 columns, a character beyond ASCII taking two.
QString formatLines() {
    const QString indent(29, u' ');
    constexpr int kWidth = 100;
    const auto columns = [](const QString& text) {
        int n = 0;
        for (const QChar c : text) n += c.unicode() < 0x80 ? 1 : 2;
        return n;
    };
    QString lines, line;
    for (const auto& format : imports::formats()) {
        const QString name = format->name() + u'、';
        if (!line.isEmpty() && columns(indent + line + name) > kWidth) {
            lines += indent + line + u'\n';
            line.clear();
        }
        line += name;
    }
    line.chop(1);  // the last name ends the list
    return lines + indent + line + u'\n';
}

const QString kMoreHelp = QStringLiteral("詳しくは zeltamora --help を見てください");

// Qt's own options of a window program, read by Qt when the window opens: with a value, then
// without. Accepted here so that they are not taken for mistakes.
constexpr const char* kQtValueOptions[] = {"platform",      "platformpluginpath",
                                           "platformtheme", "plugin",
                                           "qmljsdebugger", "qwindowgeometry",
                                           "qwindowicon",   "qwindowtitle",
                                           "session",       "display",
                                           "geometry",      "style",
                                           "stylesheet",    "name",
                                           "title",         "visual"};
constexpr const char* kQtFlagOptions[] = {"reverse", "widgetcount", "nograb",
                                          "dograb",  "sync",        "testability"};

void describe(QCommandLineParser& parser) {
    // One dash or two name the same option: Qt's own "-platform offscreen" reads as one option
    // with its value, and -h as help.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption({kBackup, QString()});
    parser.addOption({kList, QString()});
    parser.addOption({kRestore, QString(), QStringLiteral("ファイル")});
    parser.addOption({kImport, QString(), QStringLiteral("ファイル")});
    parser.addOption({kStatus, QString()});
    parser.addOption({kReportPdf, QString(), QStringLiteral("開始日")});
    parser.addOption({kDryRun, QString()});
    parser.addOption({kOverwrite, QString()});
    parser.addOption({kColumns, QString(), QStringLiteral("列")});
    parser.addOption({kHeaderLine, QString(), QStringLiteral("N")});
    parser.addOption({kEncoding, QString(), QStringLiteral("文字コード")});
    parser.addOption({kClock, QString(), QStringLiteral("utc|local")});
    parser.addOption({kDatabase, QString(), QStringLiteral("ファイル")});
    parser.addOption({{QStringLiteral("h"), kHelp}, QString()});
    parser.addOption({{QStringLiteral("v"), QStringLiteral("V"), kVersion}, QString()});
    for (const char* name : kQtValueOptions)
        parser.addOption({QString::fromLatin1(name), QString(), QStringLiteral("value")});
    for (const char* name : kQtFlagOptions)
        parser.addOption({QString::fromLatin1(name), QString()});
}

int commandsAsked(const QCommandLineParser& parser) {
    return int(parser.isSet(kBackup)) + int(parser.isSet(kList)) + int(parser.isSet(kRestore)) +
           int(parser.isSet(kImport)) + int(parser.isSet(kStatus)) + int(parser.isSet(kReportPdf));
}

// An option as the user wrote it (-x, --bogus=1), for the message.
QString asWritten(const QStringList& arguments, const QString& name) {
    for (const QString& a : arguments.mid(1)) {
        const QString bare = a.section(u'=', 0, 0);
        if (bare.startsWith(u'-') && QStringView(bare).mid(bare.startsWith(u"--") ? 2 : 1) == name)
            return bare;
    }
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

const QString kOneCommand = QStringLiteral(
    "zeltamora: --backup、--list-backups、--restore ファイル、--import ファイル、--status、"
    "--report-pdf 開始日 終了日 ファイル のどれか1つを指定してください");

// Reads the arguments into the parser; what is wrong with them, empty when nothing is.
QString readArguments(QCommandLineParser& parser, const QStringList& arguments) {
    describe(parser);
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return QStringLiteral("zeltamora: 不明なオプションです: %1")
                .arg(asWritten(arguments, unknown.first()));
        return QStringLiteral("zeltamora: コマンドラインを解釈できません: %1")
            .arg(parser.errorText());
    }
    if (parser.isSet(kHelp) || parser.isSet(kVersion)) return {};
    if (commandsAsked(parser) > 1) return kOneCommand;
    // The report's end and file follow its start.
    const QStringList positional = parser.positionalArguments();
    const qsizetype expected = parser.isSet(kReportPdf) ? 2 : 0;
    if (parser.isSet(kReportPdf) && positional.size() < expected)
        return QStringLiteral(
            "zeltamora: --report-pdf には 開始日 終了日 ファイル の3つを"
            "指定してください");
    if (positional.size() > expected)
        return QStringLiteral("zeltamora: 余分な引数があります: %1").arg(positional[expected]);
    for (const QString& option : {kDryRun, kOverwrite, kColumns, kEncoding, kHeaderLine, kClock})
        if (parser.isSet(option) && !parser.isSet(kImport))
            return QStringLiteral("zeltamora: --%1 は --import ファイル と一緒に指定してください")
                .arg(option);
    return {};
}

QString entryLine(const backups::Entry& e) {
    QStringList fields = {e.takenAt.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")),
                          backups::kindText(e.kind)};
    if (e.summary)
        fields << QStringLiteral("記録 %1 件").arg(e.summary->records)
               << QStringLiteral("最終記録日 %1")
                      .arg(e.summary->lastDay.isEmpty() ? QStringLiteral("なし")
                                                        : e.summary->lastDay)
               << QStringLiteral("挑戦 %1 回目").arg(e.summary->challenge);
    else
        fields << QStringLiteral("読めません (%1)").arg(e.problem);
    fields << sizeText(e.bytes)
           << (e.verified ? QStringLiteral("確認済み") : QStringLiteral("未確認"))
           << QDir::toNativeSeparators(e.path);
    return fields.join(u'\t');
}
}  // namespace

namespace {
// Works on a copy of one moment of the file (it writes nothing and may run beside the window);
// a failure met there is said of the user's file, not of the copy.
int onReadingCopy(const QString& database, const std::function<int(RecordStore&)>& work) {
    const backups::ReadingCopy reading(database);
    try {
        RecordStore store(RecordStore::File{reading.path()});
        store.database().requireIntact();
        return work(store);
    } catch (const AppError& e) {
        throw reading.ofDatabase(e);
    }
}

// The longest a reading of another program's file may take before it is given up: far more
// than any export people make needs (ZELTAMORA_READ_LIMIT_SECONDS sets another).
int readingLimitSeconds() {
    const int set = qEnvironmentVariableIntValue("ZELTAMORA_READ_LIMIT_SECONDS");
    return set > 0 ? set : 600;
}

imports::SourceRead readOutsideFile(const QString& path, const imports::ReadOptions& options) {
    const int limit = readingLimitSeconds();
    const QDeadlineTimer deadline{std::chrono::seconds{limit}};
    try {
        return imports::readSource(path, options,
                                   [&](qint64, qint64) { return !deadline.hasExpired(); });
    } catch (const imports::Cancelled&) {
        throw AppError(QStringLiteral("\"%1\" を %2 秒以内に読み終えられないため、読むのを"
                                      "やめました。何も書き込んでいません")
                           .arg(QDir::toNativeSeparators(path))
                           .arg(limit));
    }
}

int importFile(const QCommandLineParser& parser, const QString& database, const Clock& clock,
               QTextStream& out, QTextStream& err) {
    imports::ReadOptions options;
    const QString encoding = parser.value(kEncoding).toLower();
    if (encoding == u"utf-8" || encoding == u"utf8") {
        options.encoding = imports::Encoding::Utf8;
    } else if (encoding == u"cp932" || encoding == u"shift_jis") {
        options.encoding = imports::Encoding::Cp932;
    } else if (!encoding.isEmpty()) {
        err << QStringLiteral("文字コード \"%1\" は使えません (utf-8 または cp932)").arg(encoding)
            << Qt::endl;
        return 1;
    }
    if (parser.isSet(kHeaderLine)) {
        bool number = false;
        options.headerLine = parser.value(kHeaderLine).toInt(&number);
        if (!number || options.headerLine < 1) {
            err << QStringLiteral("見出しの行 \"%1\" を読めません (1 以上の整数)")
                       .arg(parser.value(kHeaderLine))
                << Qt::endl;
            return 1;
        }
    }
    if (parser.isSet(kClock)) {
        const QString zone = parser.value(kClock).toLower();
        if (zone != u"utc" && zone != u"local") {
            err << QStringLiteral("時刻の基準 \"%1\" は使えません (utc または local)")
                       .arg(parser.value(kClock))
                << Qt::endl;
            return 1;
        }
        options.clock = zone == u"utc" ? imports::WrittenZone::Utc : imports::WrittenZone::Local;
    }
    if (parser.isSet(kColumns)) {
        options.columns = imports::parseColumns(parser.value(kColumns));
        if (!options.columns) {
            err << QStringLiteral(
                       "列の指定 \"%1\" を読めません (例: date=1,steps=2,weight=3,bfp=4)")
                       .arg(parser.value(kColumns))
                << Qt::endl;
            return 1;
        }
    }
    // A dry run writes nothing, so it needs no lock: it plans against a private copy of one
    // moment of the file and may run while the window is open.
    const bool dryRun = parser.isSet(kDryRun);
    const QDateTime now = clock.now();
    const QString path = parser.value(kImport);
    imports::ImportPlan plan;
    const auto planAndApply = [&](RecordStore& store) {
        plan = imports::planAgainst(store, readOutsideFile(path, options), now,
                                    parser.isSet(kOverwrite));
        if (!dryRun) imports::applyPlan(store, plan, now);
        return 0;
    };
    if (dryRun) {
        onReadingCopy(database, planAndApply);
    } else {
        RecordStore store(RecordStore::File{database});
        backups::removeLeftovers(database);  // what a crash left: the lock is ours now
        store.database().requireIntact();
        endsWith(wholechange::Change::Records);
        planAndApply(store);
    }
    // Only counts that came true (or would, for a dry run): a failure above prints none.
    for (const imports::Outcome outcome : imports::kOutcomes)
        out << imports::outcomeKey(outcome) << u'=' << plan.count(outcome) << Qt::endl;
    // A dry run also says what each day would be and which rows or sources made it.
    if (dryRun)
        for (const imports::PlannedDay& day : plan.days)
            out << (day.day.isValid() ? day.day.toString(Qt::ISODate) : QStringLiteral("-")) << u' '
                << imports::outcomeKey(day.outcome) << u' ' << day.detail << Qt::endl;
    return 0;
}
}  // namespace

namespace {
// A date of the forecast for scripts: yyyy-MM-dd, today for a place already reached, empty when
// there is none.
QString statusDate(const forecast::Arrival& arrival, const QDate& today) {
    switch (arrival.kind) {
        case forecast::Arrival::Kind::Dated:
            return arrival.date.toString(Qt::ISODate);
        case forecast::Arrival::Kind::Reached:
            return today.toString(Qt::ISODate);
        case forecast::Arrival::Kind::NoPace:
        case forecast::Arrival::Kind::BeyondDates:
            break;
    }
    return {};
}

int printStatusOf(RecordStore& store, const Clock& clock, QTextStream& out) {
    const Profile profile = store.currentProfile();
    const QDate today = clock.now().date();
    const progress::Progress p = progress::updateProgress(
        {store.challengeTotals(profile.chaCount), profile.pace, store.routePoints(), false});
    const forecast::Forecast f = forecast::forecastOf(
        p, store.paceRecords(profile.chaCount, today, forecast::kPaceDays), today);
    const std::pair<const char*, QString> lines[] = {
        {"challenge", QString::number(profile.chaCount)},
        {"walked_km", p.walkedKm.toText()},
        {"next_point", p.nextPoint},
        {"next_point_km", p.nextPointKm.toText()},
        {"pace_km_per_day", f.pace.days > 0 ? f.pace.perDay().toText() : QString()},
        {"next_point_date", statusDate(f.nextPoint, today)},
        {"goal_km", f.goalKm.toText()},
        {"goal_date", statusDate(f.goal, today)},
    };
    for (const auto& [key, value] : lines) out << key << u'=' << value << Qt::endl;
    return 0;
}

// Reads one moment of the file in place, so it writes nothing, may run beside the window and
// costs the same whatever the file's size; a file that reading would have to change (a journal
// or log left beside it) is read through a copy instead.
int printStatus(const QString& database, const Clock& clock, QTextStream& out) {
    if (std::unique_ptr<Database> reading = Database::openReading(database)) {
        RecordStore store(std::move(reading));
        return printStatusOf(store, clock, out);
    }
    return onReadingCopy(database,
                         [&](RecordStore& store) { return printStatusOf(store, clock, out); });
}
}  // namespace

namespace {
// A day as the command line gives it: yyyy-MM-dd; invalid otherwise.
QDate isoDay(const QString& text) {
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
}

// Reads a copy of one moment of the file, as --status does: it may run beside the window.
int writeReportPdf(const QCommandLineParser& parser, const QString& database, const Clock& clock,
                   QTextStream& out, QTextStream& err) {
    const QStringList rest = parser.positionalArguments();
    const QDate first = isoDay(parser.value(kReportPdf));
    const QDate last = isoDay(rest[0]);
    if (const QString problem = health::periodProblem(first, last); !problem.isEmpty()) {
        err << problem << Qt::endl;
        return 1;
    }
    const QString target = QFileInfo(rest[1]).absoluteFilePath();
    if (const auto problem = csv::exportTargetProblem(
            target, csv::programFiles(database, QFileInfo(database).absolutePath()))) {
        err << *problem << Qt::endl;
        return 1;
    }
    endsWith(wholechange::Change::Output);
    const int status = onReadingCopy(database, [&](RecordStore& store) {
        const HealthReport report(store.database(),
                                  healthReportContent(store, first, last, clock.now().date()));
        if (const auto failure = saveHealthReportPdf(report, target)) {
            err << *failure << Qt::endl;
            return 1;
        }
        return 0;
    });
    if (status != 0) return status;
    out << QStringLiteral("健康レポートを書き出しました: %1").arg(QDir::toNativeSeparators(target))
        << Qt::endl;
    return 0;
}
}  // namespace

QString namedDatabaseProblem(const QString& path) {
    const QFileInfo file(path);
    if (!file.exists())
        return QStringLiteral("データベースファイル \"%1\" が見つかりません")
            .arg(QDir::toNativeSeparators(path));
    if (file.isDir())
        return QStringLiteral("\"%1\" はフォルダーです。データベースファイルを指定してください")
            .arg(QDir::toNativeSeparators(path));
    if (!file.isFile())
        return QStringLiteral("\"%1\" は通常のファイルではないため、データベースとして使えません")
            .arg(QDir::toNativeSeparators(path));
    return {};
}

QString databaseFileOption(const QStringList& arguments) {
    QCommandLineParser parser;
    readArguments(parser, arguments);
    if (!parser.isSet(kDatabase)) return {};
    const QString named = parser.value(kDatabase);
    return named.isNull() ? QStringLiteral("") : named;  // named, though empty: said as missing
}

Request requestOf(const QStringList& arguments) {
    QCommandLineParser parser;
    if (!readArguments(parser, arguments).isEmpty() || parser.isSet(kHelp) ||
        parser.isSet(kVersion))
        return Request::Answer;
    return commandsAsked(parser) == 1 ? Request::Command : Request::Window;
}

bool drawsPages(const QStringList& arguments) {
    QCommandLineParser parser;
    return readArguments(parser, arguments).isEmpty() && parser.isSet(kReportPdf);
}

QString sentence(QString line) {
    while (line.endsWith(u'.') || line.endsWith(u' ')) line.chop(1);
    if (line.isEmpty() || line.endsWith(u'。')) return line;
    return line + u'。';
}

namespace {
// Runs what writes the error stream, then puts each of its lines there as a sentence.
int withSentences(QTextStream& err, const std::function<int(QTextStream&)>& work) {
    QString said;
    QTextStream collected(&said);
    const int status = work(collected);
    collected.flush();
    for (const QString& line : said.split(u'\n', Qt::SkipEmptyParts))
        err << sentence(line) << Qt::endl;
    return status;
}

int answerTo(const QStringList& arguments, QTextStream& out, QTextStream& err);
int runCommand(const QStringList& arguments, const QString& databaseFolder, const Clock& clock,
               QTextStream& out, QTextStream& err);
}  // namespace

int answer(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    return withSentences(err, [&](QTextStream& e) { return answerTo(arguments, out, e); });
}

int run(const QStringList& arguments, const QString& databaseFolder, const Clock& clock,
        QTextStream& out, QTextStream& err) {
    return withSentences(
        err, [&](QTextStream& e) { return runCommand(arguments, databaseFolder, clock, out, e); });
}

namespace {
int answerTo(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QCommandLineParser parser;
    if (const QString problem = readArguments(parser, arguments); !problem.isEmpty()) {
        err << problem << Qt::endl << kMoreHelp << Qt::endl;
        return 2;
    }
    if (parser.isSet(kHelp))
        out << QString::fromUtf8(kUsage).arg(formatLines()) << Qt::flush;
    else if (parser.isSet(kVersion))
        out << QStringLiteral("Zeltamora %1").arg(QStringLiteral(ZELTAMORA_VERSION)) << Qt::endl;
    return 0;
}

int runCommand(const QStringList& arguments, const QString& databaseFolder, const Clock& clock,
               QTextStream& out, QTextStream& err) {
    switch (requestOf(arguments)) {
        case Request::Answer:
            return answerTo(arguments, out, err);
        case Request::Window:
            err << kOneCommand << Qt::endl << kMoreHelp << Qt::endl;
            return 2;
        case Request::Command:
            break;
    }
    QCommandLineParser parser;
    readArguments(parser, arguments);
    QString database = schema::databaseFileIn(databaseFolder);
    if (parser.isSet(kDatabase)) {
        database = QFileInfo(parser.value(kDatabase)).absoluteFilePath();
        if (const QString problem = namedDatabaseProblem(database); !problem.isEmpty()) {
            err << problem << Qt::endl;
            return 1;
        }
    }
    // The file itself, every link followed: its lock, its backups and a restore's rename all
    // belong beside it, however its path was spelt.
    database = canonicalFile(database);
    // Copies of the records and partial outputs that a killed run left: this run is the next.
    runfolder::noteOutputsBeside(QFileInfo(database).absolutePath());
    runfolder::removeAbandoned();
    try {
        if (parser.isSet(kBackup)) {
            endsWith(wholechange::Change::Backup);
            const QString path = backups::make(database, clock.now(), backups::Kind::Automatic);
            backups::thin(database, clock.now(), path);
            const int later = backups::countAfter(backups::list(database), clock.now());
            out << QStringLiteral("バックアップを作りました: %1")
                       .arg(QDir::toNativeSeparators(path))
                << (later > 0 ? QStringLiteral(" (時計より後の日時のバックアップ %1 件は"
                                               "削除していません。時計を確かめてください)")
                                    .arg(later)
                              : QString())
                << Qt::endl;
        } else if (parser.isSet(kList)) {
            const std::vector<backups::Entry> entries = backups::list(database);
            if (entries.empty()) out << QStringLiteral("バックアップはありません") << Qt::endl;
            for (const backups::Entry& e : entries) out << entryLine(e) << Qt::endl;
        } else if (parser.isSet(kImport)) {
            return importFile(parser, database, clock, out, err);
        } else if (parser.isSet(kStatus)) {
            return printStatus(database, clock, out);
        } else if (parser.isSet(kReportPdf)) {
            return writeReportPdf(parser, database, clock, out, err);
        } else {
            const backups::Candidate candidate(parser.value(kRestore), database);
            endsWith(wholechange::Change::Restore);
            const QString kept = backups::restoreClosed(candidate, database, clock.now());
            out << QStringLiteral("%1 の内容に戻しました (記録 %2 件)。")
                       .arg(QDir::toNativeSeparators(candidate.path()))
                       .arg(candidate.summary().records)
                << (kept.isEmpty() ? QString()
                                   : QStringLiteral("元のデータの写し: %1")
                                         .arg(QDir::toNativeSeparators(kept)))
                << Qt::endl;
        }
    } catch (const DatabaseInUse&) {
        err << QStringLiteral(
                   "起動中の Zeltamora がデータベースを使っているため、実行できません。"
                   "Zeltamora を終了してから、もう一度実行してください")
            << Qt::endl;
        return 1;
    } catch (const AppError& e) {
        err << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}

}  // namespace

}  // namespace commandline
