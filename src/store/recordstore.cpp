#include "store/recordstore.h"

#include <QDir>
#include <algorithm>
#include <limits>
#include <span>

#include "core/apperror.h"
#include "core/textforms.h"
#include "store/schema.h"

RecordStore::RecordStore(const QString& folder, QObject* parent)
    : RecordStore(File{schema::databaseFileIn(folder)}, parent) {}

RecordStore::RecordStore(const File& file, QObject* parent)
    : RecordStore(Database::openExisting(file.path), parent) {}

RecordStore::RecordStore(std::unique_ptr<Database> db, QObject* parent)
    : QObject(parent), db_(std::move(db)) {
    usageLog_ = make(queries::usageLogTable());
    route_ = make(queries::routeTable());
    profile_ = make(queries::profileTable());
    dayRecord_ = make(queries::dayRecord());
    history_ = make(queries::history());
    currentChallenge_ = make(queries::currentChallenge());
    months_ = make(queries::months());
    weeks_ = make(queries::weeks());
    best_ = make(queries::bestDays());
    worst_ = make(queries::worstDays());
    challenges_ = make(queries::challenges());
    sums_ = make(queries::challengeSums());
    routeProgress_ = make(queries::routeProgress());

    // The profile is read on every registration and selected day: kept as values until its row
    // is read again.
    auto forgetProfile = [this] { profileRead_.reset(); };
    connect(profile_.get(), &QueryResult::reopened, this, forgetProfile);
    connect(profile_.get(), &QueryResult::currentRowChanged, this, forgetProfile);
    usageLog_->markStale({}, true);  // read when its page is shown: one row per run
    route_->open();
    profile_->open();
}

void RecordStore::replaceDatabase(const QString& preparedPath) {
    for (QueryResult* result : results()) result->close();
    profileRead_.reset();
    db_->replaceWith(preparedPath);
    usageLog_->markStale({}, true);
    route_->open();
    profile_->open();
    RecordChange change;
    change.wholeFile = true;
    emit changed(change);
}

bool RecordStore::hasProfileRow() const { return profile_->rowCount() > 0; }

void RecordStore::requireProfileRow() const {
    if (!hasProfileRow())
        throw AppError(QStringLiteral("基礎データのテーブル \"%1\" に行がありません")
                           .arg(QString::fromLatin1(schema::kProfileTable)));
}

RecordStore::~RecordStore() = default;

std::unique_ptr<QueryResult> RecordStore::make(const NamedQuery& query) {
    return std::make_unique<QueryResult>(*db_, query);
}

std::vector<QueryResult*> RecordStore::results() const {
    return {usageLog_.get(),   route_.get(),   profile_.get(),
            dayRecord_.get(),  history_.get(), currentChallenge_.get(),
            months_.get(),     best_.get(),    worst_.get(),
            challenges_.get(), sums_.get(),    routeProgress_.get(),
            weeks_.get()};
}

namespace {
// A value of the current row by its column name; the names are the tables' own.
QVariant currentValue(const QueryResult& result, const char* column) {
    const int index = result.columnIndex(QLatin1String(column));
    if (index < 0 || result.currentRow() < 0) return {};
    return result.value(result.currentRow(), index);
}

// A value every computation needs: a missing one fails as converting its empty text does.
int requiredInt(const QueryResult& result, const char* column) {
    const std::optional<qint64> value = textforms::integerOf(currentValue(result, column));
    if (!value) throw errors::notInteger({});
    if (*value > std::numeric_limits<int>::max() || *value < std::numeric_limits<int>::min())
        throw errors::notInteger(QString::number(*value));
    return static_cast<int>(*value);
}

Decimal4 requiredDecimal(const QueryResult& result, const char* column) {
    const std::optional<Decimal4> value = textforms::decimalOf(currentValue(result, column));
    if (!value) throw errors::notDecimal({});
    return *value;
}
}  // namespace

