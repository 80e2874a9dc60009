#pragma once

#include <QString>
#include <QStringList>
#include <span>
#include <utility>

#include "core/textforms.h"

// The four tables of the database file and their fields, in one place.
namespace schema {

inline constexpr auto kDatabaseFileName = "qvzelta.nx1";
// The database file in a folder, as an absolute path.
QString databaseFileIn(const QString& folder);

// Tables nested in the route table are addressed as "root:nested".
inline constexpr auto kRouteTable = "qvzelta";
inline constexpr auto kWalkRecordTable = "qvzelta:qvrecord";
inline constexpr auto kProfileTable = "qvzelta:gbasic";
inline constexpr auto kUsageLogTable = "qvzelta:gcount";

struct Field {
    const char* name;
    FieldKind kind;
};

std::span<const Field> routeFields();
// The seventeen walk-record fields in their fixed order.
std::span<const Field> walkRecordFields();
std::span<const Field> profileFields();
std::span<const Field> usageLogFields();

// Each table with its fields: route, walk records, profile, usage log.
std::span<const std::pair<const char*, std::span<const Field>>> tablesWithFields();

// The tables in the order the program opens them: usage log, route, walk records, profile.
QStringList tablesInOpeningOrder();

// "SELECT rowid FROM table LIMIT 1": a row of the table read through the table itself.
QString firstRowStatement(const QString& table);

// Statements that create an empty database with every table and index.
QStringList createStatements();
// The names of the indexes those statements make.
QStringList indexNames();

// The most route points and usage-log rows a file of ours may hold: far beyond any route or
// any life of starts, and small enough that reading them all stays quick.
inline constexpr int kMaxRoutePoints = 10000;
inline constexpr int kMaxUsageLogRows = 1000000;

// "INSERT INTO table (f1,f2,…) VALUES (:f1,:f2,…)" over every field of the list, in its order.
QString insertStatement(const char* table, std::span<const Field> fields);
// A row as stored, with its rowid (zz_row) first and every field after it, found by the value of
// one field (:key); the same row put back with its rowid; every field of a row set by its rowid.
QString rowWithIdStatement(const char* table, std::span<const Field> fields, const char* key);
QString insertWithIdStatement(const char* table, std::span<const Field> fields);
QString updateByIdStatement(const char* table, std::span<const Field> fields);

}  // namespace schema
