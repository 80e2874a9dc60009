/* The benchmark's floors: the same work as the program's, done the simplest fast way in C
 * (SQLite's C API, iconv, expat and the system's file calls), so each ratio compares equal
 * work. Each returns 0 when done, -1 when something failed (the benchmark then says so). */
#ifndef ZELTAMORA_BENCH_FLOORS_H
#define ZELTAMORA_BENCH_FLOORS_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct sqlite3 sqlite3;

/* The statements a registration runs, as the program's own texts. */
typedef struct {
    const char* dayLookup;     /* :dateint */
    const char* insert;        /* every column, by the columns' names */
    const char* challengeSums; /* :cha_count */
    const char* route;         /* :NowKM */
} RegistrationStatements;

/* A new day: looked up, inserted whole in one durable transaction, read again, then the
 * challenge's sums and the route as far as the walked kilometres. */
int floorRegister(sqlite3* db, const RegistrationStatements* statements, long long dateKey,
                  int challenge);

/* The first `rows` rows of a query, every cell as text. */
int floorScreenful(sqlite3* db, const char* query, int rows);

/* Column kinds of the export, in the order of the query's columns. */
enum FloorKind { FloorInteger, FloorDecimal4, FloorDateTime, FloorText };

/* The CSV export: the query read on a connection of its own, each value formatted, texts
 * converted to code page 932, CR LF line ends, written beside the target, synced, renamed. */
int floorExport(const char* databasePath, const char* query, const enum FloorKind* kinds,
                int columns, const char* header, int headerBytes, const char* target);

/* A copy by SQLite's backup API, its every page checked, synced and renamed into place. */
int floorBackup(const char* databasePath, const char* target);

/* An Apple Health export read with expat: steps summed per day and source, the day's last
 * weight and body fat kept. Returns the days that have a value, or -1. */
long floorHealthDays(const char* xmlPath);

/* A named parameter's value as text (an integer's digits are bound as the integer). */
typedef struct {
    const char* name; /* ":cha_count" */
    const char* value;
} FloorParam;

/* The position read for --status: the file opened read-only, one read transaction, each
 * statement stepped to its end with the parameters it names bound. */
int floorStatus(const char* databasePath, const char* const* statements, int count,
                const FloorParam* params, int paramCount);

/* A CSV of "date,time,steps" rows (a minute each) read in blocks: each row's day and time
 * checked, its steps summed into the day. Returns the days that have steps, or -1. */
long floorMinuteCsvDays(const char* csvPath);

#ifdef __cplusplus
}
#endif

#endif