std::vector<RoutePoint> RecordStore::routePoints() const {
    std::vector<RoutePoint> points;
    const int name = route_->columnIndex(QStringLiteral("stn_name"));
    const int distance = route_->columnIndex(QStringLiteral("distance"));
    for (int row = 0; row < route_->rowCount(); ++row)
        points.push_back({route_->value(row, name).toString(),
                          textforms::decimalOf(route_->value(row, distance)).value_or(Decimal4())});
    return points;
}

void RecordStore::moveRouteCursor(int row) { route_->moveTo(row); }

Profile RecordStore::currentProfile() const {
    if (!profileRead_) profileRead_ = readProfile();
    return *profileRead_;
}

Profile RecordStore::readProfile() const {
    const QueryResult& r = *profile_;
    Profile p;
    p.chaCount = requiredInt(r, "cha_count");
    p.name = currentValue(r, "bsc_name").toString();
    if (const auto birthday = textforms::dateTimeOf(currentValue(r, "bsc_birthday")))
        p.birthday = birthday->date();
    p.heigh = requiredDecimal(r, "bsc_heigh");
    p.weight = textforms::decimalOf(currentValue(r, "bsc_weight"));
    p.pace = requiredInt(r, "bsc_pace");
    p.targetFootstep = requiredInt(r, "tgt_footstep");
    p.savedAt = textforms::dateTimeOf(currentValue(r, "bsc_date_time"));
    p.targetKm = textforms::decimalOf(currentValue(r, "tgt_km"));
    p.challengeFootstep = textforms::decimalOf(currentValue(r, "cha_footstep"));
    p.useWeight = textforms::integerOf(currentValue(r, "use_weight")) == 1;
    p.useBfp = textforms::integerOf(currentValue(r, "use_bfp")) == 1;
    return p;
}

std::optional<DayRecord> RecordStore::loadDay(int dateKey) {
    dayRecord_->open({Param(QStringLiteral("dateint"), dateKey)});
    const QueryResult& r = *dayRecord_;
    if (r.currentRow() < 0) return std::nullopt;
    DayRecord d;
    d.dateKey = static_cast<int>(textforms::integerOf(currentValue(r, "rcd_dateInt")).value_or(0));
    d.chaCount = textforms::integerOf(currentValue(r, "cha_count"));
    d.footstep = textforms::integerOf(currentValue(r, "rcd_footstep"));
    d.footstepRate = textforms::decimalOf(currentValue(r, "footstep_rate"));
    d.weight = textforms::decimalOf(currentValue(r, "rcd_weight"));
    d.bfp = textforms::decimalOf(currentValue(r, "bfp"));
    d.diary = currentValue(r, "diary").toString();
    return d;
}

ChallengeTotals RecordStore::challengeTotals(int challenge) {
    sums_->open({Param(QStringLiteral("cha_count"), challenge)});
    const QueryResult& r = *sums_;
    return {textforms::integerOf(currentValue(r, "sum(rcd_footstep)")),
            textforms::decimalOf(currentValue(r, "sum(rcd_km)"))};
}

void RecordStore::eachDayOfChallenge(int challenge,
                                     const std::function<void(const QDate&, Decimal4)>& day) {
    QSqlQuery& q =
        db_->run(queries::challengeDayKm().text, {Param(QStringLiteral("cha_count"), challenge)});
    while (q.next()) {
        const auto date = textforms::dateTimeOf(q.value(0));
        const auto km = textforms::decimalOf(q.value(1));
        if (date && km) day(date->date(), *km);
    }
}

