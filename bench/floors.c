#include "floors.h"

#include <errno.h>
#include <expat.h>
#include <fcntl.h>
#include <iconv.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void bindText(sqlite3_stmt* s, const char* name, const char* value) {
    const int index = sqlite3_bind_parameter_index(s, name);
    if (index > 0) sqlite3_bind_text(s, index, value, -1, SQLITE_TRANSIENT);
}

static void bindInt(sqlite3_stmt* s, const char* name, long long value) {
    const int index = sqlite3_bind_parameter_index(s, name);
    if (index > 0) sqlite3_bind_int64(s, index, value);
}

/* Steps a prepared statement to its end, every cell read as text. */
static int drain(sqlite3_stmt* s, int rows) {
    int rc;
    int read = 0;
    while ((rows < 0 || read < rows) && (rc = sqlite3_step(s)) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(s); ++c) sqlite3_column_text(s, c);
        ++read;
    }
    return 0;
}

static int runWith(sqlite3* db, const char* text, const char* name, long long value) {
    sqlite3_stmt* s = NULL;
    if (sqlite3_prepare_v2(db, text, -1, &s, NULL) != SQLITE_OK) return -1;
    if (name) bindInt(s, name, value);
    drain(s, -1);
    return sqlite3_finalize(s) == SQLITE_OK ? 0 : -1;
}

int floorRegister(sqlite3* db, const RegistrationStatements* st, long long dateKey, int challenge) {
    if (runWith(db, st->dayLookup, ":dateint", dateKey) != 0) return -1;
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", NULL, NULL, NULL) != SQLITE_OK) return -1;
    sqlite3_stmt* s = NULL;
    if (sqlite3_prepare_v2(db, st->insert, -1, &s, NULL) != SQLITE_OK) return -1;
    char date[48], ym[24], at[48];
    const int y = (int)(dateKey / 10000), m = (int)(dateKey / 100 % 100), d = (int)(dateKey % 100);
    snprintf(date, sizeof date, "%04d-%02d-%02d 00:00:00", y, m, d);
    snprintf(ym, sizeof ym, "%04d/%02d", y, m);
    snprintf(at, sizeof at, "%04d-%02d-%02d 20:00:00", y, m, d);
    bindInt(s, ":cha_count", challenge);
    bindText(s, ":rcd_date", date);
    bindInt(s, ":rcd_dateInt", dateKey);
    bindText(s, ":rcd_youbi", "水");
    bindText(s, ":rcd_ym", ym);
    bindInt(s, ":rcd_footstep", 9000);
    bindInt(s, ":tgt_footstep", 8000);
    bindInt(s, ":footstep_rate", 1125000);
    bindInt(s, ":rcd_pace", 70);
    bindInt(s, ":rcd_km", 63000);
    bindInt(s, ":rcd_heigh", 1700000);
    bindInt(s, ":rcd_weight", 645000);
    bindInt(s, ":bmi", 223183);
    bindInt(s, ":bfp", 195000);
    bindInt(s, ":rcd_age", 30);
    bindText(s, ":diary", "");
    bindText(s, ":rcd_date_time", at);
    const int inserted = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    if (!inserted || sqlite3_exec(db, "COMMIT", NULL, NULL, NULL) != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", NULL, NULL, NULL);
        return -1;
    }
    if (runWith(db, st->dayLookup, ":dateint", dateKey) != 0) return -1;
    if (runWith(db, st->challengeSums, ":cha_count", challenge) != 0) return -1;
    return runWith(db, st->route, ":NowKM", 1000000);
}

int floorScreenful(sqlite3* db, const char* query, int rows) {
    sqlite3_stmt* s = NULL;
    if (sqlite3_prepare_v2(db, query, -1, &s, NULL) != SQLITE_OK) return -1;
    drain(s, rows);
    return sqlite3_finalize(s) == SQLITE_OK ? 0 : -1;
}

/* A growing output buffer written out in 64 KiB pieces. */
typedef struct {
    char* data;
    size_t size;
    size_t capacity;
    int fd;
    int failed;
} Out;

