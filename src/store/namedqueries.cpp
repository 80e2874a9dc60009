/*
 * Supplies the SQL statements the program runs by name, each with the kinds its result columns are
 * read as and, for long lists, the statements that fetch one page. Each accessor builds its query
 * on the first call, keeps it in a static local and hands out the same const reference afterwards,
 * so first use from several threads is sound. The column lists link the parts: kindOf searches
 * them by name, while the columnName overloads index them by enumerator, so a list must keep its
 * enum's order. Nothing here runs a statement; callers bind the named parameters, and
 * Database::run refuses a missing or unknown one.
 */
#include "store/namedqueries.h"

#include <QRegularExpression>

#include "store/querycolumns.h"
#include "store/schema.h"

// Finds the first declared column of that name, ignoring case and outer spaces: the lists write
// SUM(rcd_km) where the statements write sum(rcd_km). A name that is not declared reads as Text,
// so a column forgotten in a list raises no error here.
FieldKind NamedQuery::kindOf(const QString& columnName) const {
    const QString wanted = columnName.trimmed();
    for (const ResultColumn& c : columns)
        if (c.name.compare(wanted, Qt::CaseInsensitive) == 0) return c.kind;
    return FieldKind::Text;
}

// A moment not yet set (a profile never saved) is stored as no value.
Param::Param(QString n, const QDateTime& v)
    : name(std::move(n)), value(v.isValid() ? QVariant(textforms::isoText(v)) : QVariant()) {}
// A date alone is bound as the moment its day begins, in the same text form as a full moment, so
// both kinds of parameter compare alike in SQL.
Param::Param(QString n, const QDate& v)
    : name(std::move(n)), value(textforms::isoText(QDateTime(v, QTime(0, 0)))) {}

