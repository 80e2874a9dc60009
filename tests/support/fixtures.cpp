/*
 * Gives tests their data and the means to read results back. TestFolder supplies a database file,
 * insertDays and walkDay make days for it as SQL or as a record, and sqlOn runs a statement on the
 * file through a connection of its own; damageRootPage and storedRows are built on sqlOn. A
 * database fixture that cannot be prepared ends the program through qFatal. The poppler helpers
 * read PDF files with outside tools, by a direct start on POSIX systems and through Wine on
 * Windows.
 */
#include "support/fixtures.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>

#include "store/queryresult.h"
#include "store/schema.h"

TestFolder::TestFolder() {
    if (!QFile::copy(QStringLiteral(ZELTAMORA_SHIPPED_DB), databasePath()))
        qFatal("cannot copy the shipped database");
    // The copy takes over the source's permissions, which may be read-only; the tests need to
    // write to it.
    QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner);
}

QString TestFolder::databasePath() const { return schema::databaseFileIn(dir_.path()); }

int fileMode(const QString& path) {
#ifdef _WIN32
    Q_UNUSED(path);
    return -1;
#else
    // The mask drops the file type: a regular file's 0100600 becomes 0600.
    struct stat s {};
    return ::lstat(QFile::encodeName(path).constData(), &s) == 0 ? int(s.st_mode & 0777) : -1;
#endif
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void damageRootPage(const QString& databasePath, const QString& tableOrIndex) {
    const QStringList root = sqlOn(
        databasePath,
        QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '%1'").arg(tableOrIndex));
    const QStringList pageSize = sqlOn(databasePath, QStringLiteral("PRAGMA page_size"));
    QFile f(databasePath);
    // Exactly one row is wanted, so a misspelt name stops here instead of damaging some other
    // page.
    if (root.size() != 1 || !f.open(QIODevice::ReadWrite)) qFatal("cannot damage the fixture");
    // SQLite numbers pages from 1: root page 5 with pages of 4096 bytes starts at byte 16384. The
    // 64 bytes cover the page's header, where 0xff is no valid page type.
    f.seek((root[0].toLongLong() - 1) * pageSize.value(0).toLongLong());
    f.write(QByteArray(64, '\xff'));
}

QStringList sqlOn(const QString& databasePath, const QString& statement) {
    static std::atomic<int> counter{0};
    // Connection names are shared by the whole process, and adding one already in use would
    // replace that connection; the atomic counter keeps them apart across threads too.
    const QString name = QStringLiteral("fixture-%1").arg(++counter);
    QStringList rows;
    {
        // The query and the connection object must be gone before removeDatabase, so they live in
        // this inner block.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databasePath);
        if (!db.open()) qFatal("cannot open fixture database");
        QSqlQuery q(db);
        if (!q.exec(statement)) qFatal("%s", qPrintable(q.lastError().text() + u' ' + statement));
        while (q.next())
            rows << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// Day i has 1000 + i steps and a distance of 7 ten-thousandths of a km per step: i = 3 is
// 2009-01-04 with 1003 steps and 7021, that is 0.7021 km. count must be at least 1, or VALUES has
// no rows. The memo goes into a quoted SQL text as it is, so a single quote in it must come
// doubled.
QString insertDays(int first, int count, const QString& memo) {
    QStringList values;
    for (int i = first; i < first + count; ++i) {
        const QDate d = QDate(2009, 1, 1).addDays(i);
        values << QStringLiteral(
                      "(1,'%1 "
                      "00:00:00',%2,'x','%3',%4,8000,0,70,%5,1700000,650000,224913,200000,39,'%6','"
                      "%1 00:00:00')")
                      .arg(d.toString("yyyy-MM-dd"), d.toString("yyyyMMdd"), d.toString("yyyy/MM"))
                      .arg(1000 + i)
                      .arg((1000 + i) * 7)
                      .arg(QString(memo).replace("%1", QString::number(i)));
    }
    return QStringLiteral(
               R"(INSERT INTO "qvzelta:qvrecord" (cha_count,rcd_date,rcd_dateInt,rcd_youbi,rcd_ym,rcd_footstep,tgt_footstep,footstep_rate,rcd_pace,rcd_km,rcd_heigh,rcd_weight,bmi,bfp,rcd_age,diary,rcd_date_time) VALUES )") +
           values.join(',');
}

WalkRecordWrite walkDay(const QDate& date, int steps, const char* weight, const char* bmi,
                        const char* bfp, const QString& memo) {
    // A null text becomes an absent value, not zero.
    auto decimal = [](const char* text) {
        return text ? Decimal4::parse(QString::fromLatin1(text)) : std::nullopt;
    };
    WalkRecordWrite r;
    r.chaCount = 1;
    r.date = date;
    // 2009-07-26 becomes 20090726.
    r.dateInt = date.year() * 10000 + date.month() * 100 + date.day();
    r.youbi = QStringLiteral("日");
    r.ym = date.toString(QStringLiteral("yyyy/MM"));
    r.footstep = steps;
    r.targetFootstep = 8000;
    r.pace = 70;
    // Counted in ten-thousandths: 8000 steps give 56000, or 5.6 km. The steps are widened first so
    // that the product cannot overflow an int.
    r.km = Decimal4::fromCount(std::int64_t{steps} * 7);
    r.heigh = Decimal4::fromInteger(170);
    r.diary = memo;
    r.registeredAt = QDateTime(date, QTime(21, 0));
    r.weight = decimal(weight);
    r.bmi = decimal(bmi);
    r.bfp = decimal(bfp);
    return r;
}

#ifdef _WIN32
namespace {
// A Windows file's name on the system Wine runs on; empty outside Wine.
QString hostPath(const QString& windowsPath) {
    using ToUnix = char*(CDECL*)(LPCWSTR);
    static const auto toUnix = reinterpret_cast<ToUnix>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    if (!toUnix) return {};
    const QString native = QDir::toNativeSeparators(QFileInfo(windowsPath).absoluteFilePath());
    char* unix = toUnix(reinterpret_cast<LPCWSTR>(native.utf16()));
    if (!unix) return {};
    const QString path = QString::fromUtf8(unix);
    // The name was allocated on the process heap, so it is freed there, once path holds a copy.
    HeapFree(GetProcessHeap(), 0, unix);
    return path;
}
}  // namespace

bool popplerHas(const QString& tool) {
    // The build machine's file system is Wine's Z: drive.
    return !hostPath(QStringLiteral("C:/")).isEmpty() &&
           QFileInfo::exists(QStringLiteral("Z:/usr/bin/") + tool);
}

QString popplerSays(const QString& tool, const QStringList& arguments) {
    if (!popplerHas(tool)) return {};
    QTemporaryDir said;
    // Arguments naming an existing file are translated; options pass unchanged.
    QStringList hostArguments;
    for (const QString& argument : arguments)
        hostArguments << (QFileInfo::exists(argument) ? hostPath(argument) : argument);
    const QString out = hostPath(said.path()) + QStringLiteral("/out");
    // start /unix hands neither the output nor the status back: the shell leaves them in files,
    // the status last, once the output is whole.
    QProcess p;
    // The shell gets the tool as $0 and the arguments as $@, so blanks in them need no further
    // quoting.
    p.start(
        QStringLiteral("start.exe"),
        QStringList{"/wait", "/unix", "/bin/sh", "-c",
                    "\"$0\" \"$@\" > \"" + out + "\" 2>/dev/null; echo $? > \"" + out + ".status\"",
                    QStringLiteral("/usr/bin/") + tool} +
            hostArguments);
    p.waitForFinished(kPatientMs);
    const QString status = QDir(said.path()).filePath(QStringLiteral("out.status"));
    // start may return before the status file can be seen. When the time runs out, whatever was
    // printed so far is read.
    for (int waited = 0; !QFileInfo::exists(status) && waited < kPatientMs; waited += 50)
        QThread::msleep(50);
    QFile printed(QDir(said.path()).filePath(QStringLiteral("out")));
    return printed.open(QIODevice::ReadOnly) ? QString::fromUtf8(printed.readAll()) : QString();
}
#else
bool popplerHas(const QString& tool) { return !QStandardPaths::findExecutable(tool).isEmpty(); }

// The tool's exit status is not looked at: one that fails yields what it wrote to standard output,
// often nothing.
QString popplerSays(const QString& tool, const QStringList& arguments) {
    if (!popplerHas(tool)) return {};
    QProcess p;
    p.start(tool, arguments);
    p.waitForFinished(kPatientMs);
    return QString::fromUtf8(p.readAllStandardOutput());
}
#endif

QString pdfText(const QString& path) {
    return popplerSays(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
}

// Line breaks go as well, so a phrase the reader split over two lines can still be found.
QString withoutBlanks(QString text) {
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    return text.remove(blanks);
}

QStringList resultRows(const QueryResult& result) {
    QStringList rows;
    for (int r = 0; r < result.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < result.columnCount(); ++c) cells << result.text(r, c);
        rows << cells.join(u'|');
    }
    return rows;
}

// sqlOn returns only the first column, so all fields are joined into one. A number 8000 reads
// integer:8000, the same digits as text read text:'8000', and a null reads null:NULL; since quote
// turns a null into text, it does not make the whole row null.
QStringList storedRows(const QString& databasePath, const char* table) {
    QStringList quoted{QStringLiteral("quote(rowid)")};
    for (const auto& [name, fields] : schema::tablesWithFields())
        if (qstrcmp(name, table) == 0)
            for (const schema::Field& f : fields)
                quoted << QStringLiteral("typeof(%1)||':'||quote(%1)").arg(QLatin1String(f.name));
    return sqlOn(databasePath,
                 QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid")
                     .arg(quoted.join(QStringLiteral("||'|'||")), QString::fromLatin1(table)));
}
