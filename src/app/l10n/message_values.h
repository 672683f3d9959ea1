#pragma once

#include <QDate>
#include <QString>

#include <chrono>

// How screens write dates and times before they hand them to a message: every language reads the same
// digits, so these forms are fixed and never follow the locale.
namespace tolvek {

// Day, month and year with two-digit day and month: 07.03.2024.
QString messageDate(QDate date);

// Day, month and year without leading zeros, as the support inbox shows an expiry: 1.2.2027.
QString messageDateShort(QDate date);

// A playback position in whole seconds: minutes and seconds below one hour (05:07), hours without a leading
// zero from one hour on (1:05:07). Parts of a second are dropped; a negative position reads as zero.
QString messagePosition(std::chrono::milliseconds position);

// The time left of a countdown in whole minutes and two-digit seconds: 10:00, 1:03, 0:03. Negative reads
// as zero.
QString messageCountdown(std::chrono::seconds left);

} // namespace tolvek
