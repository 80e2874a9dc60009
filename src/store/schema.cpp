/*
 * Builds the SQL text for creating, filling, reading and updating the database's tables, without
 * touching a database itself. Constant field arrays drive it: their order becomes the column order
 * of each new table and the order of names and placeholders in the row statements, so one edit to
 * an array changes them all. The index statements are the exception, since they spell out table
 * and column names by hand and must be edited along with the arrays.
 */
#include "store/schema.h"

#include <QDir>
#include <array>

namespace schema {

// The folder is made absolute first, so the result keeps pointing at the same file if the working
// directory changes later.
QString databaseFileIn(const QString& folder) {
    return QDir(QDir(folder).absolutePath()).filePath(QString::fromLatin1(kDatabaseFileName));
}

namespace {
constexpr std::array kRoute = {
    Field{"stn_number", FieldKind::Integer},
    Field{"stn_name", FieldKind::Text},
    Field{"stn_read", FieldKind::Text},
    Field{"distance", FieldKind::Decimal4},
    Field{"during_distance", FieldKind::Decimal4},
    Field{"prefecture", FieldKind::Text},
    Field{"stn_address", FieldKind::Text},
    Field{"company_name", FieldKind::Text},
    Field{"line_name", FieldKind::Text},
};

// Renaming rcd_dateInt, rcd_date, rcd_footstep, rcd_ym or another indexed field here also means
// renaming it in createStatements(), or creating the index fails.
constexpr std::array kWalkRecord = {
    Field{"cha_count", FieldKind::Integer},
    Field{"rcd_date", FieldKind::DateTime},
    Field{"rcd_dateInt", FieldKind::Integer},
    Field{"rcd_youbi", FieldKind::Text},
    Field{"rcd_ym", FieldKind::Text},
    Field{"rcd_footstep", FieldKind::Integer},
    Field{"tgt_footstep", FieldKind::Integer},
    Field{"footstep_rate", FieldKind::Decimal4},
    Field{"rcd_pace", FieldKind::Integer},
    Field{"rcd_km", FieldKind::Decimal4},
    Field{"rcd_heigh", FieldKind::Decimal4},
    Field{"rcd_weight", FieldKind::Decimal4},
    Field{"bmi", FieldKind::Decimal4},
    Field{"bfp", FieldKind::Decimal4},
    Field{"rcd_age", FieldKind::Integer},
    Field{"diary", FieldKind::Text},
    Field{"rcd_date_time", FieldKind::DateTime},
};

constexpr std::array kProfile = {
    Field{"bsc_name", FieldKind::Text},          Field{"bsc_birthday", FieldKind::DateTime},
    Field{"bsc_heigh", FieldKind::Decimal4},     Field{"bsc_weight", FieldKind::Decimal4},
    Field{"bsc_pace", FieldKind::Integer},       Field{"tgt_footstep", FieldKind::Integer},
    Field{"bsc_date_time", FieldKind::DateTime}, Field{"tgt_km", FieldKind::Decimal4},
    Field{"cha_footstep", FieldKind::Decimal4},  Field{"use_weight", FieldKind::Integer},
    Field{"use_bfp", FieldKind::Integer},        Field{"cha_count", FieldKind::Integer},
};

constexpr std::array kUsageLog = {
    Field{"start_date_time", FieldKind::DateTime},
    Field{"end_date_time", FieldKind::DateTime},
    Field{"input_time", FieldKind::Duration},
};

// Dates are TEXT, so SQLite compares and indexes them as strings, not as points in time. The
// switch has no default, which lets a compiler warn when a new kind is missing; the last return
// only serves a value outside the enum.
QString sqlType(FieldKind kind) {
    switch (kind) {
        case FieldKind::Integer:
        case FieldKind::Decimal4:
        case FieldKind::Duration:
            return QStringLiteral("INTEGER");
        case FieldKind::DateTime:
        case FieldKind::Text:
            return QStringLiteral("TEXT");
    }
    return QStringLiteral("TEXT");
}

// The table name is quoted because it may hold a colon. The usage log gives CREATE TABLE
// "qvzelta:gcount" (start_date_time TEXT, end_date_time TEXT, input_time INTEGER). No key is
// declared, so rows are identified by SQLite's implicit rowid.
QString createTable(const char* table, std::span<const Field> fields) {
    QStringList columns;
    for (const Field& f : fields) columns << QString::fromLatin1(f.name) + u' ' + sqlType(f.kind);
    return QStringLiteral("CREATE TABLE \"%1\" (%2)")
        .arg(QString::fromLatin1(table), columns.join(u", "));
}
}  // namespace

std::span<const Field> routeFields() { return kRoute; }
std::span<const Field> walkRecordFields() { return kWalkRecord; }
std::span<const Field> profileFields() { return kProfile; }
std::span<const Field> usageLogFields() { return kUsageLog; }

// The array is static because the returned span only points into it.
std::span<const std::pair<const char*, std::span<const Field>>> tablesWithFields() {
    static const std::pair<const char*, std::span<const Field>> all[] = {
        {kRouteTable, kRoute},
        {kWalkRecordTable, kWalkRecord},
        {kProfileTable, kProfile},
        {kUsageLogTable, kUsageLog}};
    return all;
}

QStringList tablesInOpeningOrder() {
    return {QString::fromLatin1(kUsageLogTable), QString::fromLatin1(kRouteTable),
            QString::fromLatin1(kWalkRecordTable), QString::fromLatin1(kProfileTable)};
}

// Each placeholder is its field's name after a colon, so values are bound by name:
// (start_date_time,…) VALUES (:start_date_time,…). The rowid is not listed, so SQLite assigns it.
QString insertStatement(const char* table, std::span<const Field> fields) {
    QStringList names, placeholders;
    for (const Field& f : fields) {
        names << QString::fromLatin1(f.name);
        placeholders << u':' + QString::fromLatin1(f.name);
    }
    return QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
        .arg(QString::fromLatin1(table), names.join(u','), placeholders.join(u','));
}

namespace {
QStringList fieldNames(std::span<const Field> fields) {
    QStringList names;
    for (const Field& f : fields) names << QString::fromLatin1(f.name);
    return names;
}
}  // namespace

// The key names both the column and its parameter: rcd_dateInt gives WHERE
// rcd_dateInt=:rcd_dateInt. A key without a unique index may match several rows.
QString rowWithIdStatement(const char* table, std::span<const Field> fields, const char* key) {
    return QStringLiteral("SELECT rowid AS zz_row,%2 FROM \"%1\" WHERE %3=:%3")
        .arg(QString::fromLatin1(table), fieldNames(fields).join(u','), QString::fromLatin1(key));
}

// The template supplies the first colon and the join the others, so fields a, b, c become
// :a,:b,:c. Inserting fails if the rowid is already taken.
QString insertWithIdStatement(const char* table, std::span<const Field> fields) {
    const QStringList names = fieldNames(fields);
    return QStringLiteral("INSERT INTO \"%1\" (rowid,%2) VALUES (:zz_row,:%3)")
        .arg(QString::fromLatin1(table), names.join(u','), names.join(QStringLiteral(",:")));
}

// The field used to find the row is set as well. A rowid that no longer exists updates nothing and
// raises no error.
QString updateByIdStatement(const char* table, std::span<const Field> fields) {
    QStringList sets;
    for (const QString& name : fieldNames(fields)) sets << name + QStringLiteral("=:") + name;
    return QStringLiteral("UPDATE \"%1\" SET %2 WHERE rowid=:zz_row")
        .arg(QString::fromLatin1(table), sets.join(u','));
}

// Without NOT INDEXED, SQLite could answer from an index, which also holds rowids, and never read
// the table. An empty table gives no row, not an error.
QString firstRowStatement(const QString& table) {
    return QStringLiteral("SELECT rowid FROM \"%1\" NOT INDEXED LIMIT 1").arg(table);
}

// Tables come before the indexes that refer to them. There is no IF NOT EXISTS, so running these
// on a database that already has the tables fails. The unique index still admits several rows
// whose rcd_dateInt is NULL. The challenge and month indexes carry further columns after their
// leading one, so a query using only those columns can be answered from the index alone.
QStringList createStatements() {
    return {
        createTable(kRouteTable, kRoute),
        createTable(kWalkRecordTable, kWalkRecord),
        createTable(kProfileTable, kProfile),
        createTable(kUsageLogTable, kUsageLog),
        // One record per day, and the key by which a day's record is found.
        QStringLiteral(
            "CREATE UNIQUE INDEX \"qvrecord_dateint\" ON \"qvzelta:qvrecord\" (rcd_dateInt)"),
        // Ordered indexes matching the display statements, so rows stream in order.
        QStringLiteral("CREATE INDEX \"qvrecord_date\" ON \"qvzelta:qvrecord\" (rcd_date)"),
        QStringLiteral("CREATE INDEX \"qvrecord_best\" ON \"qvzelta:qvrecord\" (rcd_footstep DESC, "
                       "rcd_date ASC)"),
        QStringLiteral("CREATE INDEX \"qvrecord_worst\" ON \"qvzelta:qvrecord\" (rcd_footstep ASC, "
                       "rcd_date ASC)"),
        QStringLiteral(
            "CREATE INDEX \"qvrecord_challenge\" ON \"qvzelta:qvrecord\" "
            "(cha_count, rcd_date, rcd_footstep, rcd_km, rcd_pace, rcd_weight, bmi, bfp)"),
        QStringLiteral("CREATE INDEX \"qvrecord_month\" ON \"qvzelta:qvrecord\" "
                       "(rcd_ym, rcd_footstep, tgt_footstep, rcd_km, rcd_weight, bmi, bfp)"),
    };
}

// The name is the text between the first pair of quotes: CREATE INDEX "qvrecord_date" ON … yields
// qvrecord_date. The search is case-sensitive, so a table or field name containing INDEX in
// capitals would wrongly let its table through.
QStringList indexNames() {
    QStringList names;
    for (const QString& statement : createStatements())
        if (statement.contains(u"INDEX")) names << statement.section(u'"', 1, 1);
    return names;
}

}  // namespace schema
