#include "features/shared/fenster_vollbild.h"

#include "core/config/app_settings.h"
#include "features/shared/window_going_away.h"

namespace tolvek {

namespace {

struct Halter
{
    QPointer<QWidget> seite;
    QPointer<QWidget> fenster;
    Qt::WindowStates vorher;
};

std::optional<Halter> &halter()
{
    static std::optional<Halter> h;
    return h;
}

} // namespace

void FensterVollbild::an(QWidget *seite)
{
    if (AppSettings::instance().tvMode || !seite)
        return;
    QWidget *fenster = seite->window();
    std::optional<Halter> &h = halter();
    // A page that takes over from another keeps the state from before the first one.
    if (h && h->fenster == fenster)
        h->seite = seite;
    else
        h = Halter{seite, fenster, fenster->windowState()};
    fenster->showFullScreen();
}

void FensterVollbild::aus(QWidget *seite)
{
    std::optional<Halter> &h = halter();
    if (!h || (h->seite && h->seite != seite))
        return;
    const Halter war = *std::exchange(h, std::nullopt);
    // A window that is going away keeps the state it ends in: a new state would build its native window again, around
    // an interface that is being taken down.
    if (war.fenster && !windowGoingAway(war.fenster))
        war.fenster->setWindowState(war.vorher);
}

} // namespace tolvek
