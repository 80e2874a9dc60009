#pragma once

#include <QtGlobal>
#include <string_view>
#include <vector>

// One value as SQLite holds it, read without any conversion: a writer that streams many rows
// (the CSV export) formats them itself. Texts are UTF-8 and valid until the next row.
struct StoredValue {
    enum class Type { Null, Integer, Real, Text };
    Type type = Type::Null;
    qint64 integer = 0;
    double real = 0;
    std::string_view text;
};
using StoredRow = std::vector<StoredValue>;