PaceRecords RecordStore::paceRecords(int challenge, const QDate& today, int windowDays) {
    QSqlQuery& q = db_->run(queries::paceRecords().text,
                            {Param(QStringLiteral("cha_count"), challenge),
                             Param(QStringLiteral("window_start"), today.addDays(-windowDays)),
                             Param(QStringLiteral("today"), today),
                             Param(QStringLiteral("tomorrow"), today.addDays(1))});
    PaceRecords r;
    if (q.next()) {
        if (const auto first = textforms::dateTimeOf(q.value(0))) r.firstDay = first->date();
        r.windowKm = textforms::decimalOf(q.value(1)).value_or(Decimal4());
        r.todayRecorded = textforms::integerOf(q.value(2)).value_or(0) > 0;
    }
    q.finish();
    return r;
}

Params RecordStore::periodParams(const QDate& first, const QDate& last) {
    // Up to the last day's last second, not the next day's start: the day after 9999/12/31 would
    // be written in five digits and sort before it.
    return {Param(QStringLiteral("first"), first),
            Param(QStringLiteral("last"), QDateTime(last, QTime(23, 59, 59))),
            Param(QStringLiteral("most"), static_cast<qint64>(first.daysTo(last) + 1))};
}

std::vector<HealthDay> RecordStore::healthDays(const QDate& first, const QDate& last) {
    QSqlQuery& q = db_->run(queries::periodDays().text, periodParams(first, last));
    std::vector<HealthDay> days;
    while (q.next()) {
        const auto date = textforms::dateTimeOf(q.value(0));
        if (!date) continue;
        HealthDay d;
        d.date = date->date();
        d.steps = textforms::integerOf(q.value(1)).value_or(0);
        d.targetSteps = textforms::integerOf(q.value(2)).value_or(0);
        d.km = textforms::decimalOf(q.value(3)).value_or(Decimal4());
        d.weight = textforms::decimalOf(q.value(4));
        d.bmi = textforms::decimalOf(q.value(5));
        d.bfp = textforms::decimalOf(q.value(6));
        d.memo = q.value(7).toString();
        days.push_back(std::move(d));
    }
    q.finish();
    return days;
}

Params RecordStore::currentChallengeParams(int challenge) const {
    return {Param(QStringLiteral("cha_count"), challenge)};
}

void RecordStore::openRouteProgress(Decimal4 walkedKm) {
    routeProgress_->open({Param(QStringLiteral("NowKM"), walkedKm)});
}

qint64 RecordStore::profileRowId() const {
    return profile_->value(profile_->currentRow(), profile_->columnIndex(QStringLiteral("row_id")))
        .toLongLong();
}

qint64 RecordStore::appendRunStart(const QDateTime& start) {
    const qint64 id =
        db_->insert(queries::usageLogStart(), {Param(QStringLiteral("start_date_time"), start)});
    usageLog_->markStale({}, true);  // the usage-log page shows it when it comes on view
    if (usageLog_->onView()) usageLog_->reopenIfStale();
    return id;
}

void RecordStore::completeRun(qint64 rowId, const QDateTime& end, qint64 lengthSeconds) {
    db_->execute(queries::usageLogEnd(), {Param(QStringLiteral("end_date_time"), end),
                                          Param(QStringLiteral("input_time"), lengthSeconds),
                                          Param(QStringLiteral("row_id"), rowId)});
    usageLog_->open();
    usageLog_->last();
}

