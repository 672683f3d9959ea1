/*
 * Builds the page for TV mode, channel bundling and the learned remote keys, and saves changes
 * through AppSettings. The texts and switch states are written by aufbauen, which ends by having
 * tastenZeilenBauen replace the key rows. The two switches flip their member first and flip it
 * back when the save fails. Key changes save an edited copy of the keymap, or an empty one, and
 * then go through nachSpeichern, which redraws, reports a failed save and settles the focus. Each
 * coroutine checks that the page still exists after waiting.
 */
#include "features/settings/controls_settings_screen.h"

#include "core/config/app_settings.h"
#include "core/utils/detached_task.h"
#include "core/utils/key_codes.h"
#include "features/settings/settings_row.h"
#include "features/settings/tasten_fang_dialog.h"
#include "features/shared/focus_ring.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_content_area.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

// The order of the key rows on the page; the first one takes the focus after all keys are reset.
constexpr PlayerAction kSteuerungAktionen[] = {PlayerAction::playPause, PlayerAction::seekBack,
                                               PlayerAction::seekForward, PlayerAction::showControls,
                                               PlayerAction::exitFullscreen};

QString steuerungAktionsName(const L &t, PlayerAction action)
{
    switch (action) {
    case PlayerAction::playPause:
        return t.setActionPlayPause();
    case PlayerAction::seekBack:
        return t.setActionSeekBack();
    case PlayerAction::seekForward:
        return t.setActionSeekForward();
    case PlayerAction::showControls:
        return t.setActionShowControls();
    case PlayerAction::exitFullscreen:
        return t.setActionExitFullscreen();
    }
    return {};
}

// The object name of an action's row. The focus is found again by this name after a rebuild, and
// the row's reset button has the same name with "-zuruecksetzen" added, so the two must stay in
// step.
QString steuerungZeilenName(PlayerAction action)
{
    return QStringLiteral("taste-") + playerActionName(action);
}

} // namespace

ControlsSettingsScreen::ControlsSettingsScreen(QWidget *parent)
    : SettingsPage(QStringLiteral("controls-settings"), parent), m_tv(AppSettings::instance().tvMode),
      m_buendeln(AppSettings::instance().bundleChannels), m_tvBeimStart(AppSettings::instance().tvMode)
{
    setFocusPolicy(Qt::ClickFocus);
    QVBoxLayout *spalte = nullptr;
    QWidget *flaeche = scrollingColumn(spalte);
    body()->addWidget(new TvContentArea(QStringLiteral("controls-settings"), flaeche, this));

    m_tvZeile = new SettingsRow(SettingsRow::Art::schalter, QStringLiteral("steuerung-tv"), this, MaterialSymbol::tv);
    spalte->addWidget(new FocusRing(m_tvZeile, this));
    m_tvHinweis = hintLabel(QStringLiteral("steuerung-tv-hinweis"));
    spalte->addWidget(m_tvHinweis);
    connect(m_tvZeile, &SettingsRow::clicked, this, [this] { startDetached(tvSetzen()); });

    m_buendelnZeile =
        new SettingsRow(SettingsRow::Art::schalter, QStringLiteral("steuerung-buendeln"), this, MaterialSymbol::list);
    spalte->addWidget(new FocusRing(m_buendelnZeile, this));
    m_buendelnHinweis = hintLabel(QStringLiteral("steuerung-buendeln-hinweis"));
    spalte->addWidget(m_buendelnHinweis);
    connect(m_buendelnZeile, &SettingsRow::clicked, this, [this] { startDetached(buendelnSetzen()); });
    spalte->addWidget(settingsDivider(this));

    m_lernenTitel = textLabel({}, QStringLiteral("steuerung-lernen"), TextStyle::heading, this);
    QFont fett = m_lernenTitel->font();
    fett.setBold(true);
    m_lernenTitel->setFont(fett);
    m_lernenTitel->setContentsMargins(16, 16, 16, 0);
    spalte->addWidget(m_lernenTitel);
    m_lernenHinweis = hintLabel(QStringLiteral("steuerung-lernen-hinweis"));
    spalte->addWidget(m_lernenHinweis);

    // A fixed slot in the column: the key rows are replaced inside it and so stay between the hint
    // and the reset button.
    m_tastenPlatz = new QVBoxLayout;
    m_tastenPlatz->setContentsMargins(0, 0, 0, 0);
    spalte->addLayout(m_tastenPlatz);

    m_alleZuruecksetzen = new QPushButton(this);
    m_alleZuruecksetzen->setObjectName(QStringLiteral("tasten-alle-zuruecksetzen"));
    setSymbol(m_alleZuruecksetzen, MaterialSymbol::replay);
    m_alleZuruecksetzen->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::outlinedButton));
    connect(m_alleZuruecksetzen, &QPushButton::clicked, this, [this] { startDetached(resetAll()); });
    auto *knopfZeile = new QHBoxLayout;
    knopfZeile->setContentsMargins(16, 12, 16, 0);
    knopfZeile->addWidget(new FocusRing(m_alleZuruecksetzen, this, 6));
    knopfZeile->addStretch(1);
    spalte->addLayout(knopfZeile);

    // Comes after all the widgets are made, because it writes to each of them.
    aufbauen();
    focusWithFirstFrame(m_tvZeile);
}

