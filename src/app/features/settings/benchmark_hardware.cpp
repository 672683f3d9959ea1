/*
 * Turns a loose map of hardware facts into label and value pairs for display. Each fact is read
 * through a helper that answers empty or none when it is missing or unusable, and a row with an
 * empty value is dropped, so an incomplete map only gives fewer rows.
 */
#include "features/settings/benchmark_hardware.h"

#include <cmath>
#include <optional>

namespace tolvek {

namespace {

// Missing and null facts give an empty text, as does one of blanks only, so callers need to test
// just for empty.
QString hardwareText(const QVariantMap &fakten, const QString &key)
{
    const QVariant wert = fakten.value(key);
    return wert.isValid() && !wert.isNull() ? wert.toString().trimmed() : QString();
}

// A number of the facts; none when it is missing or no number.
std::optional<double> hardwareZahl(const QVariantMap &fakten, const QString &key)
{
    bool ok = false;
    const double wert = fakten.value(key).toDouble(&ok);
    return ok && std::isfinite(wert) ? std::optional<double>(wert) : std::nullopt;
}

// Puts the maker before the processor's name unless the name already begins with it: "ABC" and
// "X1" give "ABC X1", while "abc" and "ABC X1" give "ABC X1" unchanged.
QString hardwareProzessor(const QVariantMap &fakten)
{
    const QString cpu = hardwareText(fakten, QStringLiteral("cpu"));
    const QString hersteller = hardwareText(fakten, QStringLiteral("cpuHersteller"));
    if (cpu.isEmpty())
        return {};
    if (hersteller.compare(cpu, Qt::CaseInsensitive) == 0)
        return hersteller;
    if (hersteller.isEmpty() || cpu.startsWith(hersteller, Qt::CaseInsensitive))
        return cpu;
    return hersteller + u' ' + cpu;
}

// A ready text under "cpuKerne" wins; otherwise a whole number under "kerne" is used, so 8 becomes
// "8 Kerne".
QString hardwareKerne(const QVariantMap &fakten)
{
    const QString eigene = hardwareText(fakten, QStringLiteral("cpuKerne"));
    if (!eigene.isEmpty())
        return eigene;
    bool ganz = false;
    const int anzahl = hardwareText(fakten, QStringLiteral("kerne")).toInt(&ganz);
    return ganz ? QString::number(anzahl) + QStringLiteral(" Kerne") : QString();
}

} // namespace

QList<std::pair<QString, QString>> benchmarkHardwareZeilen(const QVariantMap &fakten)
{
    QList<std::pair<QString, QString>> zeilen;
    const auto dazu = [&zeilen](const char *label, const QString &wert) {
        if (!wert.isEmpty())
            zeilen.append({QString::fromLatin1(label), wert});
    };
    dazu("Modell", hardwareText(fakten, QStringLiteral("modell")));
    dazu("OS", hardwareText(fakten, QStringLiteral("os")));
    QStringList cpu{hardwareProzessor(fakten), hardwareKerne(fakten)};
    // Removes empty parts, so that no separator is left standing when only the processor or only
    // the cores are known.
    cpu.removeAll(QString());
    dazu("CPU", cpu.join(QStringLiteral(" \u00B7 ")));

    QString gpu = hardwareText(fakten, QStringLiteral("gpu"));
    const QString glEs = hardwareText(fakten, QStringLiteral("glEs"));
    if (!gpu.isEmpty() && !glEs.isEmpty())
        gpu += QStringLiteral(" (OpenGL ES ") + glEs + u')';
    dazu("GPU", gpu);

    // From 1024 MB on the value is shown in GB: 1536 gives "1.5 GB", 1023 stays "1023 MB".
    if (const std::optional<double> ram = hardwareZahl(fakten, QStringLiteral("ramTotalMb")); ram && *ram > 0)
        dazu("RAM", *ram >= 1024 ? QString::number(*ram / 1024, 'f', 1) + QStringLiteral(" GB")
                                 : QString::number(std::llround(*ram)) + QStringLiteral(" MB"));
    if (const std::optional<double> rom = hardwareZahl(fakten, QStringLiteral("romTotalGb")); rom && *rom > 0) {
        // One decimal below 100, none from there on: 64 gives "64.0 GB", 128 gives "128 GB".
        QString wert = QString::number(*rom, 'f', *rom >= 100 ? 0 : 1) + QStringLiteral(" GB");
        if (const std::optional<double> frei = hardwareZahl(fakten, QStringLiteral("romFreiGb")))
            wert += QStringLiteral(" \u2014 frei: ") + QString::number(*frei, 'f', 1) + QStringLiteral(" GB");
        dazu("ROM", wert);
    }
    return zeilen;
}

} // namespace tolvek
