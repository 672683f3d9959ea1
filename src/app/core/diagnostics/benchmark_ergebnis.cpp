/*
 * Grades one benchmark run and turns it into a German plain-text report. The grade starts from
 * dropped pictures and interface jank, and is then lowered for missing hardware decoders or little
 * memory. The report combines the measured values with a loose map of device facts, read through
 * helpers that treat absent entries as unknown. Nothing here measures or keeps state: the text
 * depends on the arguments alone.
 */
#include "core/diagnostics/benchmark_ergebnis.h"

#include <algorithm>
#include <cmath>

namespace tolvek {

namespace {

// Three answers, not two: an empty value means that it could not be found out, which must not read
// as "nein".
QString jaNein(std::optional<bool> wert)
{
    if (!wert)
        return QStringLiteral("unbekannt");
    return *wert ? QStringLiteral("ja") : QStringLiteral("nein");
}

// Rounds to the nearest whole number, halves away from zero: 1499.5 becomes "1500".
QString ganz(double zahl)
{
    return QString::number(std::llround(zahl));
}

// A facts value as a number; nothing when it is missing or no number.
std::optional<double> faktZahl(const QVariantMap &fakten, const QString &key)
{
    const QVariant wert = fakten.value(key);
    bool ok = false;
    const double zahl = wert.toDouble(&ok);
    return wert.isValid() && wert.typeId() != QMetaType::QString && ok ? std::optional<double>(zahl) : std::nullopt;
}

QString faktText(const QVariantMap &fakten, const QString &key)
{
    const QVariant wert = fakten.value(key);
    // Missing, null and blank entries all end up as an empty string, so callers need a single
    // isEmpty() test.
    return wert.isValid() && !wert.isNull() ? wert.toString().trimmed() : QString();
}

QString cpuZeile(const QVariantMap &fakten)
{
    const QString cpu = faktText(fakten, QStringLiteral("cpu"));
    const QString hersteller = faktText(fakten, QStringLiteral("cpuHersteller"));
    QStringList teile;
    // The maker is left out when the name already starts with it, in any case: "ABC" with "abc
    // 100" gives "abc 100", not "ABC abc 100".
    if (!hersteller.isEmpty() && !cpu.toLower().startsWith(hersteller.toLower()))
        teile << hersteller;
    if (!cpu.isEmpty())
        teile << cpu;
    QStringList kerne;
    const QString kernText = faktText(fakten, QStringLiteral("cpuKerne"));
    if (!kernText.isEmpty())
        kerne << kernText;
    // Both entries may be present; the text under "cpuKerne" then comes first and the count
    // follows, as in "8 Kerne". With neither, the brackets are dropped.
    if (fakten.contains(QStringLiteral("kerne")))
        kerne << faktText(fakten, QStringLiteral("kerne")) + QStringLiteral(" Kerne");
    QString zeile = QStringLiteral("CPU: ") + (teile.isEmpty() ? QStringLiteral("?") : teile.join(u' '));
    if (!kerne.isEmpty())
        zeile += QStringLiteral(" (") + kerne.join(QStringLiteral(", ")) + u')';
    return zeile;
}

QString ramZeile(const QVariantMap &fakten)
{
    const std::optional<double> ram = faktZahl(fakten, QStringLiteral("ramTotalMb"));
    const std::optional<double> rom = faktZahl(fakten, QStringLiteral("romTotalGb"));
    const std::optional<double> romFrei = faktZahl(fakten, QStringLiteral("romFreiGb"));
    QString zeile = QStringLiteral("RAM: ") + (ram ? ganz(*ram) + QStringLiteral(" MB") : QStringLiteral("?")) +
                    QStringLiteral(" \u00B7 ROM: ") +
                    (rom ? benchZahl(rom) + QStringLiteral(" GB") : QStringLiteral("?"));
    // Free space is optional even when the total is known, so its bracket is added separately.
    if (romFrei)
        zeile += QStringLiteral(" (") + benchZahl(romFrei) + QStringLiteral(" GB frei)");
    return zeile;
}

} // namespace

std::optional<double> BenchmarkErgebnis::bildpunkteJeSekunde() const
{
    // Returning here for a rate of 0 or less also keeps the bounds of the clamp below in order,
    // which std::clamp requires.
    if (!bildBreite || !bildHoehe || !bildFps || *bildFps <= 0)
        return std::nullopt;
    // Only pictures really shown count: 50 per second with 2 dropped leaves 48, so 1920x1080 gives
    // 99,532,800 pixels per second. More drops than pictures give 0, not a negative rate.
    const double wirksam = std::clamp(*bildFps - verworfenJeSekunde.value_or(0.0), 0.0, *bildFps);
    return double(*bildBreite) * double(*bildHoehe) * wirksam;
}

QStringList BenchmarkErgebnis::hinweise() const
{
    QStringList texte;
    // Comparing an optional with false is true only for a known "no"; an empty one compares
    // unequal, so an unknown decoder yields no hint.
    if (h264Hardware == false)
        texte << QStringLiteral("Kein H.264 in Hardware \u2014 das Minimum jedes Senders fehlt.");
    if (hevcHardware == false)
        texte << QStringLiteral("Kein HEVC (H.265) in Hardware: Filme in diesem Format laufen \u00FCber die "
                                "Rechenkerne und ruckeln.");
    else if (hevc10BitHardware == false)
        texte << QStringLiteral("HEVC nur in 8 Bit: Filme in 10 Bit ruckeln.");
    if (av1Hardware == false)
        texte << QStringLiteral("Kein AV1 in Hardware: Inhalte in AV1 ruckeln oder bleiben schwarz.");
    if (ramTotalMb && *ramTotalMb < 1500)
        texte << QStringLiteral("Wenig Arbeitsspeicher (%1 MB): Bl\u00E4ttern in gro\u00DFen Best\u00E4nden wird "
                                "darunter leiden.")
                     .arg(ganz(*ramTotalMb));
    return texte;
}

// Finds a grade from the measurements first, then applies the limits set by the equipment. Those
// limits only ever lower the grade, and their order matters: the strictest comes first.
Guetesiegel BenchmarkErgebnis::bewerte(const BenchmarkErgebnis &e)
{
    Guetesiegel siegel;
    // Without a picture rate only the interface is left to judge, and the grade cannot rise above
    // ausreichend.
    if (!e.bildFps || *e.bildFps <= 0) {
        siegel = e.oberflaecheZaeh >= 60 ? Guetesiegel::schwach : Guetesiegel::ausreichend;
    } else {
        // The share of dropped pictures, so the limits scale with the rate: at 50 per second they
        // lie at 0.25, 1 and 2.5 drops. An unknown drop count is taken as 0.
        const double r = e.verworfenJeSekunde.value_or(0.0) / *e.bildFps;
        const double zaeh = e.oberflaecheZaeh;
        // Both conditions must hold, so the worse value decides: 0.2 drops at 50 per second is a
        // share of 0.004, but with 12 percent jank the grade is gut.
        if (r < 0.005 && zaeh < 10)
            siegel = Guetesiegel::sehrGut;
        else if (r < 0.02 && zaeh < 30)
            siegel = Guetesiegel::gut;
        else if (r < 0.05 && zaeh < 60)
            siegel = Guetesiegel::ausreichend;
        else
            siegel = Guetesiegel::schwach;
    }
    if (e.h264Hardware == false)
        return Guetesiegel::schwach;
    // Caps at ausreichend; the test for the two better grades keeps schwach from being raised.
    if (e.hevcHardware == false && (siegel == Guetesiegel::sehrGut || siegel == Guetesiegel::gut))
        siegel = Guetesiegel::ausreichend;
    // The last limit returns gut, which would improve a lower grade, so those leave before it.
    if (siegel != Guetesiegel::sehrGut)
        return siegel;
    if (e.hevc10BitHardware == false || e.av1Hardware == false || (e.ramTotalMb && *e.ramTotalMb < 1500))
        return Guetesiegel::gut;
    return Guetesiegel::sehrGut;
}

QString siegelBerichtText(Guetesiegel siegel)
{
    switch (siegel) {
    case Guetesiegel::sehrGut:
        return QStringLiteral("Sehr gut");
    case Guetesiegel::gut:
        return QStringLiteral("Gut");
    case Guetesiegel::ausreichend:
        return QStringLiteral("Ausreichend");
    // Leaves the switch for the return below, which gives every path a value.
    case Guetesiegel::schwach:
        break;
    }
    return QStringLiteral("Schwach");
}

QString benchZahl(std::optional<double> zahl, int stellen)
{
    // isfinite() also rejects NaN, so the result of a failed division never reaches the report.
    if (!zahl || !std::isfinite(*zahl))
        return QStringLiteral("?");
    return QString::number(*zahl, 'f', stellen);
}

// The hints come from the caller and are not taken from e.hinweise(), while the grade is worked
// out afresh from e.
QString leistungsBericht(const BenchmarkErgebnis &e, const QVariantMap &fakten, const QStringList &hinweise)
{
    QStringList zeilen;
    zeilen << QStringLiteral("LEISTUNGSTEST (vom Nutzer gestartet)");
    const QString modell = faktText(fakten, QStringLiteral("modell"));
    const QString os = faktText(fakten, QStringLiteral("os"));
    zeilen << QStringLiteral("Box: ") + (modell.isEmpty() ? QStringLiteral("?") : modell) +
                  (os.isEmpty() ? QString() : QStringLiteral(" \u00B7 ") + os);
    zeilen << cpuZeile(fakten);
    const QString gpu = faktText(fakten, QStringLiteral("gpu"));
    zeilen << QStringLiteral("GPU: ") + (gpu.isEmpty() ? QStringLiteral("?") : gpu);
    zeilen << ramZeile(fakten);
    zeilen << QStringLiteral("Ausstattung: H.264-HW=%1 \u00B7 HEVC=%2 (10-Bit=%3) \u00B7 AV1=%4")
                  .arg(jaNein(e.h264Hardware), jaNein(e.hevcHardware), jaNein(e.hevc10BitHardware),
                       jaNein(e.av1Hardware));
    if (!hinweise.isEmpty())
        zeilen << QStringLiteral("Hinweise: ") + hinweise.join(QStringLiteral(" / "));
    zeilen << QStringLiteral("Siegel: ") + siegelBerichtText(e.siegel());
    const std::optional<double> bildpunkte = e.bildpunkteJeSekunde();
    // Shown in whole millions: 99,532,800 pixels per second appear as "100 Mio."
    zeilen << QStringLiteral("Bildpunkte/s: ") + (bildpunkte ? ganz(*bildpunkte / 1000000.0) : QStringLiteral("?")) +
                  QStringLiteral(" Mio.");
    // Only a missing rate counts as no picture. A measured rate of 0 takes the other branch and is
    // shown as "0.0", though the pixel line above then shows "?".
    if (!e.bildFps)
        zeilen << QStringLiteral("Bild: kein Sender geoeffnet (kein Zugang eingerichtet)");
    else
        zeilen << QStringLiteral("Bild: %1x%2 @ %3 B/s (verworfen %4/s, %5)")
                      .arg(e.bildBreite ? QString::number(*e.bildBreite) : QStringLiteral("?"),
                           e.bildHoehe ? QString::number(*e.bildHoehe) : QStringLiteral("?"), benchZahl(e.bildFps),
                           benchZahl(e.verworfenJeSekunde, 2),
                           e.decoder && !e.decoder->isEmpty() ? *e.decoder : QStringLiteral("Decoder unbekannt"));
    zeilen << QStringLiteral("Oberflaeche: %1 B/s, zaeh %2 %")
                  .arg(benchZahl(e.oberflaecheFps), benchZahl(e.oberflaecheZaeh));
    zeilen << QStringLiteral("Rechenleistung: %1 Mio. Schritte/s").arg(benchZahl(e.rechenLeistung));
    // Uses the values of the run, whereas the RAM line above uses the facts. With 4000 MB in total
    // and 1500 MB free it reports 2500 MB in use.
    if (e.ramTotalMb && e.ramFreiMb && *e.ramTotalMb >= 1)
        zeilen << QStringLiteral("Speicher: %1 von %2 MB belegt, %3 MB frei")
                      .arg(ganz(*e.ramTotalMb - *e.ramFreiMb), ganz(*e.ramTotalMb), ganz(*e.ramFreiMb));
    else
        zeilen << QStringLiteral("Speicher: nicht auslesbar");
    if (e.cpuNotiz && !e.cpuNotiz->isEmpty())
        zeilen << *e.cpuNotiz;
    // join() puts breaks only between lines, so the last one gets its own.
    return zeilen.join(u'\n') + u'\n';
}

} // namespace tolvek
