#pragma once

#include "core/utils/scheduler.h"
#include "features/shared/tv_focus_scope.h"

#include <QPointer>
#include <functional>

class QScrollArea;

namespace tolvek {

/// The remote-control keys of a scrolling page, inside its own focus scope "detail-inhalt": up and down move the
/// focus where they can and otherwise scroll the page by a step (320 pixels on the detail pages); up at the top
/// leaves the page upwards (to its video or bar); left moves the focus or, on the detail pages, leaves the page.
/// Handles keys only while active (the page is not showing its video full screen) and passes on every key it does
/// not act on.
class TvDetailNavigation : public TvFocusScope
{
    Q_OBJECT
public:
    static constexpr int kSchritt = 320;
    static constexpr int kRollMs = 220;

    /// How the page moves; the defaults are the detail pages'.
    struct Fahrweise
    {
        int schritt = kSchritt; ///< pixels per press
        int rollMs = kRollMs;   ///< the glide's length, with an ease-out curve
        /// A held key moves on with every repeat.
        bool wiederholt = false;
        /// Left that cannot move the focus leaves the page.
        bool linksVerlassen = true;
    };

    /// `inhalt` is the page's scrolling content; it becomes a child of the navigation.
    explicit TvDetailNavigation(QScrollArea *inhalt, bool aktiv = true, QWidget *parent = nullptr);
    TvDetailNavigation(QScrollArea *inhalt, Fahrweise fahrweise, QWidget *parent = nullptr);

    bool aktiv() const { return m_aktiv; }
    void setAktiv(bool aktiv) { m_aktiv = aktiv; }

    /// Glides the content to `offset` (clamped to its range) when that moves it by a pixel or more; false when it
    /// would not move or there is no content.
    bool rollen(int offset);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool taste(const QKeyEvent &event);

    QPointer<QScrollArea> m_inhalt;
    bool m_aktiv;
    Fahrweise m_fahrweise;
};

/// The place of a stutter hint on the film page's video. Nothing measures stutter on this platform: its check
/// runs every 2 seconds and changes nothing, and the hint never shows.
class RuckelTipp : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 kPruefMs = 2000;

    /// `umschalten` switches the film's decoding path, `fokusZurueck` gives the focus back to the page; both
    /// belong to the film page.
    RuckelTipp(bool spielt, std::function<void()> umschalten, std::function<void()> fokusZurueck,
               QWidget *parent = nullptr, Scheduler &scheduler = Scheduler::system());

    void setSpielt(bool spielt) { m_spielt = spielt; }
    /// How often the check has run.
    int pruefungen() const { return m_pruefungen; }

private:
    void messen();

    Scheduler &m_scheduler;
    bool m_spielt;
    std::function<void()> m_umschalten;
    std::function<void()> m_fokusZurueck;
    int m_pruefungen = 0;
};

} // namespace tolvek