namespace {
void writeInsert(Database& db, const WalkRecordWrite& r) {
    db.execute(
        queries::walkRecordInsert(),
        {Param(QStringLiteral("cha_count"), r.chaCount), Param(QStringLiteral("rcd_date"), r.date),
         Param(QStringLiteral("rcd_dateInt"), r.dateInt),
         Param(QStringLiteral("rcd_youbi"), r.youbi), Param(QStringLiteral("rcd_ym"), r.ym),
         Param(QStringLiteral("rcd_footstep"), r.footstep),
         Param(QStringLiteral("tgt_footstep"), r.targetFootstep),
         Param(QStringLiteral("footstep_rate"), r.footstepRate),
         Param(QStringLiteral("rcd_pace"), r.pace), Param(QStringLiteral("rcd_km"), r.km),
         Param(QStringLiteral("rcd_heigh"), r.heigh), Param(QStringLiteral("rcd_weight"), r.weight),
         Param(QStringLiteral("bmi"), r.bmi), Param(QStringLiteral("bfp"), r.bfp),
         Param(QStringLiteral("rcd_age"), r.age), Param(QStringLiteral("diary"), r.diary),
         Param(QStringLiteral("rcd_date_time"), r.registeredAt)});
}

void writeUpdate(Database& db, const WalkRecordWrite& r) {
    db.execute(
        queries::walkRecordUpdate(),
        {Param(QStringLiteral("step"), r.footstep),
         Param(QStringLiteral("tstep"), r.targetFootstep),
         Param(QStringLiteral("stepr"), r.footstepRate), Param(QStringLiteral("diary"), r.diary),
         Param(QStringLiteral("km"), r.km), Param(QStringLiteral("datetime"), r.registeredAt),
         Param(QStringLiteral("pace"), r.pace), Param(QStringLiteral("heigh"), r.heigh),
         Param(QStringLiteral("age"), r.age), Param(QStringLiteral("dateint"), r.dateInt)});
    if (r.weight) {
        db.execute(queries::weightUpdate(),
                   {Param(QStringLiteral("weight"), r.weight), Param(QStringLiteral("bmi"), r.bmi),
                    Param(QStringLiteral("dateint"), r.dateInt)});
    }
    if (r.bfp) {
        db.execute(queries::bfpUpdate(), {Param(QStringLiteral("bfp"), r.bfp),
                                          Param(QStringLiteral("dateint"), r.dateInt)});
    }
}
}  // namespace

namespace {
std::optional<StoredRowValues> rowRead(QSqlQuery& q, std::size_t fields) {
    std::optional<StoredRowValues> row;
    if (q.next()) {
        row.emplace();
        row->rowId = q.value(0).toLongLong();
        for (std::size_t i = 1; i <= fields; ++i) row->values.push_back(q.value(int(i)));
    }
    q.finish();
    return row;
}

// A field's index in its table's order.
std::size_t fieldIndex(std::span<const schema::Field> fields, const char* name) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (qstrcmp(fields[i].name, name) == 0) return i;
    return fields.size();
}

Params rowParams(std::span<const schema::Field> fields, const StoredRowValues& row) {
    Params params{Param(QStringLiteral("zz_row"), row.rowId)};
    for (std::size_t i = 0; i < fields.size(); ++i)
        params.push_back(Param::stored(QString::fromLatin1(fields[i].name), row.values.at(i)));
    return params;
}

std::optional<qint64> challengeOf(const StoredRowValues& row,
                                  std::span<const schema::Field> fields) {
    return textforms::integerOf(row.values.at(fieldIndex(fields, "cha_count")));
}

std::optional<StoredRowValues> walkRowOf(Database& db, int dateKey) {
    return rowRead(
        db.run(queries::walkRowOfDay().text, {Param(QStringLiteral("rcd_dateInt"), dateKey)}),
        schema::walkRecordFields().size());
}

void putWalkRowOn(Database& db, int dateKey, const std::optional<StoredRowValues>& row) {
    db.execute(queries::walkRowRemove(), {Param(QStringLiteral("rcd_dateInt"), dateKey)});
    if (row) db.execute(queries::walkRowPut(), rowParams(schema::walkRecordFields(), *row));
}
}  // namespace

std::optional<QDate> RecordStore::dayOf(const RowChange& rows) {
    const std::size_t dateField = fieldIndex(schema::walkRecordFields(), "rcd_date");
    for (const auto* row : {&rows.after, &rows.before})
        if (*row)
            if (const auto date = textforms::dateTimeOf((*row)->values.at(dateField)))
                return date->date();
    return std::nullopt;
}

