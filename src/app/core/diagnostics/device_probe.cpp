/*
 * Turns loosely typed maps of exit records and memory facts into log lines and yes-or-no
 * judgements. The coroutines fetch the data through the virtual exitReasons() and memory(), so an
 * override changes what they deliver, while the static functions work on the map they are given.
 * Missing facts do not stop a line: they appear as "null" or "?", depending on the field.
 */
#include "core/diagnostics/device_probe.h"

#include "core/utils/clock.h"
#include "core/utils/variant_values.h"

#include <QSet>

namespace tolvek {

namespace {

// A fact written as it came; a missing one as "null".
QString probeWert(const QVariantMap &facts, const QString &key)
{
    const QVariant v = facts.value(key);
    if (!v.isValid() || v.isNull())
        return QStringLiteral("null");
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return v.toString();
}

// Demands a real boolean: a number 1 or the text "true" does not count.
bool probeIstWahr(const QVariant &v)
{
    return v.typeId() == QMetaType::Bool && v.toBool();
}

// Rounds to the nearest MB, so 1536 KiB gives "2MB" and 500 KiB gives "0MB"; "?" is kept for a
// missing, non-integer or non-positive value.
QString kibAlsMb(const QVariant &value)
{
    const std::optional<qint64> kib = variantInteger(value);
    if (!kib || *kib <= 0)
        return QStringLiteral("?");
    return QString::number(qRound64(double(*kib) / 1024.0)) + QStringLiteral("MB");
}

} // namespace

QCoro::Task<std::optional<QVariantMap>> DeviceProbe::lastExit()
{
    const QList<QVariantMap> records = co_await exitReasons();
    if (records.isEmpty())
        co_return std::nullopt;
    // Relies on exitReasons() listing the newest record first.
    co_return records.first();
}

QCoro::Task<QString> DeviceProbe::memoryLine()
{
    const QVariantMap facts = co_await memory();
    co_return memoryLineAus(facts);
}

bool DeviceProbe::istAusfall(const QVariantMap &record)
{
    static const QSet<qint64> ausfall{2, 3, 4, 5, 6, 9};
    const std::optional<qint64> reason = variantInteger(record.value(QStringLiteral("reason")));
    // A record without an integer reason is not a failure.
    return reason && ausfall.contains(*reason);
}

bool DeviceProbe::fremderSpeicherdruck(const QVariantMap &record)
{
    // An absent reason never equals 3. The size is compared after rounding: 255,488 KiB is 249.5
    // MB, becomes 250 and no longer counts as small.
    return variantInteger(record.value(QStringLiteral("reason"))) == 3 && rssMb(record) < 250;
}

qint64 DeviceProbe::rssMb(const QVariantMap &record)
{
    const std::optional<qint64> kib = variantInteger(record.value(QStringLiteral("rssKb")));
    return kib && *kib > 0 ? qRound64(double(*kib) / 1024.0) : 0;
}

QString DeviceProbe::exitLine(const QVariantMap &record)
{
    const std::optional<qint64> ms = variantInteger(record.value(QStringLiteral("timestamp")));
    // All values go into one arg() call, so a percent sign inside a value is not taken for a
    // placeholder. The timestamp is in milliseconds and isoLocalTime() takes microseconds, hence
    // the factor 1000.
    QString line =
        QStringLiteral("LETZTES ENDE %1 \u00B7 %2 \u00B7 RSS %3 \u00B7 PSS %4")
            .arg(probeWert(record, QStringLiteral("reasonText")), ms ? isoLocalTime(*ms * 1000) : QStringLiteral("?"),
                 kibAlsMb(record.value(QStringLiteral("rssKb"))), kibAlsMb(record.value(QStringLiteral("pssKb"))));
    const QString description = record.value(QStringLiteral("description")).toString();
    if (!description.isEmpty())
        line += QStringLiteral(" \u00B7 ") + description;
    const QString trace = record.value(QStringLiteral("trace")).toString().trimmed();
    if (!trace.isEmpty())
        line += QStringLiteral("\nLETZTES ENDE \u2014 Stapel:\n") + trace;
    return line;
}

QString DeviceProbe::memoryLineAus(const QVariantMap &facts)
{
    if (facts.isEmpty())
        return QStringLiteral("SPEICHER-STAND nicht verfuegbar");
    const auto w = [&facts](const char *key) { return probeWert(facts, QString::fromLatin1(key)); };
    QString line = QStringLiteral("SPEICHER-STAND App %1MB (nativ %2, Grafik %3, Dalvik %4) Geraeteklasse %5MB \u00B7 "
                                  "System frei %6/%7MB (Schwelle %8MB")
                       .arg(w("totalPssMb"), w("nativePssMb"), w("graphicsMb"), w("dalvikPssMb"), w("geraeteKlasseMb"),
                            w("availMb"), w("totalMb"), w("thresholdMb"));
    if (probeIstWahr(facts.value(QStringLiteral("lowMemory"))))
        line += QStringLiteral(", SYSTEM IST KNAPP");
    // Closes the bracket opened before "Schwelle", after the optional low-memory remark so that it
    // stands inside.
    line += u')';
    // The screen width alone decides whether this part appears; any other missing value in it
    // reads "null".
    if (facts.contains(QStringLiteral("screenW")))
        line += QStringLiteral(" \u00B7 Schirm %1x%2@%3 (%4dpi) \u00B7 Videoflaechen %5")
                    .arg(w("screenW"), w("screenH"), w("density"), w("densityDpi"), w("videoViews"));
    return line;
}

} // namespace tolvek