namespace queries {

namespace {
// Keeps the order of the schema's fields, which nameIn relies on when it turns an enumerator into
// a position.
std::vector<ResultColumn> columnsOf(std::span<const schema::Field> fields) {
    std::vector<ResultColumn> columns;
    for (const auto& f : fields) columns.push_back({QString::fromLatin1(f.name), f.kind});
    return columns;
}

// The text must select all the table's fields, since all of them are declared as its columns. An
// empty countText means that the statement has no count of its own.
NamedQuery overWalkRecords(const char* name, const char* text, const char* countText) {
    return {QString::fromLatin1(name), QString::fromUtf8(text),
            columnsOf(schema::walkRecordFields()), QString::fromUtf8(countText)};
}

// One sort column of a paged list. The direction decides both the ORDER BY and which way the
// comparison with the last row read points.
struct OrderKey {
    const char* column;
    bool descending;
};

// The page statements of a table's rows (`from`: the select of its columns, the rowid as zz_row
// last) in the order of the keys then the rowid, where the filter holds. Each key's column stands
// first in an index of that order, so a page is a seek.
NamedQuery::Pages pagesOf(const char* fromText, const char* filter,
                          std::initializer_list<OrderKey> order) {
    const QString from = QString::fromUtf8(fromText) + u' ';
    // An empty filter leaves the WHERE out altogether; the condition for later pages then brings
    // its own.
    const QString where = *filter ? QStringLiteral("WHERE %1 ").arg(QLatin1String(filter)) : "";
    QStringList orderBy;
    std::vector<QString> keys;
    for (const OrderKey& key : order) {
        orderBy << QLatin1String(key.column) + (key.descending ? " DESC" : "");
        keys.push_back(QString::fromLatin1(key.column));
    }
    // The rowid ends every order, so rows with equal keys still have one fixed sequence and no
    // page repeats or skips one of them. SQL compares rowid, while a reader finds its value in the
    // result under zz_row.
    orderBy << QStringLiteral("rowid");
    keys.push_back(QStringLiteral("zz_row"));
    // After (k0, k1, …, row): k0 not before its value, and beyond it or the rest after theirs;
    // the first term is a range of the index. A key without a value compares with none: the
    // reader reads past such rows by their position.
    QString after = QStringLiteral("rowid>:after_%1").arg(keys.size() - 1);
    // Built from the last key outwards, each round wrapping the condition so far. For steps
    // descending then date, the start is rowid>:after_2; round 1 gives rcd_date>=:after_1 AND
    // (rcd_date>:after_1 OR rowid>:after_2); round 0 puts that in brackets behind
    // rcd_footstep<=:after_0 AND (rcd_footstep<:after_0 OR …).
    for (int i = static_cast<int>(order.size()) - 1; i >= 0; --i) {
        const OrderKey& key = order.begin()[i];
        const char* beyond = key.descending ? "<" : ">";
        after = QStringLiteral("%1%2=:after_%3 AND (%1%2:after_%3 OR %4)")
                    .arg(QLatin1String(key.column), QLatin1String(beyond))
                    .arg(i)
                    .arg(i + 1 < static_cast<int>(order.size()) ? u'(' + after + u')' : after);
    }
    const QString tail = QStringLiteral("ORDER BY %1 LIMIT :zz_limit").arg(orderBy.join(u','));
    // The condition is joined by AND at its outer level, never by OR, so it can follow the filter
    // without brackets of its own.
    const QString andAfter = *filter ? QStringLiteral("AND ") : QStringLiteral("WHERE ");
    // In order: the first page, the page after a known row, the page at a position, and the
    // columns whose values in the last row read fill :after_0, :after_1 and so on. Parameters of
    // the filter must be bound in all three statements as well.
    return {from + where + tail, from + where + andAfter + after + QStringLiteral(" ") + tail,
            from + where + tail + QStringLiteral(" OFFSET :zz_offset"), keys};
}

// The filter and the order say again what text and countText already say. Change them together, or
// the pages will hold other rows, or another sequence, than the whole list and its count.
NamedQuery pagedWalkRecords(const char* name, const char* text, const char* countText,
                            const char* filter, std::initializer_list<OrderKey> order) {
    NamedQuery q = overWalkRecords(name, text, countText);
    q.pages = pagesOf(R"(SELECT *,rowid AS zz_row FROM "qvzelta:qvrecord")", filter, order);
    return q;
}

constexpr auto kCountAll = R"(SELECT count(*) FROM "qvzelta:qvrecord")";

// For writes, settings and transaction steps: with no columns declared, kindOf answers Text for
// any name.
NamedQuery withoutRows(const char* name, const char* text) {
    return {QString::fromLatin1(name), QString::fromUtf8(text), {}};
}
}  // namespace

// Spells the column rcd_dateint where other statements have rcd_dateInt; SQLite ignores case in
// column names, so both mean the same one.
const NamedQuery& dayRecord() {
    static const NamedQuery q = overWalkRecords(
        "qryInputDate", R"(select * from "qvzelta:qvrecord" where rcd_dateint=:dateint )", "");
    return q;
}

const NamedQuery& history() {
    static const NamedQuery q =
        pagedWalkRecords("qryqvrecordSort", R"(SELECT * FROM "qvzelta:qvrecord" order by rcd_date)",
                         kCountAll, "", {{"rcd_date", false}});
    return q;
}

// The pages and the count take :cha_count too, so a reader binds it beside the :after_ values and
// the limit.
const NamedQuery& currentChallenge() {
    static const NamedQuery q = pagedWalkRecords(
        "qryNowChaSort",
        R"(SELECT * FROM "qvzelta:qvrecord" where cha_count=:cha_count order by rcd_date)",
        R"(SELECT count(*) FROM "qvzelta:qvrecord" where cha_count=:cha_count)",
        "cha_count=:cha_count", {{"rcd_date", false}});
    return q;
}

namespace {
// The figures of a group of days (a month, a week) after its key: steps, their rate against the
// targets, kilometres, the average weight, BMI and body fat.
constexpr auto kGroupFigures =
    R"(sum(rcd_footstep),sum(rcd_footstep)*100/sum(tgt_footstep) as stepr,sum(rcd_km),avg(rcd_weight), avg(bmi),avg(bfp) FROM "qvzelta:qvrecord" )";

// The statement of one row per group in key order, and the same for the group :group alone.
NamedQuery perGroup(const char* name, const char* key, const char* groupFilter) {
    // Takes the last word of the key, which is its alias if it has one: rcd_ym stays rcd_ym, and
    // the long expression for weeks gives rcd_week. The key must therefore end in the name to
    // group by.
    const QString keyName = QString::fromLatin1(key).section(u' ', -1);
    // The rate multiplies before it divides, so whole numbers keep their percent: 7500 steps
    // against 10000 give 750000/10000 = 75, where 7500/10000 would give 0. A target sum of zero
    // makes the rate NULL in SQLite, not an error.
    const QString head =
        QStringLiteral("SELECT %1,").arg(QLatin1String(key)) + QLatin1String(kGroupFigures);
    // The kinds are listed by hand because a computed column has no declared type in SQLite. In
    // the statement for one group, the group by also means that a group without records gives no
    // row, where bare sums would give one row of NULLs.
    return {QString::fromLatin1(name),
            head + QStringLiteral("group by %1 order by %1").arg(keyName),
            {{keyName, FieldKind::Text},
             {QStringLiteral("SUM(rcd_footstep)"), FieldKind::Integer},
             {QStringLiteral("stepr"), FieldKind::Integer},
             {QStringLiteral("SUM(rcd_km)"), FieldKind::Decimal4},
             {QStringLiteral("AVG(rcd_weight)"), FieldKind::Decimal4},
             {QStringLiteral("AVG(bmi)"), FieldKind::Decimal4},
             {QStringLiteral("AVG(bfp)"), FieldKind::Decimal4}},
            {},
            head + QStringLiteral("where %1 group by %2").arg(QLatin1String(groupFilter), keyName)};
}
}  // namespace

const NamedQuery& months() {
    static const NamedQuery q = perGroup("qryYMsort", "rcd_ym", "rcd_ym=:group");
    return q;
}

// Six days back and then on to the next Sunday, staying put if already there: Wednesday the 15th
// goes to Thursday the 9th and on to Sunday the 12th, and Sunday the 12th returns to itself. The
// filter for one group turns the slashes back into dashes, which SQLite's date functions need, and
// compares the bare rcd_date with a range of seven days instead of computing the week of every
// row.
const NamedQuery& weeks() {
    // Weeks start on Sunday, as the calendar's do; each is named by that day.
    static const NamedQuery q = perGroup(
        "qryWeekSort", "replace(date(rcd_date,'-6 days','weekday 0'),'-','/') as rcd_week",
        "rcd_date>=replace(:group,'/','-') and rcd_date<date(replace(:group,'/','-'),'+7 days')");
    return q;
}

// Gives the same text as rcd_week in weeks(), so it can be bound as :group; the two must change
// together. Qt numbers Monday 1 to Sunday 7, and the remainder makes Sunday 0: Wednesday the 15th
// goes back 3 days to the 12th. An invalid day gives an empty text.
QString weekOf(const QDate& day) {
    return day.addDays(-(day.dayOfWeek() % 7)).toString(QStringLiteral("yyyy/MM/dd"));
}

// Days with equal steps come earliest first.
const NamedQuery& bestDays() {
    static const NamedQuery q = pagedWalkRecords(
        "qryFootstepBest",
        R"(SELECT * FROM "qvzelta:qvrecord" order by rcd_footstep desc,rcd_date asc)", kCountAll,
        "", {{"rcd_footstep", true}, {"rcd_date", false}});
    return q;
}

// Not the best days reversed: ties are again listed earliest first, which is why the date key
// ascends in both.
const NamedQuery& worstDays() {
    static const NamedQuery q = pagedWalkRecords(
        "qryFootstepWorst",
        R"(SELECT * FROM "qvzelta:qvrecord" order by rcd_footstep asc,rcd_date asc)", kCountAll, "",
        {{"rcd_footstep", false}, {"rcd_date", false}});
    return q;
}

// The second statement repeats the select list for the one challenge in :group. Both lists and the
// declared columns must stay in step, because columnName finds a challenge column by its position.
const NamedQuery& challenges() {
    static const NamedQuery q{
        QStringLiteral("qryChallengeRecord"),
        QStringLiteral(
            R"(SELECT cha_count,min(rcd_date),max(rcd_date),sum(rcd_footstep),avg(rcd_pace),sum(rcd_km),avg(rcd_weight),avg(bmi),avg(bfp) FROM "qvzelta:qvrecord" group by cha_count order by cha_count)"),
        {{QStringLiteral("cha_count"), FieldKind::Integer},
         {QStringLiteral("MIN(rcd_date)"), FieldKind::DateTime},
         {QStringLiteral("MAX(rcd_date)"), FieldKind::DateTime},
         {QStringLiteral("SUM(rcd_footstep)"), FieldKind::Integer},
         {QStringLiteral("AVG(rcd_pace)"), FieldKind::Integer},
         {QStringLiteral("SUM(rcd_km)"), FieldKind::Decimal4},
         {QStringLiteral("AVG(rcd_weight)"), FieldKind::Decimal4},
         {QStringLiteral("AVG(bmi)"), FieldKind::Decimal4},
         {QStringLiteral("AVG(bfp)"), FieldKind::Decimal4}},
        {},
        QStringLiteral(
            R"(SELECT cha_count,min(rcd_date),max(rcd_date),sum(rcd_footstep),avg(rcd_pace),sum(rcd_km),avg(rcd_weight),avg(bmi),avg(bfp) FROM "qvzelta:qvrecord" where cha_count=:group group by cha_count)")};
    return q;
}

// Without a group by there is always exactly one row; a challenge with no records gives NULL for
// both sums, not zero.
const NamedQuery& challengeSums() {
    static const NamedQuery q{
        QStringLiteral("qryNowSum"),
        QStringLiteral(
            R"(SELECT sum(rcd_footstep),sum(rcd_km) FROM "qvzelta:qvrecord" where cha_count=:cha_count)"),
        {{QStringLiteral("SUM(rcd_footstep)"), FieldKind::Integer},
         {QStringLiteral("SUM(rcd_km)"), FieldKind::Decimal4}}};
    return q;
}

const NamedQuery& challengeDayKm() {
    static const NamedQuery q{
        QStringLiteral("qryChallengeDayKm"),
        QStringLiteral(
            R"(SELECT rcd_date,rcd_km FROM "qvzelta:qvrecord" WHERE cha_count=:cha_count ORDER BY rcd_date)"),
        {{QStringLiteral("rcd_date"), FieldKind::DateTime},
         {QStringLiteral("rcd_km"), FieldKind::Decimal4}}};
    return q;
}

// Always one row. The window runs up to but not including today, so from the 1st with today the
// 8th it covers the 1st to the 7th, and today's record counts only in today_recorded, whichever
// challenge it belongs to. With nothing recorded, first_day and window_km are NULL while the count
// is 0.
const NamedQuery& paceRecords() {
    // Three lookups through the indexes, so the cost stays the same however many days are kept.
    static const NamedQuery q{
        QStringLiteral("qryPace"),
        QStringLiteral(
            R"(SELECT (SELECT min(rcd_date) FROM "qvzelta:qvrecord" WHERE cha_count=:cha_count) AS first_day,)"
            R"( (SELECT sum(rcd_km) FROM "qvzelta:qvrecord" WHERE cha_count=:cha_count AND rcd_date>=:window_start AND rcd_date<:today) AS window_km,)"
            R"( (SELECT count(*) FROM "qvzelta:qvrecord" WHERE rcd_date>=:today AND rcd_date<:tomorrow) AS today_recorded)"),
        {{QStringLiteral("first_day"), FieldKind::DateTime},
         {QStringLiteral("window_km"), FieldKind::Decimal4},
         {QStringLiteral("today_recorded"), FieldKind::Integer}}};
    return q;
}

// Both bounds are included here, unlike the half-open ranges of paceRecords: a row whose rcd_date
// equals :last is read. The shortened memo needs its alias, or the result column would not be
// called diary.
const NamedQuery& periodDays() {
    // One index range read; a period holds at most one record a day, so :most bounds the rows
    // even of a file whose index was lost. A memo is read only as far as a report can print it
    // (a memo may hold a million characters): the memory stays bounded whatever the file holds.
    static const NamedQuery q{
        QStringLiteral("qryPeriodDays"),
        QStringLiteral(
            R"(SELECT rcd_date,rcd_footstep,tgt_footstep,rcd_km,rcd_weight,bmi,bfp,substr(diary,1,2400) AS diary FROM "qvzelta:qvrecord" WHERE rcd_date>=:first AND rcd_date<=:last ORDER BY rcd_date LIMIT :most)"),
        {{QStringLiteral("rcd_date"), FieldKind::DateTime},
         {QStringLiteral("rcd_footstep"), FieldKind::Integer},
         {QStringLiteral("tgt_footstep"), FieldKind::Integer},
         {QStringLiteral("rcd_km"), FieldKind::Decimal4},
         {QStringLiteral("rcd_weight"), FieldKind::Decimal4},
         {QStringLiteral("bmi"), FieldKind::Decimal4},
         {QStringLiteral("bfp"), FieldKind::Decimal4},
         {QStringLiteral("diary"), FieldKind::Text}}};
    return q;
}

// The two halves exclude each other, so union all repeats no point. With :NowKM at 10, a point at
// 10 has pass 1 and one at 12 has pass 0.
const NamedQuery& routeProgress() {
    static const NamedQuery q{
        QStringLiteral("qryStnNavi"),
        QStringLiteral(
            R"(SELECT stn_number,stn_name,distance,1 as pass FROM "qvzelta" where distance<=:NowKM union all SELECT stn_number,stn_name,distance,0 as pass from "qvzelta" where distance>:NowKM )"),
        {{QStringLiteral("stn_number"), FieldKind::Integer},
         {QStringLiteral("stn_name"), FieldKind::Text},
         {QStringLiteral("distance"), FieldKind::Decimal4},
         {QStringLiteral("pass"), FieldKind::Integer}}};
    return q;
}

const NamedQuery& walkRecordInsert() {
    static const NamedQuery q{
        QStringLiteral("walkRecordInsert"),
        schema::insertStatement(schema::kWalkRecordTable, schema::walkRecordFields()),
        {}};
    return q;
}

// Leaves weight, BMI and body fat as they are; weightUpdate and bfpUpdate set those. A day without
// a row is no error to SQLite: the update simply changes nothing, so the row has to exist first.
const NamedQuery& walkRecordUpdate() {
    static const NamedQuery q = withoutRows(
        "qryWalkRecordUpdate",
        R"(update "qvzelta:qvrecord" set rcd_footstep=:step,tgt_footstep=:tstep,footstep_rate=:stepr,diary=:diary,rcd_km=:km,rcd_date_time=:datetime,rcd_pace=:pace,rcd_heigh=:heigh,rcd_age=:age where rcd_dateint=:dateint)");
    return q;
}

const NamedQuery& walkRowOfDay() {
    static const NamedQuery q{QStringLiteral("walkRowOfDay"),
                              schema::rowWithIdStatement(schema::kWalkRecordTable,
                                                         schema::walkRecordFields(), "rcd_dateInt"),
                              {}};
    return q;
}

const NamedQuery& walkRowPut() {
    static const NamedQuery q{
        QStringLiteral("walkRowPut"),
        schema::insertWithIdStatement(schema::kWalkRecordTable, schema::walkRecordFields()),
        {}};
    return q;
}

// Its parameter carries the column's own name, not :dateint as in the updates of a day.
const NamedQuery& walkRowRemove() {
    static const NamedQuery q = withoutRows(
        "walkRowRemove", R"(DELETE FROM "qvzelta:qvrecord" WHERE rcd_dateInt=:rcd_dateInt)");
    return q;
}

// Weight and BMI are set in one statement because the second follows from the first, so neither is
// stored without the other.
const NamedQuery& weightUpdate() {
    static const NamedQuery q = withoutRows(
        "qryWeightUpdate",
        R"(update "qvzelta:qvrecord" set rcd_weight=:weight,bmi=:bmi where rcd_dateint=:dateint)");
    return q;
}

const NamedQuery& bfpUpdate() {
    static const NamedQuery q = withoutRows(
        "qryBFPUpdate", R"(update "qvzelta:qvrecord" set bfp=:bfp where rcd_dateint=:dateint)");
    return q;
}

const NamedQuery& routeTable() {
    static const NamedQuery q{QStringLiteral("tblRailroad"),
                              QStringLiteral(R"(SELECT * FROM "qvzelta" ORDER BY rowid)"),
                              columnsOf(schema::routeFields())};
    return q;
}

// At most one row, the one with the lowest rowid. Its row_id is what profileSave and
// challengeAdvance take to write back to the same row.
const NamedQuery& profileTable() {
    static const NamedQuery q = [] {
        NamedQuery p{
            QStringLiteral("tblBasic"),
            QStringLiteral(
                R"(SELECT rowid AS row_id,* FROM "qvzelta:gbasic" ORDER BY rowid LIMIT 1)"),
            columnsOf(schema::profileFields())};
        // Declared last although the select gives it first: kinds are looked up by name, and the
        // fields before it keep their positions.
        p.columns.push_back({QStringLiteral("row_id"), FieldKind::Integer});
        return p;
    }();
    return q;
}

const NamedQuery& usageLogTable() {
    static const NamedQuery q = [] {
        // One row per run: ten years are thousands of rows, read a page at a time.
        NamedQuery p{
            QStringLiteral("tblProgSCount"),
            QStringLiteral(R"(SELECT *,rowid AS row_id FROM "qvzelta:gcount" ORDER BY rowid)"),
            columnsOf(schema::usageLogFields()),
            QStringLiteral(R"(SELECT count(*) FROM "qvzelta:gcount")")};
        p.columns.push_back({QStringLiteral("row_id"), FieldKind::Integer});
        // With no sort keys the rowid alone orders the pages, and the later ones start at WHERE
        // rowid>:after_0. The rowid is selected twice, as row_id for the declared column and as
        // zz_row for the paging.
        p.pages =
            pagesOf(R"(SELECT *,rowid AS row_id,rowid AS zz_row FROM "qvzelta:gcount")", "", {});
        return p;
    }();
    return q;
}

// Does not touch cha_count, so saving a profile read earlier cannot take back an advance made by
// challengeAdvance.
const NamedQuery& profileSave() {
    static const NamedQuery q = withoutRows(
        "profileSave",
        R"(UPDATE "qvzelta:gbasic" SET bsc_name=:bsc_name,bsc_birthday=:bsc_birthday,bsc_heigh=:bsc_heigh,bsc_weight=:bsc_weight,bsc_pace=:bsc_pace,tgt_footstep=:tgt_footstep,bsc_date_time=:bsc_date_time,tgt_km=:tgt_km,cha_footstep=:cha_footstep,use_weight=:use_weight,use_bfp=:use_bfp WHERE rowid=:row_id)");
    return q;
}

// Stores the number it is given and does not add one in SQL, so the caller works out the next
// count.
const NamedQuery& challengeAdvance() {
    static const NamedQuery q =
        withoutRows("challengeAdvance",
                    R"(UPDATE "qvzelta:gbasic" SET cha_count=:cha_count WHERE rowid=:row_id)");
    return q;
}

const NamedQuery& profileRowStored() {
    static const NamedQuery q{
        QStringLiteral("profileRowStored"),
        schema::rowWithIdStatement(schema::kProfileTable, schema::profileFields(), "rowid"),
        {}};
    return q;
}

const NamedQuery& profileRowPut() {
    static const NamedQuery q{
        QStringLiteral("profileRowPut"),
        schema::updateByIdStatement(schema::kProfileTable, schema::profileFields()),
        {}};
    return q;
}

// Only the start is written. The new row's id, which Database::insert returns, must be kept for
// usageLogEnd.
const NamedQuery& usageLogStart() {
    static const NamedQuery q =
        withoutRows("usageLogStart",
                    R"(INSERT INTO "qvzelta:gcount" (START_DATE_TIME) VALUES (:start_date_time))");
    return q;
}

const NamedQuery& usageLogEnd() {
    static const NamedQuery q = withoutRows(
        "usageLogEnd",
        R"(UPDATE "qvzelta:gcount" SET END_DATE_TIME=:end_date_time,INPUT_TIME=:input_time WHERE rowid=:row_id)");
    return q;
}

// Always gives one row, with 0 for a missing table. A view of that name does not count, and the
// comparison heeds case.
const NamedQuery& tableExists() {
    static const NamedQuery q{
        QStringLiteral("tableExists"),
        QStringLiteral(
            R"(SELECT count(*) AS found FROM sqlite_master WHERE type='table' AND name=:name)"),
        {{QStringLiteral("found"), FieldKind::Integer}}};
    return q;
}

const NamedQuery& tableColumns() {
    static const NamedQuery q{QStringLiteral("tableColumns"),
                              QStringLiteral(R"(SELECT name FROM pragma_table_info(:table))"),
                              {{QStringLiteral("name"), FieldKind::Text}}};
    return q;
}

// What a backup or a file to restore holds, read in one statement so that the figures belong to
// one moment of the file.
const NamedQuery& fileSummary() {
    // Always one row, but every table named must exist or the statement cannot be prepared. Empty
    // tables give 0 for the counts and NULL for last_day and cha_count.
    static const NamedQuery q{
        QStringLiteral("fileSummary"),
        QStringLiteral(R"(SELECT (SELECT count(*) FROM "qvzelta:qvrecord") AS records,)"
                       R"( (SELECT max(rcd_date) FROM "qvzelta:qvrecord") AS last_day,)"
                       R"( (SELECT cha_count FROM "qvzelta:gbasic" LIMIT 1) AS cha_count,)"
                       R"( (SELECT count(*) FROM "qvzelta:gcount") AS usage_rows,)"
                       R"( (SELECT count(*) FROM "qvzelta") AS route_points)"),
        {{QStringLiteral("records"), FieldKind::Integer},
         {QStringLiteral("last_day"), FieldKind::DateTime},
         {QStringLiteral("cha_count"), FieldKind::Integer},
         {QStringLiteral("usage_rows"), FieldKind::Integer},
         {QStringLiteral("route_points"), FieldKind::Integer}}};
    return q;
}

// A whole file gives a single row reading ok; otherwise the rows describe the problems found.
const NamedQuery& quickCheck() {
    static const NamedQuery q{QStringLiteral("quickCheck"),
                              QStringLiteral("PRAGMA quick_check"),
                              {{QStringLiteral("quick_check"), FieldKind::Text}}};
    return q;
}

// Also compares the indexes with their tables, which the quick check leaves out, and stops at the
// first problem.
const NamedQuery& integrityCheck() {
    static const NamedQuery q{QStringLiteral("integrityCheck"),
                              QStringLiteral("PRAGMA integrity_check(1)"),
                              {{QStringLiteral("integrity_check"), FieldKind::Text}}};
    return q;
}

// A virtual table has the type table like any other, so only its CREATE text tells it apart.
// Automatic indexes have no text at all, and ifnull keeps their flag 0 instead of NULL. Names are
// cut to 300 characters because a file may hold one of any length.
const NamedQuery& schemaObjects() {
    static const NamedQuery q{
        QStringLiteral("schemaObjects"),
        QStringLiteral(R"(SELECT type AS type, substr(name,1,300) AS name, )"
                       R"(ifnull(sql,'') LIKE 'CREATE VIRTUAL%' AS virtual FROM sqlite_master)"),
        {{QStringLiteral("type"), FieldKind::Text},
         {QStringLiteral("name"), FieldKind::Text},
         {QStringLiteral("virtual"), FieldKind::Integer}}};
    return q;
}

// Reads table_xinfo, not table_info as tableColumns does, because only the former also lists
// hidden and generated columns; hidden is 0 for an ordinary one.
const NamedQuery& tableFields() {
    static const NamedQuery q{
        QStringLiteral("tableFields"),
        QStringLiteral(R"(SELECT substr(name,1,300) AS name, hidden AS hidden )"
                       R"(FROM pragma_table_xinfo(:table))"),
        {{QStringLiteral("name"), FieldKind::Text},
         {QStringLiteral("hidden"), FieldKind::Integer}}};
    return q;
}

namespace {
// A count that stops past the bound, so a huge table costs no more than a small one.
NamedQuery boundedCount(const char* name, const char* table, int most) {
    // The limit is one more than allowed, so that a full table differs from an overfull one: for a
    // bound of 1000, found is 1000 when it just fits and 1001 when it does not. The limit sits in
    // the inner select because outside it would apply to the single row of the count. A table name
    // cannot be bound, so it is written into the text.
    return NamedQuery{
        QString::fromLatin1(name),
        QStringLiteral(R"(SELECT count(*) AS found FROM (SELECT 1 FROM "%1" LIMIT %2))")
            .arg(QString::fromLatin1(table))
            .arg(most + 1),
        {{QStringLiteral("found"), FieldKind::Integer}}};
}
}  // namespace

const NamedQuery& routePointsBounded() {
    static const NamedQuery q =
        boundedCount("routePointsBounded", schema::kRouteTable, schema::kMaxRoutePoints);
    return q;
}

const NamedQuery& usageLogBounded() {
    static const NamedQuery q =
        boundedCount("usageLogBounded", schema::kUsageLogTable, schema::kMaxUsageLogRows);
    return q;
}

const NamedQuery& routeHasPoints() {
    static const NamedQuery q{
        QStringLiteral("routeHasPoints"),
        QStringLiteral(R"(SELECT count(*) AS found FROM (SELECT 1 FROM "qvzelta" LIMIT 1))"),
        {{QStringLiteral("found"), FieldKind::Integer}}};
    return q;
}

// The rollback journal, not the write-ahead log: when a commit returns, the database file by
// itself holds it, so a copy of that one file is a whole backup. A log would keep committed
// changes in a second file until a checkpoint.
const NamedQuery& rollbackJournal() {
    static const NamedQuery q{QStringLiteral("rollbackJournal"),
                              QStringLiteral("PRAGMA journal_mode=DELETE"),
                              {{QStringLiteral("journal_mode"), FieldKind::Text}}};
    return q;
}

// EXTRA syncs the folder after the journal is removed, so a commit also survives a power loss
// that follows it closely (FULL alone could find the journal again and undo the commit).
const NamedQuery& durableCommits() {
    // The setting belongs to the connection and is not stored in the file, so each connection that
    // writes has to run it.
    static const NamedQuery q = withoutRows("durableCommits", "PRAGMA synchronous=EXTRA");
    return q;
}

// Takes no lock by itself: the moment being read is fixed by the first select after it, not by
// this statement.
const NamedQuery& readingBegin() {
    static const NamedQuery q = withoutRows("readingBegin", "BEGIN DEFERRED");
    return q;
}

// Takes the write lock at once, so a file in use is reported before any work is done; a deferred
// transaction could fail at its first write, after it had already read.
const NamedQuery& transactionBegin() {
    static const NamedQuery q = withoutRows("transactionBegin", "BEGIN IMMEDIATE");
    return q;
}

// Can fail as busy while another connection is reading; the transaction then stays open and must
// be tried again or rolled back.
const NamedQuery& transactionCommit() {
    static const NamedQuery q = withoutRows("transactionCommit", "COMMIT");
    return q;
}

// SQLite reports an error when no transaction is open, which can happen after a failure, such as a
// full disk, that has already rolled it back.
const NamedQuery& transactionRollback() {
    static const NamedQuery q = withoutRows("transactionRollback", "ROLLBACK");
    return q;
}

const NamedQuery& routeInsert() {
    static const NamedQuery q{QStringLiteral("routeInsert"),
                              schema::insertStatement(schema::kRouteTable, schema::routeFields()),
                              {}};
    return q;
}

const NamedQuery& profileInsert() {
    static const NamedQuery q{
        QStringLiteral("profileInsert"),
        schema::insertStatement(schema::kProfileTable, schema::profileFields()),
        {}};
    return q;
}

}  // namespace queries

