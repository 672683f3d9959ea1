#pragma once

#include "core/models/vod_item.h"
#include "core/profiles/media_progress.h"
#include "core/utils/linked_hash.h"
#include "features/start/kachel_schaufenster.h"
#include "features/start/start_tafeln.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tolvek {

class Clock;
class Scheduler;
class TvContentArea;

/// The start page of the tile look: a first screenful with the display name, a clock and six large tiles (live,
/// films, series, settings, profiles, More), and below it the newest film in a hero panel and three poster rows:
/// continue watching, new films and new series. It loads once when built; the shell builds a fresh one for each
/// settings revision. The tiles are labelled "kachel-live" … "kachel-weitere"; the live tile takes the focus.
class KachelStartScreen : public QWidget
{
    Q_OBJECT
public:
    /// What the page works with; parts left empty take the program's own.
    struct Umgebung
    {
        Scheduler *scheduler = nullptr;
        Clock *clock = nullptr;
        std::optional<StartQuelle> quelle;
        /// The active profile's films to continue.
        std::function<LinkedHash<qint64, MediaProgress>()> offen;
    };

    static constexpr qint64 kUhrTaktMs = 20'000;
    static constexpr int kHeldHoehe = 260;
    static constexpr int kHeldHintergrundBreite = 200;
    static constexpr qreal kHeldUnschaerfe = 28;

    /// `bereich` selects an area (1 live, 2 films, 3 series, 9 More), `einstellungen` the settings area.
    KachelStartScreen(std::function<void(int bereich)> bereich, std::function<void()> einstellungen,
                      QWidget *parent = nullptr);
    KachelStartScreen(std::function<void(int bereich)> bereich, std::function<void()> einstellungen, Umgebung umgebung,
                      QWidget *parent = nullptr);
    ~KachelStartScreen() override;

    bool laedt() const { return m_laedt; }
    const KachelSchaufenster &schaufenster() const { return m_schaufenster; }
    /// The time the header shows.
    const QDateTime &uhr() const { return m_uhr; }
    /// How often the page was built: once at the start, once when loaded, once per new minute.
    int aufbauten() const { return m_aufbauten; }
    QScrollArea *liste() const { return m_liste; }

    /// The hero's poster width, by the device and performance level.
    static int heldPlakatBreite();
    /// Whether the hero's background is blurred.
    static bool heldUnscharf();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class Kachel;
    class Held;

    void laden();
    /// The tiles' labels in the current language.
    void kachelTexte();
    void uhrTakt();
    /// Builds the header's clock and everything below the tiles anew.
    void aufbauen();
    void oeffne(const VodItem &film, bool weiter);
    void oeffneSerie(const SeriesItem &serie);

    std::function<void(int)> m_bereich;
    std::function<void()> m_einstellungen;
    Scheduler &m_scheduler;
    const Clock &m_clock;
    StartQuelle m_quelle;
    std::function<LinkedHash<qint64, MediaProgress>()> m_offen;

    bool m_laedt = true;
    KachelSchaufenster m_schaufenster;
    QDateTime m_uhr;
    int m_aufbauten = 0;

    QScrollArea *m_liste;
    TvContentArea *m_bereichsFlaeche;
    QPointer<QWidget> m_zuletzt;
    QWidget *m_block;
    QLabel *m_zeit;
    QLabel *m_datum;
    QLabel *m_name;
    std::array<Kachel *, 6> m_kacheln{};
    QWidget *m_unten;
    QVBoxLayout *m_untenSpalte;
};

} // namespace tolvek