void ControlsSettingsScreen::aufbauen()
{
    // Without texts nothing is touched, neither the switches nor the key rows.
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    const L &t = *texte;
    setTitle(t.setControls());
    m_tvZeile->setText(t.setTvMode());
    // The switch is drawn from the member, so undoing a failed change takes no more than flipping
    // the member and calling this again.
    m_tvZeile->setAn(m_tv);
    // The window's scale follows the mode set at start.
    m_tvZeile->setZeile(m_tv != m_tvBeimStart ? t.setAppliesNextAppStart() : QString());
    m_tvHinweis->setText(t.setTvModeHint());
    m_buendelnZeile->setText(t.setBundleChannels());
    m_buendelnZeile->setAn(m_buendeln);
    m_buendelnHinweis->setText(t.setBundleChannelsHint());
    m_lernenTitel->setText(t.setLearnRemote());
    m_lernenHinweis->setText(t.setLearnRemoteHint());
    m_alleZuruecksetzen->setText(t.setResetAllKeys());
    m_alleZuruecksetzen->setVisible(!AppSettings::instance().keymap.isEmpty());
    tastenZeilenBauen();
}

// Makes all key rows anew instead of updating them, because a row has a reset button only while
// its action has a learned key.
void ControlsSettingsScreen::tastenZeilenBauen()
{
    const L t = L::of(this);
    // The focus is remembered by object name, since the focused widget itself is about to be
    // replaced.
    QString fokus;
    if (QWidget *w = QApplication::focusWidget(); w && m_tasten && m_tasten->isAncestorOf(w))
        fokus = w->objectName();
    auto *tasten = new QWidget(this);
    auto *zeilen = new QVBoxLayout(tasten);
    zeilen->setContentsMargins(0, 0, 0, 0);
    zeilen->setSpacing(0);
    for (const PlayerAction action : kSteuerungAktionen) {
        const QString name = steuerungAktionsName(t, action);
        auto *zeile = new QHBoxLayout;
        zeile->setSpacing(4);
        auto *row = new SettingsRow(SettingsRow::Art::schlicht, steuerungZeilenName(action), tasten,
                                    MaterialSymbol::settingsRemote);
        row->setText(name);
        const std::optional<QString> gelernt = KeyBindings::customLabelFor(action);
        row->setZeile(gelernt ? t.setKeyLearned(*gelernt) : t.setKeyDefault(KeyBindings::defaultLabelFor(action)));
        connect(row, &SettingsRow::clicked, this, [this, action] { startDetached(learnKey(action)); });
        zeile->addWidget(new FocusRing(row, tasten), 1);
        if (gelernt) {
            auto *zuruecksetzen = new QToolButton(tasten);
            zuruecksetzen->setObjectName(steuerungZeilenName(action) + QStringLiteral("-zuruecksetzen"));
            zuruecksetzen->setAutoRaise(true);
            zuruecksetzen->setIconSize({24, 24});
            setSymbol(zuruecksetzen, MaterialSymbol::replay);
            zuruecksetzen->setToolTip(t.setResetToDefault());
            connect(zuruecksetzen, &QToolButton::clicked, this, [this, action] { startDetached(resetKey(action)); });
            zeile->addWidget(new FocusRing(zuruecksetzen, tasten, 20), 0, Qt::AlignVCenter);
        }
        zeilen->addLayout(zeile);
    }
    if (m_tasten) {
        // The old rows may hold the control whose press got here: they go once the press is over.
        m_tasten->hide();
        // Without a parent the old rows leave the layout at once, while deleteLater frees them
        // only from the event loop.
        m_tasten->setParent(nullptr);
        m_tasten->deleteLater();
    }
    m_tasten = tasten;
    m_tastenPlatz->addWidget(tasten);
    if (!fokus.isEmpty()) {
        QWidget *wieder = tasten->findChild<QWidget *>(fokus);
        // After a key was reset, its button has no successor. Cutting the ending off the name
        // leaves the name of the row, which takes the focus instead.
        if (!wieder && fokus.endsWith(QStringLiteral("-zuruecksetzen")))
            wieder = tasten->findChild<QWidget *>(fokus.chopped(int(QStringLiteral("-zuruecksetzen").size())));
        if (wieder)
            wieder->setFocus(Qt::OtherFocusReason);
    }
}

QCoro::Task<> ControlsSettingsScreen::tvSetzen()
{
    const QPointer<ControlsSettingsScreen> self(this);
    // Flipped before the save, so that the switch shows the new state while the save runs. On
    // success nothing more is to be drawn.
    m_tv = !m_tv;
    aufbauen();
    auto sichern = AppSettings::instance().saveControls(std::nullopt, m_tv);
    const bool gespeichert = co_await sichern;
    if (!self || gespeichert)
        co_return;
    m_tv = !m_tv;
    // The empty name leaves the focus alone; the call redraws the switch in its old state and
    // tells the user.
    nachSpeichern(false, {});
}