RecordChange RecordStore::dayChange(const RowChange& rows) {
    const auto fields = schema::walkRecordFields();
    RecordChange change;
    // The day as its row holds it: a registration's update carries no date of its own.
    if (const auto day = dayOf(rows)) change.days.push_back(*day);
    for (const auto* row : {&rows.before, &rows.after}) {
        if (!*row) continue;
        const QString month = (*row)->values.at(fieldIndex(fields, "rcd_ym")).toString();
        if (!std::count(change.months.begin(), change.months.end(), month))
            change.months.push_back(month);
        if (const auto challenge = challengeOf(**row, fields);
            challenge && !std::count(change.challenges.begin(), change.challenges.end(),
                                     static_cast<int>(*challenge)))
            change.challenges.push_back(static_cast<int>(*challenge));
    }
    return change;
}

RowChange RecordStore::writeWalkRecord(const WalkRecordChange& write,
                                       std::optional<int> strideUsed) {
    const WalkRecordWrite& r = write.record;
    Transaction tx(*db_);
    RowChange rows;
    rows.before = walkRowOf(*db_, r.dateInt);
    if (write.update)
        writeUpdate(*db_, r);
    else
        writeInsert(*db_, r);
    rows.after = walkRowOf(*db_, r.dateInt);
    tx.commit();
    RecordChange change = dayChange(rows);
    change.strideUsed = strideUsed;
    emit changed(change);
    return rows;
}

void RecordStore::putWalkRow(int dateKey, const std::optional<StoredRowValues>& row) {
    Transaction tx(*db_);
    RowChange rows{walkRowOf(*db_, dateKey), row};
    putWalkRowOn(*db_, dateKey, row);
    tx.commit();
    emit changed(dayChange(rows));
}

void RecordStore::putWalkRows(const std::vector<DayRows>& days, Side side) {
    Transaction tx(*db_);
    // Put back last first, so a day written twice ends as it was before the first write.
    if (side == Side::Before) {
        for (auto day = days.rbegin(); day != days.rend(); ++day)
            putWalkRowOn(*db_, day->dateKey, day->rows.before);
    } else {
        for (const DayRows& day : days) putWalkRowOn(*db_, day.dateKey, day.rows.after);
    }
    tx.commit();
    announceManyDays();
}

void RecordStore::announceManyDays() {
    RecordChange change;
    change.manyDays = true;
    emit changed(change);
}

bool storeWalkRecords(Database& db, const std::vector<WalkRecordChange>& changes,
                      const std::function<bool(int done)>& progress, std::vector<DayRows>* rows) {
    Transaction tx(db);
    int done = 0;
    if (rows) rows->clear();
    for (const WalkRecordChange& change : changes) {
        const int key = change.record.dateInt;
        if (rows) rows->push_back({key, {walkRowOf(db, key), std::nullopt}});
        if (change.update)
            writeUpdate(db, change.record);
        else
            writeInsert(db, change.record);
        if (rows) rows->back().rows.after = walkRowOf(db, key);
        ++done;
        const bool report = done % 256 == 0 || done == static_cast<int>(changes.size());
        if (progress && report && !progress(done)) return false;  // rolled back
    }
    tx.commit();
    return true;
}