static void put(Out* out, const char* bytes, size_t n) {
    if (out->size + n > out->capacity) {
        while (out->size + n > out->capacity) out->capacity *= 2;
        out->data = realloc(out->data, out->capacity);
    }
    memcpy(out->data + out->size, bytes, n);
    out->size += n;
}

static void flush(Out* out) {
    if (out->size && write(out->fd, out->data, out->size) != (ssize_t)out->size) out->failed = 1;
    out->size = 0;
}

static void putField(Out* out, const char* bytes, size_t n) {
    int quote = 0;
    for (size_t i = 0; i < n && !quote; ++i)
        quote = (unsigned char)bytes[i] <= 32 || bytes[i] == '"' || bytes[i] == ',';
    if (!quote) {
        put(out, bytes, n);
        return;
    }
    put(out, "\"", 1);
    for (size_t i = 0; i < n; ++i) {
        if (bytes[i] == '"') put(out, "\"", 1);
        put(out, bytes + i, 1);
    }
    put(out, "\"", 1);
}

/* Digits written by hand: printf's parsing of its format would be most of the floor. */
static void putUnsigned(Out* out, unsigned long long v) {
    char digits[24];
    int n = 0;
    do digits[sizeof digits - 1 - n++] = (char)('0' + v % 10);
    while ((v /= 10) != 0);
    put(out, digits + sizeof digits - n, (size_t)n);
}

static void putInteger(Out* out, long long v) {
    if (v < 0) put(out, "-", 1);
    putUnsigned(out, v < 0 ? 0ULL - (unsigned long long)v : (unsigned long long)v);
}

static void putDecimal4(Out* out, long long count) {
    const unsigned long long magnitude =
        count < 0 ? 0ULL - (unsigned long long)count : (unsigned long long)count;
    if (count < 0) put(out, "-", 1);
    putUnsigned(out, magnitude / 10000);
    unsigned fraction = (unsigned)(magnitude % 10000);
    if (!fraction) return;
    char decimals[5] = {'.', 0, 0, 0, 0};
    int n = 5;
    for (int i = 4; i >= 1; --i, fraction /= 10) decimals[i] = (char)('0' + fraction % 10);
    while (decimals[n - 1] == '0') --n;
    put(out, decimals, (size_t)n);
}

static void putDateTime(Out* out, const char* iso, size_t n) {
    char text[32];
    if (n < 10) {
        putField(out, iso, n);
        return;
    }
    memcpy(text, iso, 10);
    text[4] = text[7] = '/';
    size_t length = 10;
    if (n >= 19 && memcmp(iso + 11, "00:00:00", 8) != 0) {
        length += (size_t)snprintf(text + length, sizeof text - length, " %d%.6s", atoi(iso + 11),
                                   iso + 13);
    }
    putField(out, text, length);
}

/* Short texts (the weekday) repeat on every row: the last few are kept encoded. */
typedef struct {
    char utf8[17];
    char field[40];
    size_t utf8Bytes, fieldBytes;
} Known;
enum { kKnown = 8 };

static void putText(Out* out, iconv_t cp932, Known* known, const char* utf8, size_t n) {
    if (n <= 16)
        for (int k = 0; k < kKnown && known[k].utf8Bytes; ++k)
            if (known[k].utf8Bytes == n && memcmp(known[k].utf8, utf8, n) == 0) {
                put(out, known[k].field, known[k].fieldBytes);
                return;
            }
    const size_t before = out->size;
    char encoded[4096];
    char* in = (char*)utf8;
    char* to = encoded;
    size_t left = n, room = sizeof encoded;
    int ascii = 1;
    for (size_t i = 0; i < n && ascii; ++i) ascii = (unsigned char)utf8[i] < 0x80;
    if (ascii || n > sizeof encoded / 2) {
        putField(out, utf8, n);
        return;
    }
    iconv(cp932, &in, &left, &to, &room);
    putField(out, encoded, (size_t)(to - encoded));
    const size_t fieldBytes = out->size - before;
    for (int k = 0; n <= 16 && fieldBytes <= sizeof known->field && k < kKnown; ++k)
        if (!known[k].utf8Bytes) {
            memcpy(known[k].utf8, utf8, n);
            memcpy(known[k].field, out->data + before, fieldBytes);
            known[k].utf8Bytes = n;
            known[k].fieldBytes = fieldBytes;
            break;
        }
}

