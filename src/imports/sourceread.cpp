// What every reader shares: exact decimals, the largest of several sources, quoted values.

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <vector>

#include "core/apperror.h"
#include "core/decimal4.h"
#include "imports/importsources.h"
#include "imports/ziparchive.h"
#include "platform/filepaths.h"
#include "platform/privatefiles.h"

namespace imports {

// Gives the text's value × factor / 10^factorScale in ten-thousandths, rounded half to even. "1.5"
// with factor 1 and factorScale 0 has digits 15 and one decimal, so three zeros are appended and
// the result is 15000. The factor must not be negative, as the sign is kept apart from the digits,
// and ten times it must fit in qint64.
std::optional<qint64> scaledCount(const QString& text, qint64 factor, int factorScale) {
    // Exact on the decimal digits themselves, so no input rounds twice.
    const QString t = text.trimmed();
    qsizetype i = 0;
    const bool negative = t.startsWith(u'-');
    if (negative || t.startsWith(u'+')) ++i;
    std::vector<int> digits;  // most significant first
    int decimals = 0;
    bool point = false;
    // After the sign, digits and a single point are accepted; a second point, an exponent or a
    // group separator gives nullopt.
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.' && !point) {
            point = true;
        } else if (c >= u'0' && c <= u'9') {
            digits.push_back(c.unicode() - u'0');
            if (point) ++decimals;
        } else {
            return std::nullopt;
        }
    }
    // A lone sign or point has no digits and is refused. Leading zeros count towards the 40.
    if (digits.empty() || digits.size() > 40) return std::nullopt;
    // digits × factor, schoolbook.
    std::vector<int> product(digits.size() + 20, 0);
    qint64 carry = 0;
    // Works from the last digit to the first. The 20 extra places lie past the digits, where d is
    // 0 and the remaining carry is written out; a qint64 factor has at most 19 digits, so nothing
    // is cut off.
    for (std::size_t k = 0; k < product.size(); ++k) {
        const qint64 d = k < digits.size() ? digits[digits.size() - 1 - k] : 0;
        const qint64 v = d * factor + carry;
        product[product.size() - 1 - k] = static_cast<int>(v % 10);
        carry = v / 10;
    }
    // The value is product / 10^(decimals + factorScale); ten-thousandths drop the last digits.
    int drop = decimals + factorScale - 4;
    while (drop < 0) {
        product.push_back(0);
        ++drop;
    }
    const std::size_t keep = product.size() - static_cast<std::size_t>(drop);
    qint64 count = 0;
    for (std::size_t k = 0; k < keep; ++k) {
        // Tested before multiplying, so count × 10 + digit can neither pass kMaxStoredCount nor
        // overflow.
        if (count > (kMaxStoredCount - product[k]) / 10) return std::nullopt;
        count = count * 10 + product[k];
    }
    if (drop > 0) {
        const int first = product[keep];
        bool rest = false;
        for (std::size_t k = keep + 1; k < product.size(); ++k) rest = rest || product[k] != 0;
        // An exact half goes to the even neighbour: with factor 1 and factorScale 0, 0.00015
        // leaves count 1 and a dropped 5, giving 2, while 0.00025 stays at 2.
        if (first > 5 || (first == 5 && (rest || count % 2 != 0))) ++count;
    }
    // Rounding up can step one past the limit the loop kept to.
    if (count > kMaxStoredCount) return std::nullopt;
    return negative ? -count : count;
}

// Sets just the steps of each day in read and adds notes for days with several sources. Each day
// must have at least one source, because the first is taken without a check.
void takeLargestSource(const std::map<QDate, std::map<QString, qint64>>& stepsBySource,
                       SourceRead& read) {
    int multiSourceDays = 0;
    for (const auto& [day, bySource] : stepsBySource) {
        auto best = bySource.begin();
        // The comparison is strict, so sources with equal totals leave the first name in map order
        // as the winner.
        for (auto it = bySource.begin(); it != bySource.end(); ++it)
            if (it->second > best->second) best = it;
        read.days[day].steps = best->second;
        // The steps are already stored here, so days past kKeptReasons lose only their own note.
        // The counter keeps rising for the summary after the loop.
        if (bySource.size() > 1 && ++multiSourceDays > kKeptReasons) continue;
        if (bySource.size() > 1) {
            QStringList sources;
            for (const auto& [name, total] : bySource) {
                // Thirteen sources list ten and then say that 3 more exist.
                if (sources.size() == 10) {
                    sources << QStringLiteral("ほか %1 件").arg(bySource.size() - 10);
                    break;
                }
                sources << QStringLiteral("%1 %2 歩").arg(quotedValue(name)).arg(total);
            }
            read.notes << QStringLiteral(
                              "%1: 複数の記録元 (%2) のうち、最も多い %3 の歩数を"
                              "使います (足し合わせると同じ歩行を二重に数えるため)")
                              .arg(day.toString(QStringLiteral("yyyy/MM/dd")),
                                   sources.join(QStringLiteral("、")), best->first);
        }
    }
    if (multiSourceDays > kKeptReasons)
        read.notes << QStringLiteral("ほかの %1 日も、最も多い記録元の歩数を使います")
                          .arg(multiSourceDays - kKeptReasons);
}

// Text of up to 40 UTF-16 units is quoted whole; longer text is cut there and followed by its full
// length.
QString quotedValue(QStringView text) {
    constexpr qsizetype kShown = 40;
    return text.size() <= kShown
               ? QStringLiteral("\"%1\"").arg(text)
               : QStringLiteral("\"%1…\" (%2 文字)").arg(text.left(kShown)).arg(text.size());
}

// Both tests use the one status, so a missing path gets its own message before folders, devices
// and the like are refused.
void requireRegularFile(const QString& path) {
    const std::filesystem::file_status status = fileStatus(path);
    if (!std::filesystem::exists(status))
        throw AppError(QStringLiteral("\"%1\" が見つかりません").arg(path));
    if (!std::filesystem::is_regular_file(status))
        throw AppError(
            QStringLiteral("\"%1\" は通常のファイルではないため、読み込めません").arg(path));
}

// Checks the path now but opens it only when the returned function is called. Each call makes a
// new QFile for the caller to own, and a failed open throws instead of returning null.
Input Input::file(const QString& path) {
    requireRegularFile(path);
    return Input{
        QStringLiteral("\"%1\"").arg(path),
        [path]() -> std::unique_ptr<QIODevice> {
            auto file = std::make_unique<QFile>(path);
            // Cleared so that a value left by an earlier call cannot pass for the cause of this
            // failure.
            errno = 0;
            if (!file->open(QIODevice::ReadOnly))
                throw AppError(QStringLiteral("\"%1\" を開けません (%2)")
                                   .arg(path, privatefiles::causeOf(privatefiles::lastFailure(),
                                                                    file->errorString())));
            return file;
        },
        QFileInfo(path).fileName()};
}

// Call this after reading to the end and while the entry is still open, because closing it is what
// yields the checksum result. Devices other than a ZipEntry pass unchanged.
void requireWholeEnd(QIODevice& device, const QString& name) {
    auto* entry = qobject_cast<ZipEntry*>(&device);
    if (!entry || !entry->isOpen()) return;
    entry->close();  // checks what was read against the entry's checksum
    if (entry->checksumFailed())
        throw AppError(QStringLiteral("%1 は壊れています (zip の検査値が合いません)").arg(name));
}

}  // namespace imports
