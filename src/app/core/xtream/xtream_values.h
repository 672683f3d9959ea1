#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <string_view>

namespace tolvek::xtream_values {

// The text-level readers that every player-API reply shares, whichever JSON reader decoded it.

/// Optionally signed decimal digits, nothing else; none on overflow.
std::optional<qint64> decimalInt(std::string_view text);
/// A decimal number ("7", "7.5", "-1e3"); none for anything else, infinities and NaN included.
std::optional<double> decimalReal(std::string_view text);
/// Narrows to int; none when out of range.
std::optional<int> toInt(std::optional<qint64> value);
/// An ISO date or date-time ("2018-09-24", "2018-09-24 20:15:00", "2018-09-24T20:15:00Z"), trimmed.
std::optional<QDate> isoDate(const QString &text);
/// "H:MM:SS" in seconds.
std::optional<int> hmsSeconds(const QString &text);
/// Guide texts come Base64-encoded. Decoded bytes that are not UTF-8 are read leniently (`lenientText`: Latin-1
/// when plainly Latin-1) when they read as text; a text that is not Base64, or whose bytes are no text (a plain
/// title that only looks like Base64), is kept as sent.
std::optional<QString> guideText(const std::optional<QString> &text);
/// Seconds since the epoch in milliseconds; none for a value beyond any real date.
std::optional<qint64> msFromSecs(qint64 secs);
/// Seconds since the epoch as a moment in local time (or in UTC form); none when out of range.
std::optional<QDateTime> timeFromSecs(qint64 secs, Qt::TimeSpec form = Qt::LocalTime);

} // namespace tolvek::xtream_values