namespace {
// The enumerator's value less first is the position in the declared columns. An enum longer than
// the list makes at() throw instead of reading past the end.
template <typename Column>
QString nameIn(const NamedQuery& query, Column column, int first = 0) {
    return query.columns.at(static_cast<std::size_t>(static_cast<int>(column) - first)).name;
}
}  // namespace

// The history stands for all statements built by overWalkRecords, as they declare the same
// columns.
QString columnName(columns::WalkRecord column) { return nameIn(queries::history(), column); }
QString columnName(columns::Challenge column) { return nameIn(queries::challenges(), column); }
QString columnName(columns::Route column) { return nameIn(queries::routeTable(), column); }
QString columnName(columns::RouteProgress column) {
    return nameIn(queries::routeProgress(), column);
}
QString columnName(columns::Profile column) {
    // The statement gives the rowid first; the declared columns keep the table's order first.
    if (column == columns::Profile::RowId) return QStringLiteral("row_id");
    // RowId takes position 0 in the enum, so the fields are counted from 1: the enumerator of
    // value 1 is the first declared column.
    return nameIn(queries::profileTable(), column, 1);
}
QString columnName(columns::UsageLog column) { return nameIn(queries::usageLogTable(), column); }
QString columnName(columns::PeriodDay column) { return nameIn(queries::periodDays(), column); }
// Months and weeks differ in the name of their key column, rcd_ym or rcd_week, so the caller must
// pass the statement it is reading.
QString columnName(const NamedQuery& groups, columns::Group column) {
    return nameIn(groups, column);
}