int floorExport(const char* databasePath, const char* query, const enum FloorKind* kinds,
                int columns, const char* header, int headerBytes, const char* target) {
    sqlite3* db = NULL;
    if (sqlite3_open_v2(databasePath, &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, NULL) !=
        SQLITE_OK)
        return -1;
    /* One pass in key order: a small page cache saves allocating the default 2 MB. */
    sqlite3_exec(db, "PRAGMA cache_size=-256", NULL, NULL, NULL);
    sqlite3_stmt* s = NULL;
    if (sqlite3_prepare_v2(db, query, -1, &s, NULL) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    char partial[4096];
    snprintf(partial, sizeof partial, "%s.partial", target);
    Out out = {malloc(128 * 1024), 0, 128 * 1024, open(partial, O_CREAT | O_WRONLY | O_TRUNC, 0600),
               0};
    iconv_t cp932 = iconv_open("CP932", "UTF-8");
    Known known[kKnown];
    memset(known, 0, sizeof known);
    put(&out, header, (size_t)headerBytes);
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            if (c) put(&out, ",", 1);
            const int type = sqlite3_column_type(s, c);
            if (type == SQLITE_NULL) continue;
            if (kinds[c] == FloorInteger || kinds[c] == FloorDecimal4) {
                const long long v = sqlite3_column_int64(s, c);
                if (kinds[c] == FloorDecimal4) {
                    putDecimal4(&out, v);
                } else {
                    putInteger(&out, v);
                }
                continue;
            }
            const char* text = (const char*)sqlite3_column_text(s, c);
            const size_t n = (size_t)sqlite3_column_bytes(s, c);
            if (kinds[c] == FloorDateTime)
                putDateTime(&out, text, n);
            else
                putText(&out, cp932, known, text, n);
        }
        put(&out, "\r\n", 2);
        if (out.size >= 64 * 1024) flush(&out);
    }
    flush(&out);
    iconv_close(cp932);
    sqlite3_finalize(s);
    sqlite3_close(db);
    free(out.data);
    const int synced = out.fd >= 0 && fdatasync(out.fd) == 0;
    if (out.fd >= 0) close(out.fd);
    return !out.failed && synced && rename(partial, target) == 0 ? 0 : -1;
}

int floorBackup(const char* databasePath, const char* target) {
    char partial[4096];
    snprintf(partial, sizeof partial, "%s.partial", target);
    unlink(partial);
    sqlite3 *source = NULL, *copy = NULL;
    int ok = sqlite3_open_v2(databasePath, &source, SQLITE_OPEN_READONLY, NULL) == SQLITE_OK &&
             sqlite3_open_v2(partial, &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, NULL) ==
                 SQLITE_OK;
    if (ok) {
        sqlite3_exec(copy, "PRAGMA synchronous=OFF", NULL, NULL, NULL);
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
        ok = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        sqlite3_backup_finish(backup);
    }
    if (ok) {
        sqlite3_stmt* check = NULL;
        ok = sqlite3_prepare_v2(copy, "PRAGMA integrity_check(1)", -1, &check, NULL) == SQLITE_OK &&
             sqlite3_step(check) == SQLITE_ROW &&
             strcmp((const char*)sqlite3_column_text(check, 0), "ok") == 0;
        sqlite3_finalize(check);
    }
    sqlite3_close(copy);
    sqlite3_close(source);
    const int fd = open(partial, O_RDONLY);
    ok = ok && fd >= 0 && fsync(fd) == 0;
    if (fd >= 0) close(fd);
    return ok && rename(partial, target) == 0 ? 0 : -1;
}

/* Days 1900-01-01 to 2199-12-31 as year * 372 + month * 31 + day, each source its own row. */
enum { kFirstYear = 1900, kYears = 300, kSlots = kYears * 372, kMaxSources = 16 };