std::map<int, StoredDay> RecordStore::storedDays() const {
    const NamedQuery& history = queries::history();
    auto column = [&](const char* name) {
        for (std::size_t c = 0; c < history.columns.size(); ++c)
            if (history.columns[c].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return c;
        throw AppError(QStringLiteral("内部エラー: 列 %1 がありません").arg(QLatin1String(name)));
    };
    const std::size_t cha = column("cha_count"), key = column("rcd_dateInt"),
                      steps = column("rcd_footstep"), weight = column("rcd_weight"),
                      bfp = column("bfp"), diary = column("diary");
    std::map<int, StoredDay> days;
    auto decimal = [](const StoredValue& v) -> std::optional<Decimal4> {
        if (v.type != StoredValue::Type::Integer) return std::nullopt;
        return Decimal4::fromCount(v.integer);
    };
    db_->forEachRow(history, [&](const StoredRow& row) {
        StoredDay d;
        d.chaCount = static_cast<int>(row[cha].integer);
        d.footstep = row[steps].integer;
        d.weight = decimal(row[weight]);
        d.bfp = decimal(row[bfp]);
        d.diary = QString::fromUtf8(row[diary].text.data(),
                                    static_cast<qsizetype>(row[diary].text.size()));
        days[static_cast<int>(row[key].integer)] = d;
    });
    return days;
}

namespace {
Params profileParams(const ProfileWrite& p) {
    return {Param(QStringLiteral("bsc_name"), p.name),
            Param(QStringLiteral("bsc_birthday"), p.birthday),
            Param(QStringLiteral("bsc_heigh"), p.heigh),
            Param(QStringLiteral("bsc_weight"), p.weight),
            Param(QStringLiteral("bsc_pace"), p.pace),
            Param(QStringLiteral("tgt_footstep"), p.targetFootstep),
            Param(QStringLiteral("bsc_date_time"), p.savedAt),
            Param(QStringLiteral("tgt_km"), p.targetKm),
            Param(QStringLiteral("cha_footstep"), p.challengeFootstep),
            Param(QStringLiteral("use_weight"), p.useWeight),
            Param(QStringLiteral("use_bfp"), p.useBfp)};
}
}  // namespace

StoredRowValues RecordStore::profileRowStored() {
    auto row = rowRead(db_->run(queries::profileRowStored().text,
                                {Param(QStringLiteral("rowid"), profileRowId())}),
                       schema::profileFields().size());
    if (!row) {
        requireProfileRow();
        throw AppError(QStringLiteral("基礎データのテーブル \"%1\" の行を読めません")
                           .arg(QString::fromLatin1(schema::kProfileTable)));
    }
    return *row;
}

void RecordStore::announceProfile(const StoredRowValues& before, const StoredRowValues& after) {
    profile_->open();
    const auto fields = schema::profileFields();
    const std::size_t challengeField = fieldIndex(fields, "cha_count");
    RecordChange change;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (i != challengeField && before.values.at(i) != after.values.at(i)) change.profile = true;
    const auto from = challengeOf(before, fields), to = challengeOf(after, fields);
    if (from != to)
        change.challengeMoved = RecordChange::ChallengeMove{static_cast<int>(from.value_or(0)),
                                                            static_cast<int>(to.value_or(0))};
    emit changed(change);
}

RowChange RecordStore::saveProfile(const ProfileWrite& p) {
    Transaction tx(*db_);
    RowChange rows;
    rows.before = profileRowStored();
    Params params = profileParams(p);
    params.emplace_back(QStringLiteral("row_id"), profileRowId());
    db_->execute(queries::profileSave(), params);
    rows.after = profileRowStored();
    tx.commit();
    announceProfile(*rows.before, *rows.after);
    return rows;
}

void RecordStore::putProfileRow(const StoredRowValues& row) {
    Transaction tx(*db_);
    const StoredRowValues before = profileRowStored();
    db_->execute(queries::profileRowPut(), rowParams(schema::profileFields(), row));
    tx.commit();
    announceProfile(before, row);
}

void insertProfile(Database& db, const ProfileWrite& profile, int chaCount) {
    Params params = profileParams(profile);
    params.emplace_back(QStringLiteral("cha_count"), chaCount);
    db.execute(queries::profileInsert(), params);
}

RowChange RecordStore::setChallengeCount(int chaCount) {
    Transaction tx(*db_);
    RowChange rows;
    rows.before = profileRowStored();
    db_->execute(queries::challengeAdvance(), {Param(QStringLiteral("cha_count"), chaCount),
                                               Param(QStringLiteral("row_id"), profileRowId())});
    rows.after = profileRowStored();
    tx.commit();
    announceProfile(*rows.before, *rows.after);
    return rows;
}
