#include "app/commandline.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include "app/clock.h"
#include "store/apperror.h"
#include "store/backups.h"
#include "store/filepaths.h"
#include "store/recordstore.h"
#include "store/schema.h"
#include "views/backuppage.h"
#include "walk/importrun.h"

namespace commandline {

namespace {
const QString kBackup = QStringLiteral("backup");
const QString kList = QStringLiteral("list-backups");
const QString kRestore = QStringLiteral("restore");
const QString kImport = QStringLiteral("import");
const QString kDryRun = QStringLiteral("dry-run");
const QString kOverwrite = QStringLiteral("overwrite");
const QString kColumns = QStringLiteral("csv-columns");
const QString kEncoding = QStringLiteral("encoding");
const QString kHeaderLine = QStringLiteral("header-line");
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
    "  --import ファイル          ファイルの記録を取り込みます (ヘルスケアの export.zip / "
    "export.xml、Gadgetbridge のデータベース、CSV)\n"
    "      --dry-run              数えるだけで、何も書き込みません\n"
    "      --overwrite            今の挑戦の登録済みの日も上書きします\n"
    "      --csv-columns 列       CSV の列 (例: date=1,steps=2,weight=3,bfp=4)\n"
    "      --encoding 文字コード  CSV の文字コード (utf-8 または cp932)\n"
    "      --header-line N        CSV の見出しの行 (1 から。ふだんは自動で見つけます)\n"
    "  --database ファイル        qvzelta.nx1 の代わりに使うデータベースファイル (あるものに限る)\n"
    "  --help                     この説明を表示します\n"
    "  --version                  版を表示します\n";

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
    RecordStore store(RecordStore::File{database});
    backups::removeLeftovers(database);  // what a crash left: the lock is ours now
    store.database().requireIntact();
    const QDateTime now = clock.now();
    const imports::SourceRead source = imports::readSource(parser.value(kImport), options);
    const imports::ImportPlan plan =
        imports::planAgainst(store, source, now, parser.isSet(kOverwrite));
    for (const imports::Outcome outcome : imports::kOutcomes)
        out << imports::outcomeKey(outcome) << u'=' << plan.count(outcome) << Qt::endl;
    if (!parser.isSet(kDryRun)) imports::applyPlan(store, plan, now);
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
    const QString option = QStringLiteral("--") + kDatabase;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == option) return arguments.value(i + 1);
        if (arguments[i].startsWith(option + u'=')) return arguments[i].mid(option.size() + 1);
    }
    return {};
}

bool asksForCommand(const QStringList& arguments) {
    for (const QString& a : arguments.mid(1)) {
        for (const QString& option : {kBackup, kList, kRestore, kImport, kHelp, kVersion})
            if (a == QStringLiteral("--") + option ||
                a.startsWith(QStringLiteral("--") + option + u'='))
                return true;
    }
    return false;
}

int run(const QStringList& arguments, const QString& databaseFolder, const Clock& clock,
        QTextStream& out, QTextStream& err) {
    QCommandLineParser parser;
    parser.addOption({kBackup, QStringLiteral("バックアップを今すぐ作り、そのパスを表示します")});
    parser.addOption({kList, QStringLiteral("バックアップを1行に1つずつ表示します")});
    parser.addOption(
        {kRestore, QStringLiteral("ファイルの内容に戻します"), QStringLiteral("ファイル")});
    parser.addOption(
        {kImport, QStringLiteral("ファイルの記録を取り込みます"), QStringLiteral("ファイル")});
    parser.addOption({kDryRun, QStringLiteral("取り込む内容を数えるだけで、何も書き込みません")});
    parser.addOption({kOverwrite, QStringLiteral("今の挑戦の登録済みの日も上書きします")});
    parser.addOption({kColumns, QStringLiteral("CSV の列 (date=N,steps=N,weight=N,bfp=N)"),
                      QStringLiteral("列")});
    parser.addOption(
        {kHeaderLine, QStringLiteral("CSV の見出しの行 (1 から)"), QStringLiteral("N")});
    parser.addOption({kEncoding, QStringLiteral("CSV の文字コード (utf-8 または cp932)"),
                      QStringLiteral("文字コード")});
    parser.addOption(
        {kDatabase, QStringLiteral("使うデータベースファイル"), QStringLiteral("ファイル")});
    parser.addOption({kHelp, QStringLiteral("この説明を表示します")});
    parser.addOption({kVersion, QStringLiteral("版を表示します")});
    if (!parser.parse(arguments)) {
        err << QStringLiteral("コマンドラインを解釈できません: %1").arg(parser.errorText())
            << Qt::endl;
        return 1;
    }
    if (parser.isSet(kHelp)) {
        out << QString::fromUtf8(kUsage) << Qt::flush;
        return 0;
    }
    if (parser.isSet(kVersion)) {
        out << QStringLiteral("Zeltamora %1").arg(QStringLiteral(ZELTAMORA_VERSION)) << Qt::endl;
        return 0;
    }
    const int asked = int(parser.isSet(kBackup)) + int(parser.isSet(kList)) +
                      int(parser.isSet(kRestore)) + int(parser.isSet(kImport));
    if (asked != 1 || !parser.positionalArguments().isEmpty()) {
        err << QStringLiteral(
                   "--backup、--list-backups、--restore ファイル、--import ファイル のどれか1つを"
                   "指定してください")
            << Qt::endl;
        return 1;
    }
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
    try {
        if (parser.isSet(kBackup)) {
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
        } else {
            const backups::Candidate candidate(parser.value(kRestore), database);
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

}  // namespace commandline
