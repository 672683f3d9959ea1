#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace tolvek {

/// The benchmark's grade, best first.
enum class Guetesiegel { sehrGut, gut, ausreichend, schwach };

/// What one benchmark run measured and knew; an unknown value stays empty and never lowers the grade.
struct BenchmarkErgebnis
{
    double rechenLeistung = 0; ///< million steps per second
    double oberflaecheFps = 0;
    double oberflaecheZaeh = 0; ///< percent
    std::optional<double> ramTotalMb;
    std::optional<double> ramFreiMb;
    std::optional<int> bildBreite;
    std::optional<int> bildHoehe;
    std::optional<double> bildFps;
    std::optional<double> verworfenJeSekunde;
    std::optional<QString> decoder;
    std::optional<QString> cpuNotiz;
    std::optional<bool> h264Hardware;
    std::optional<bool> hevcHardware;
    std::optional<bool> hevc10BitHardware;
    std::optional<bool> av1Hardware;

    Guetesiegel siegel() const { return bewerte(*this); }
    /// Pixels per second of the picture test; nothing without width, height and a frame rate above 0.
    std::optional<double> bildpunkteJeSekunde() const;
    /// The fixed German hints on missing decoders and little memory, in their order.
    QStringList hinweise() const;

    static Guetesiegel bewerte(const BenchmarkErgebnis &ergebnis);
};

/// "Sehr gut", "Gut", "Ausreichend", "Schwach".
QString siegelBerichtText(Guetesiegel siegel);

/// The plain-text report a user can send in: its lines, each ending with a line break.
QString leistungsBericht(const BenchmarkErgebnis &ergebnis, const QVariantMap &fakten, const QStringList &hinweise);

/// The number with `stellen` decimals; "?" for a missing or infinite one.
QString benchZahl(std::optional<double> zahl, int stellen = 1);

} // namespace tolvek