typedef struct {
    char* sources[kMaxSources];
    int sourceCount;
    long long* steps[kMaxSources];
    long long weight[kSlots];
    int weightAt[kSlots];
    long long fat[kSlots];
    int fatAt[kSlots];
    int failed;
} Health;

static int slotOf(const char* date) {
    if (!date || strlen(date) < 19 || date[4] != '-' || date[7] != '-') return -1;
    const int y = atoi(date), m = atoi(date + 5), d = atoi(date + 8);
    if (y < kFirstYear || y >= kFirstYear + kYears || m < 1 || m > 12 || d < 1 || d > 31) return -1;
    return (y - kFirstYear) * 372 + (m - 1) * 31 + (d - 1);
}

/* "0.215" as ten-thousandths times `factor`, enough for the floor's fixture. */
static long long tenThousandths(const char* text, long long factor) {
    long long whole = 0, fraction = 0;
    int digits = 0;
    const char* p = text;
    while (*p >= '0' && *p <= '9') whole = whole * 10 + (*p++ - '0');
    if (*p == '.')
        for (++p; *p >= '0' && *p <= '9' && digits < 4; ++p, ++digits)
            fraction = fraction * 10 + (*p - '0');
    while (digits++ < 4) fraction *= 10;
    return (whole * 10000 + fraction) * factor;
}

static void onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    Health* h = data;
    if (strcmp(name, "Record") != 0) return;
    const char *type = NULL, *start = NULL, *value = NULL, *source = NULL;
    for (int i = 0; attributes[i]; i += 2) {
        const char* key = attributes[i];
        if (strcmp(key, "type") == 0)
            type = attributes[i + 1];
        else if (strcmp(key, "startDate") == 0)
            start = attributes[i + 1];
        else if (strcmp(key, "value") == 0)
            value = attributes[i + 1];
        else if (strcmp(key, "sourceName") == 0)
            source = attributes[i + 1];
    }
    if (!type || !value) return;
    const int steps = strcmp(type, "HKQuantityTypeIdentifierStepCount") == 0;
    const int mass = strcmp(type, "HKQuantityTypeIdentifierBodyMass") == 0;
    const int fat = strcmp(type, "HKQuantityTypeIdentifierBodyFatPercentage") == 0;
    if (!steps && !mass && !fat) return;
    const int slot = slotOf(start);
    if (slot < 0) return;
    if (steps) {
        int s = 0;
        while (s < h->sourceCount && strcmp(h->sources[s], source ? source : "") != 0) ++s;
        if (s == h->sourceCount) {
            if (s == kMaxSources) {
                h->failed = 1;
                return;
            }
            h->sources[s] = strdup(source ? source : "");
            h->steps[s] = calloc(kSlots, sizeof(long long));
            ++h->sourceCount;
        }
        h->steps[s][slot] += atoll(value);
        return;
    }
    const int at = atoi(start + 11) * 10000 + atoi(start + 14) * 100 + atoi(start + 17);
    if (mass && at >= h->weightAt[slot]) {
        h->weight[slot] = tenThousandths(value, 1);
        h->weightAt[slot] = at;
    }
    if (fat && at >= h->fatAt[slot]) {
        h->fat[slot] = tenThousandths(value, 100);
        h->fatAt[slot] = at;
    }
}

long floorHealthDays(const char* xmlPath) {
    FILE* file = fopen(xmlPath, "rb");
    if (!file) return -1;
    Health* h = calloc(1, sizeof(Health));
    memset(h->weightAt, -1, sizeof h->weightAt);
    memset(h->fatAt, -1, sizeof h->fatAt);
    XML_Parser parser = XML_ParserCreate(NULL);
    XML_SetUserData(parser, h);
    XML_SetStartElementHandler(parser, onStart);
    char block[64 * 1024];
    int ok = 1;
    for (;;) {
        const size_t n = fread(block, 1, sizeof block, file);
        const int last = n < sizeof block;
        if (XML_Parse(parser, block, (int)n, last) != XML_STATUS_OK) ok = 0;
        if (!ok || last) break;
    }
    XML_ParserFree(parser);
    fclose(file);
    long days = 0;
    for (int slot = 0; slot < kSlots; ++slot) {
        long long most = -1;
        for (int s = 0; s < h->sourceCount; ++s)
            if (h->steps[s][slot] > most && h->steps[s][slot] > 0) most = h->steps[s][slot];
        days += most >= 0 || h->weightAt[slot] >= 0 || h->fatAt[slot] >= 0;
    }
    for (int s = 0; s < h->sourceCount; ++s) {
        free(h->sources[s]);
        free(h->steps[s]);
    }
    ok = ok && !h->failed;
    free(h);
    return ok ? days : -1;
}