QCoro::Task<> ControlsSettingsScreen::buendelnSetzen()
{
    const QPointer<ControlsSettingsScreen> self(this);
    m_buendeln = !m_buendeln;
    aufbauen();
    auto sichern = AppSettings::instance().saveControls(m_buendeln, std::nullopt);
    const bool gespeichert = co_await sichern;
    if (!self || gespeichert)
        co_return;
    // As with TV mode, the switch goes back before the redraw.
    m_buendeln = !m_buendeln;
    nachSpeichern(false, {});
}

// Waits for a key in the dialog, gives it to `action` and saves the map. When the dialog yields no
// key, nothing changes.
QCoro::Task<> ControlsSettingsScreen::learnKey(PlayerAction action)
{
    const QPointer<ControlsSettingsScreen> self(this);
    const QString label = steuerungAktionsName(L::of(this), action);
    auto fangen = tasteFangen(this, label);
    const std::optional<int> taste = co_await fangen;
    if (!self || !taste)
        co_return;
    const int id = logicalKeyFromQt(*taste);
    const QString name = playerActionName(action);
    // One key belongs to one action: learned for another one, it moves here.
    KeyMap karte = AppSettings::instance().keymap;
    // With A on 5 and B on 7, learning 7 for A removes B's entry here, and A's entry is then set
    // to 7 below. The action's own entry is spared, so learning the same key again leaves the map
    // as it was.
    karte.removeIf(
        [id, &name](const std::pair<QString, int> &eintrag) { return eintrag.second == id && eintrag.first != name; });
    auto eigener =
        std::find_if(karte.begin(), karte.end(), [&name](const auto &eintrag) { return eintrag.first == name; });
    if (eigener != karte.end())
        eigener->second = id;
    else
        karte.append({name, id});
    auto sichern = AppSettings::instance().saveKeymap(karte);
    const bool gespeichert = co_await sichern;
    // Only a deleted page ends the work here; a failed save still has to be reported by
    // nachSpeichern.
    if (!self)
        co_return;
    nachSpeichern(gespeichert, steuerungZeilenName(action));
    if (gespeichert)
        Messenger::instance().zeigen(L::of(this).setKeyAssigned(label, KeyBindings::labelForKeyId(id)));
}

QCoro::Task<> ControlsSettingsScreen::resetKey(PlayerAction action)
{
    const QPointer<ControlsSettingsScreen> self(this);
    const QString name = playerActionName(action);
    KeyMap karte = AppSettings::instance().keymap;
    // Removing the entry is the whole reset: the row shows the default key when no learned one is
    // found.
    karte.removeIf([&name](const std::pair<QString, int> &eintrag) { return eintrag.first == name; });
    auto sichern = AppSettings::instance().saveKeymap(karte);
    const bool gespeichert = co_await sichern;
    if (self)
        nachSpeichern(gespeichert, steuerungZeilenName(action));
}

QCoro::Task<> ControlsSettingsScreen::resetAll()
{
    const QPointer<ControlsSettingsScreen> self(this);
    auto sichern = AppSettings::instance().saveKeymap({});
    const bool gespeichert = co_await sichern;
    // The button that was pressed is hidden by the redraw once the keymap is empty, so the first
    // key row is named to take the focus.
    if (self)
        nachSpeichern(gespeichert, steuerungZeilenName(kSteuerungAktionen[0]));
}

// Redraws after success and failure alike, so that the page shows what AppSettings holds. `fokus`
// names the key row to focus, or is empty to leave the focus as it is.
void ControlsSettingsScreen::nachSpeichern(bool gespeichert, const QString &fokus)
{
    aufbauen();
    if (!gespeichert)
        Messenger::instance().zeigen(L::of(this).setNichtGespeichert());
    if (fokus.isEmpty() || !m_tasten)
        return;
    // The control that was pressed may be gone (a reset button): its row takes the focus.
    QWidget *ziel = m_tasten->findChild<QWidget *>(fokus);
    // Read after the redraw, which may already have put the focus back. A visible control of this
    // page keeps it, apart from the button that resets all keys, so a user who has moved on is not
    // pulled back. The page is not its own ancestor, so focus resting on the page itself passes to
    // the row.
    const QWidget *jetzt = QApplication::focusWidget();
    if (ziel && (!jetzt || !isAncestorOf(jetzt) || jetzt == m_alleZuruecksetzen || !jetzt->isVisible()))
        ziel->setFocus(Qt::OtherFocusReason);
}

void ControlsSettingsScreen::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    // This also makes the key rows anew, as their texts and tooltips are set only when they are
    // built.
    if (event->type() == QEvent::LanguageChange)
        aufbauen();
}

} // namespace tolvek
