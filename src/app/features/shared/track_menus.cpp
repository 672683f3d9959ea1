/*
 * Keeps two popup menus in step with the tracks a player reports. Each report replaces the stored
 * copy and rebuilds both menus from it; a language change rebuilds them from the same copy. A
 * choice travels the other way: the request goes to the player a little later, and the check marks
 * move only once a new report has arrived. Entries, marks and the subtitle symbol all derive from
 * that one stored state.
 */
#include "features/shared/track_menus.h"

#include "core/utils/detached_task.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_ring.h"
#include "features/shared/ok_menue.h"
#include "features/shared/symbol_icon.h"
#include "l10n/app_localizations.h"
#include "player/player_controller.h"

#include <QActionGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace tolvek {

namespace {

// The parent must already have a layout, because the ring is added to it directly; the constructor
// therefore creates its row before calling this.
QToolButton *menuButton(const char *label, QMenu *menu, QWidget *parent)
{
    auto *button = new QToolButton;
    button->setObjectName(QString::fromLatin1(label));
    button->setFocusPolicy(Qt::StrongFocus);
    button->setIconSize(QSize(TrackMenus::kSymbolSize, TrackMenus::kSymbolSize));
    // popup() rather than the button's own menu handling, which runs a nested event loop until the menu closes.
    QObject::connect(button, &QToolButton::clicked, menu,
                     [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
    parent->layout()->addWidget(new FocusRing(button, parent));
    return button;
}

QMenu *trackMenu(QWidget *parent)
{
    auto *menu = new OkMenue(parent);
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: %1px; max-height: %1px; padding-top: 0px; "
                                       "padding-bottom: 0px; }")
                            .arg(TrackMenus::kEntryHeight));
    return menu;
}

// The string addChoice() stored in the entry: a track id or kUntertitelAus.
QString valueOf(const QAction *action)
{
    return action->data().toString();
}

} // namespace

TrackMenus::TrackMenus(PlayerController *player, QWidget *parent)
    : QWidget(parent), m_player(player), m_audioMenu(trackMenu(this)), m_subtitleMenu(trackMenu(this)),
      m_audioGroup(new QActionGroup(this)), m_subtitleGroup(new QActionGroup(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_audioButton = menuButton("track-audio", m_audioMenu, this);
    m_subtitleButton = menuButton("track-untertitel", m_subtitleMenu, this);
    // Only the audio symbol is fixed. The subtitle symbol depends on the selection, so rebuild()
    // sets it.
    setSymbol(m_audioButton, MaterialSymbol::audioTrack);
    if (player) {
        // Before a first report an empty PlayerTracks stands in, which makes rebuild() show the
        // disabled placeholder entries.
        m_tracks = player->tracks().value_or(PlayerTracks{});
        connect(player, &PlayerController::tracksChanged, this, [this](const PlayerTracks &tracks) {
            m_tracks = tracks;
            rebuild();
        });
    }
    rebuild();
}

void TrackMenus::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        rebuild();
}

void TrackMenus::rebuild()
{
    const L texte = L::of(this);
    m_audioButton->setToolTip(texte.shAudioTrack());
    m_subtitleButton->setToolTip(texte.shSubtitles());
    const bool subtitlesOff = !m_tracks.selectedSubtitle.has_value();
    setSymbol(m_subtitleButton, subtitlesOff ? MaterialSymbol::subtitlesOff : MaterialSymbol::subtitles);

    // clear() deletes the entries the menu owns, and a deleted action leaves its group, so both
    // groups can be reused for the new entries.
    m_audioMenu->clear();
    // A single audio track leaves nothing to choose and counts as none here. A single subtitle
    // track is still listed below, since switching off is the alternative to it.
    if (m_tracks.audio.size() >= 2) {
        for (const MediaTrackInfo &track : std::as_const(m_tracks.audio))
            addChoice(m_audioMenu, m_audioGroup, track.label(), track.id);
    } else {
        m_audioMenu->addAction(texte.trackKeineTonspuren())->setEnabled(false);
    }

    m_subtitleMenu->clear();
    if (m_tracks.subtitles.isEmpty()) {
        m_subtitleMenu->addAction(texte.trackKeineUntertitel())->setEnabled(false);
    } else {
        addChoice(m_subtitleMenu, m_subtitleGroup, texte.setSwitchedOff(), kUntertitelAus);
        for (const MediaTrackInfo &track : std::as_const(m_tracks.subtitles))
            addChoice(m_subtitleMenu, m_subtitleGroup, track.label(), track.id);
    }
    showSelection();
}

void TrackMenus::addChoice(QMenu *menu, QActionGroup *group, const QString &text, const QString &value)
{
    const bool audio = menu == m_audioMenu;
    QAction *entry = menu->addAction(text);
    entry->setData(value);
    entry->setCheckable(true);
    entry->setActionGroup(group);
    connect(entry, &QAction::triggered, this, [this, audio, value] { choose(audio, value); });
}

void TrackMenus::showSelection()
{
    // With no reported selection no audio entry is checked; testing the optional as well keeps an
    // empty id from matching the empty fallback. setChecked() does not emit triggered, so moving
    // the marks never calls choose().
    const QString audio = m_tracks.selectedAudio.value_or(QString());
    for (QAction *entry : m_audioMenu->actions())
        if (entry->isCheckable())
            entry->setChecked(m_tracks.selectedAudio && valueOf(entry) == audio);
    const QString subtitle = m_tracks.selectedSubtitle.value_or(kUntertitelAus);
    for (QAction *entry : m_subtitleMenu->actions())
        if (entry->isCheckable())
            entry->setChecked(valueOf(entry) == subtitle);
}

// Qt has already checked the clicked entry when this runs, so the marks are put back first: with
// "a" reported and "b" clicked, the mark returns to "a" until the player reports "b".
void TrackMenus::choose(bool audio, const QString &value)
{
    // The menu shows what the player reports, not what was asked of it.
    showSelection();
    // After the menu has finished with the entry: a player that reports its tracks at once would otherwise
    // rebuild the menu under the entry's own signal.
    afterFrame(this, [this, audio, value] {
        // Tested here and not before the delay, because the player can be destroyed in between; it
        // is also null when the widget was built without one.
        if (!m_player)
            return;
        if (audio)
            startDetached(m_player->setAudioTrack(value));
        else if (value == kUntertitelAus)
            startDetached(m_player->setSubtitleTrack(std::nullopt));
        else
            startDetached(m_player->setSubtitleTrack(value));
    });
}

} // namespace tolvek
