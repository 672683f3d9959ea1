#include "core/xtream/xtream_values.h"

#include "core/utils/lenient_text.h"

#include <QDateTime>

#include <charconv>
#include <cmath>

namespace tolvek::xtream_values {

std::optional<qint64> decimalInt(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    qint64 value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> decimalReal(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> toInt(std::optional<qint64> value)
{
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

std::optional<QDate> isoDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() < 10)
        return std::nullopt;
    const QDate date = QDate::fromString(trimmed.left(10), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    if (trimmed.size() == 10)
        return date;
    const QChar separator = trimmed.at(10);
    if (separator != QLatin1Char('T') && separator != QLatin1Char(' '))
        return std::nullopt;
    QString isoForm = trimmed;
    isoForm[10] = QLatin1Char('T');
    if (!QDateTime::fromString(isoForm, Qt::ISODateWithMs).isValid())
        return std::nullopt;
    return date;
}

std::optional<int> hmsSeconds(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 3)
        return std::nullopt;
    qint64 total = 0;
    for (const QString &part : parts) {
        const std::optional<qint64> n = decimalInt(part.toStdString());
        if (!n)
            return std::nullopt;
        total = total * 60 + *n;
        if (total > std::numeric_limits<int>::max() || total < std::numeric_limits<int>::min())
            return std::nullopt;
    }
    return int(total);
}

namespace {

/// Whether decoded bytes that are not UTF-8, read leniently as `text`, are a title or description: no control
/// character but tabs and line breaks, at least four in five characters letters, digits or blanks, and at most half
/// of them beyond ASCII. A plain title that only looks like Base64 (one word of a multiple of four letters, as
/// "Teleshopping") decodes to bytes of which half lie beyond ASCII and a third are controls or symbols.
bool readsAsText(const QString &text)
{
    qsizetype words = 0;
    qsizetype beyondAscii = 0;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
        words += c.isLetterOrNumber() || c == u' ' ? 1 : 0;
        beyondAscii += c.unicode() >= 0x80 ? 1 : 0;
    }
    return words * 5 >= text.size() * 4 && beyondAscii * 2 <= text.size();
}

} // namespace

std::optional<QString> guideText(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    if (text->size() % 4 != 0)
        return *text;
    const auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return *text;
    if (isUtf8(decoded.decoded))
        return QString::fromUtf8(decoded.decoded);
    QString lenient = lenientText(decoded.decoded);
    return readsAsText(lenient) ? lenient : *text;
}

std::optional<qint64> msFromSecs(qint64 secs)
{
    // Far beyond any real date, and keeps the milliseconds from overflowing.
    constexpr qint64 kLimit = 100'000LL * 366 * 24 * 3600;
    if (secs > kLimit || secs < -kLimit)
        return std::nullopt;
    return secs * 1000;
}

std::optional<QDateTime> timeFromSecs(qint64 secs, Qt::TimeSpec form)
{
    const std::optional<qint64> ms = msFromSecs(secs);
    if (!ms)
        return std::nullopt;
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(*ms, form);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace tolvek::xtream_values
