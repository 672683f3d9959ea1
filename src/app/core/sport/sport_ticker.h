#pragma once

#include "core/sport/live_stand.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tolvek {

class Clock;
class ProfileManager;
class Scheduler;
class SportKalender;

/// The ticker modes, in index order; the value name is what a profile stores.
enum class SportMeldung { aus, verein, auswahl, alle };

/// The value name ("aus", "verein", "auswahl", "alle").
QString sportMeldungName(SportMeldung meldung);

/// What the ticker works with; null: the program's own.
struct SportTickerDienste
{
    SportKalender *kalender = nullptr;
    Scheduler *scheduler = nullptr;
    const Clock *clock = nullptr;
};

/// The live-score ticker: polls the maker's live scores every 120 seconds and hands a short text to its display
/// (`ausgabe`, the support marquee in the program) when a match the active profile follows is first seen running
/// and, with goals on, when its score changes. While nothing followed runs it pauses for 360 seconds. The profile
/// is read afresh at every poll; what was seen lives in memory only. Test doubles derive from it (`install`).
class SportTicker : public QObject, public Seam<SportTicker>
{
    Q_OBJECT
public:
    static constexpr qint64 kTaktMs = 120'000;
    static constexpr qint64 kPauseMs = 360'000;

    /// Shows a text; answers whether it could (false: no marquee on screen).
    using Ausgabe = std::function<bool(const QString &)>;

    explicit SportTicker(SportTickerDienste dienste = {});
    ~SportTicker() override;

    void setAusgabe(Ausgabe ausgabe) { m_ausgabe = std::move(ausgabe); }
    const Ausgabe &ausgabe() const { return m_ausgabe; }

    /// (Re)starts polling, at once and then every 120 seconds, unless the active profile's mode is `aus`.
    virtual void starten();
    void stoppen();
    /// Forgets every match seen and the pause, then starts again: running matches are reported anew.
    void neuEinstellen();
    /// Whether the poll timer runs.
    bool aktiv() const { return !m_takt.isNull(); }

    /// The mode of the active profile of `profile` (null: the program's store).
    static SportMeldung meldung(const ProfileManager *profile = nullptr);
    /// The mode a stored name gives: the named one, else `aus` without sports, `verein` with clubs, or `auswahl`.
    static SportMeldung meldungAus(const std::optional<QString> &name, const QStringList &sportarten,
                                   const QStringList &vereine);
    /// The active profile's mode is not `aus`.
    static bool eingestellt();
    /// Whether the active profile follows a match of sport `sport` (value name) in `liga` between the two sides.
    static bool passt(const QString &sport, const QString &liga, const QString &heim, const QString &gast);
    /// Whether a followed match of `staende` runs.
    static bool laeuftPassendes(const QList<LiveStand> &staende);

private:
    void takt(QObject *kontext);
    QCoro::Task<> runde();
    /// The message for `stand`, given what was seen of the match before (none: first sighting); none for silence.
    static std::optional<QString> text(const LiveStand &stand, const std::optional<QString> &vorher);

    SportKalender *m_kalender;
    Scheduler *m_scheduler;
    const Clock *m_clock;
    Ausgabe m_ausgabe;
    /// The context of the running timer; deleting it ends the timer.
    QPointer<QObject> m_takt;
    std::optional<qint64> m_pauseBisMs;
    /// "<home>|<away>" → "<home goals>:<away goals>|<status>" as last seen.
    QHash<QString, QString> m_gemeldet;
};

} // namespace tolvek
