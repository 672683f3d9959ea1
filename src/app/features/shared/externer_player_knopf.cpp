/*
 * Offers the current stream to another player application. The constructor builds the button and
 * starts counting the players; the count, a new stream and a language change all end in `refresh`,
 * which alone decides text and visibility. A click runs `druck`, which hands the stream over and
 * reports a failure.
 */
#include "features/shared/externer_player_knopf.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/detached_task.h"
#include "features/shared/focus_ring.h"
#include "features/shared/symbol_icon.h"
#include "l10n/app_localizations.h"
#include "player/externer_player.h"
#include "root/messenger.h"

#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvek {

ExternerPlayerKnopf::ExternerPlayerKnopf(bool compact, QString address, QString label,
                                         std::chrono::milliseconds startPosition, QWidget *parent, Anzahl anzahl,
                                         Oeffnen oeffnen)
    : QWidget(parent), m_compact(compact), m_address(std::move(address)), m_label(std::move(label)),
      m_startPosition(startPosition), m_anzahl(anzahl ? std::move(anzahl) : Anzahl(&ExternerPlayer::anzahl)),
      m_oeffnen(oeffnen ? std::move(oeffnen) : Oeffnen(&ExternerPlayer::oeffnen))
{
    if (compact) {
        m_button = new QToolButton;
    } else {
        m_button = new QPushButton;
        m_button->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::outlinedButton));
    }
    m_button->setObjectName(QStringLiteral("extern-player"));
    m_button->setFocusPolicy(Qt::StrongFocus);
    setSymbol(m_button, MaterialSymbol::openInNew,
              compact ? AppAccent::textColor()
                      : AppAccent::byName(ProfileManager::instance().effectiveAccent()).secondary());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new FocusRing(m_button, this));
    connect(m_button, &QAbstractButton::clicked, this, [this] { startDetached(druck()); });
    // Hides the widget for now: the count has not arrived, and an empty `m_players` is treated as
    // 0.
    refresh();
    startDetached(frageAnzahl());
}

void ExternerPlayerKnopf::setStream(QString address, QString label, std::chrono::milliseconds startPosition)
{
    m_address = std::move(address);
    m_label = std::move(label);
    m_startPosition = startPosition;
    // The new address may be empty or the first one, so visibility has to be decided again.
    refresh();
}

void ExternerPlayerKnopf::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The text is set from the catalogue only in `refresh` and would otherwise stay in the old
    // language.
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

QCoro::Task<> ExternerPlayerKnopf::frageAnzahl()
{
    QPointer<ExternerPlayerKnopf> self(this);
    // The copy keeps the callable alive while its task runs, even if the widget is destroyed
    // meanwhile.
    const Anzahl anzahl = m_anzahl;
    const int players = co_await anzahl();
    if (!self)
        co_return;
    m_players = players;
    refresh();
}

QCoro::Task<> ExternerPlayerKnopf::druck()
{
    QPointer<ExternerPlayerKnopf> self(this);
    // The callable and the stream are copied as they are at the click, so a `setStream` during the
    // hand-over does not change what is being opened.
    const Oeffnen oeffnen = m_oeffnen;
    const QString address = m_address;
    const QString label = m_label;
    const std::chrono::milliseconds position = m_startPosition;
    const bool ok = co_await oeffnen(address, position, label);
    // The notice takes its text through this widget, so it is dropped when the widget is gone;
    // success stays silent.
    if (!self || ok)
        co_return;
    Messenger::instance().zeigen(L::of(this).extPlayerNone());
}

void ExternerPlayerKnopf::refresh()
{
    const QString text = L::of(this).extPlayerButton();
    if (m_compact)
        m_button->setToolTip(text);
    else
        m_button->setText(text);
    // Both conditions must hold: 2 players with an empty address stay hidden, and so does a valid
    // address with 0 players.
    setVisible(m_players.value_or(0) > 0 && !m_address.isEmpty());
}

} // namespace tolvek