/* Digits from p to the separator; -1 when there are none or another character stands first. */
static long long digitsUpTo(const char** p, const char* end, char separator) {
    long long n = 0;
    int digits = 0;
    while (*p < end && **p >= '0' && **p <= '9') {
        n = n * 10 + (*(*p)++ - '0');
        ++digits;
    }
    if (!digits || (*p < end && **p != separator)) return -1;
    if (*p < end) ++*p;
    return n;
}

static int minuteRow(const char* p, const char* end, long long* sums) {
    const long long y = digitsUpTo(&p, end, '-'), m = digitsUpTo(&p, end, '-'),
                    d = digitsUpTo(&p, end, ','), hh = digitsUpTo(&p, end, ':'),
                    mm = digitsUpTo(&p, end, ','), steps = digitsUpTo(&p, end, '\n');
    if (y < kFirstYear || y >= kFirstYear + kYears || m < 1 || m > 12 || d < 1 || d > 31 ||
        hh < 0 || hh > 23 || mm < 0 || mm > 59 || steps < 0)
        return -1;
    sums[(y - kFirstYear) * 372 + (m - 1) * 31 + (d - 1)] += steps;
    return 0;
}

long floorMinuteCsvDays(const char* csvPath) {
    FILE* file = fopen(csvPath, "rb");
    if (!file) return -1;
    long long* sums = calloc(kSlots, sizeof(long long));
    static char block[64 * 1024 + 256];
    size_t kept = 0;
    int header = 1, ok = 1;
    for (;;) {
        const size_t n = fread(block + kept, 1, sizeof block - 256 - kept, file);
        const size_t filled = kept + n;
        size_t start = 0;
        for (size_t i = 0; i < filled; ++i) {
            if (block[i] != '\n') continue;
            if (header)
                header = 0;
            else if (minuteRow(block + start, block + i, sums) != 0)
                ok = 0;
            start = i + 1;
        }
        kept = filled - start;
        memmove(block, block + start, kept);
        if (n == 0) break;
    }
    fclose(file);
    long days = 0;
    for (int slot = 0; slot < kSlots; ++slot) days += sums[slot] > 0;
    free(sums);
    return ok ? days : -1;
}

int floorStatus(const char* databasePath, const char* const* statements, int count,
                const FloorParam* params, int paramCount) {
    sqlite3* db = NULL;
    if (sqlite3_open_v2(databasePath, &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    int ok = sqlite3_exec(db, "BEGIN", NULL, NULL, NULL) == SQLITE_OK;
    for (int i = 0; ok && i < count; ++i) {
        sqlite3_stmt* s = NULL;
        ok = sqlite3_prepare_v2(db, statements[i], -1, &s, NULL) == SQLITE_OK;
        for (int p = 0; ok && p < paramCount; ++p) {
            const int at = sqlite3_bind_parameter_index(s, params[p].name);
            if (!at) continue;
            char* end = NULL;
            const long long n = strtoll(params[p].value, &end, 10);
            ok = (*end == 0
                      ? sqlite3_bind_int64(s, at, n)
                      : sqlite3_bind_text(s, at, params[p].value, -1, SQLITE_STATIC)) == SQLITE_OK;
        }
        int rc = SQLITE_ROW;
        while (ok && (rc = sqlite3_step(s)) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(s); ++c) sqlite3_column_text(s, c);
        ok = ok && rc == SQLITE_DONE;
        sqlite3_finalize(s);
    }
    ok = ok && sqlite3_exec(db, "COMMIT", NULL, NULL, NULL) == SQLITE_OK;
    sqlite3_close(db);
    return ok ? 0 : -1;
}
