#pragma once

#include "core/utils/seam.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace tolvek {

class Clock;
class Scheduler;
class SupportLaufschrift;

/// A band of the support marquee across the top of a player's video. While it is on screen with its flag set it is
/// a target of `SupportLaufschrift::zeigen`; a text runs through it once from the right edge until it has left at
/// the left, then the band takes no room again. It lets every pointer event through and repaints only itself; the
/// text is laid out once per start into a layer of its own, which the frames only move.
class LaufschriftBand : public QWidget
{
public:
    static constexpr int kHoehe = 36;
    static constexpr int kInnenRand = 16;
    static constexpr int kSchrift = 19;
    static constexpr int kPixelProSekunde = 120;
    static constexpr int kKuerzesteMs = 5'000;
    static constexpr int kLaengsteMs = 45'000;
    static constexpr int kBildMs = 16;

    LaufschriftBand(SupportLaufschrift &laufschrift, QWidget *parent);
    ~LaufschriftBand() override;

    /// Whether the band may be used (the player's playing flag).
    void setAktiv(bool aktiv);
    bool aktiv() const { return m_aktiv; }
    /// Runs `text` from the right edge; a running text is replaced. Only while the band is on screen.
    void starten(const QString &text);

    /// The running text; none while the band is empty.
    const std::optional<QString> &text() const { return m_text; }
    /// The text's width on one line in the band's type, plus 32.
    int textBreite() const { return m_textBreite; }
    /// How long the running text takes; none before it started.
    std::optional<int> dauerMs() const { return m_dauerMs; }
    /// Where the text's box lies now, from the band's left edge.
    int versatz() const;
    /// The room above the strip: where the video reaches into the television's picture border, the strip lies
    /// below it, inside the part of the panel the set shows.
    int obenFrei() const { return m_oben; }
    /// (W + text width) / 120 px/s, within 5 and 45 seconds.
    static int dauerFuer(int bandBreite, int textBreite);

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class SupportLaufschrift;
    void anmeldungPruefen();
    int randOben() const;
    void beginnen();
    void bild();
    void leeren();

    /// Cleared when the marquee goes before its bands (a test's own instance).
    SupportLaufschrift *m_laufschrift;
    bool m_aktiv = false;
    std::optional<QString> m_text;
    int m_oben = 0;
    int m_textBreite = 0;
    QPixmap m_ebene;
    std::optional<int> m_dauerMs;
    qint64 m_beginnMs = 0;
    double m_fortschritt = 0;
    /// Counts the starts: frames of an earlier text stop on their own.
    int m_lauf = 0;
};

/// The support marquee: the running text over the players' videos that the unread notice and the sport ticker use.
/// Keeps the bands that are on screen with their flag set, in the order in which they registered; texts go to the
/// last of them. Tests install their own instance with a fake scheduler and clock.
class SupportLaufschrift : public Seam<SupportLaufschrift>
{
public:
    /// nullptr: the event loop's timers and the process's clock.
    explicit SupportLaufschrift(Scheduler *scheduler = nullptr, Clock *clock = nullptr);
    SupportLaufschrift(const SupportLaufschrift &) = delete;
    SupportLaufschrift &operator=(const SupportLaufschrift &) = delete;
    virtual ~SupportLaufschrift();

    /// Runs `text` on the band that registered last; false when no band is registered.
    virtual bool zeigen(const QString &text);
    /// A band for the top edge of a video, inactive at first.
    virtual LaufschriftBand *band(QWidget *parent);
    /// At least one band is registered.
    bool bereit() const;
    /// The registered bands, oldest first.
    QList<LaufschriftBand *> wach() const;

    Scheduler &scheduler() const { return *m_scheduler; }
    Clock &clock() const { return *m_clock; }

private:
    friend class LaufschriftBand;
    void anmelden(LaufschriftBand *band);
    void abmelden(LaufschriftBand *band);

    Scheduler *m_scheduler;
    Clock *m_clock;
    QList<QPointer<LaufschriftBand>> m_wach;
    QList<QPointer<LaufschriftBand>> m_baender;
};

} // namespace tolvek
