/*
 * Shows an HDR label over a parent widget for a while once the player reports an HDR picture. When
 * playback starts, HdrZeichenState begins a round of timed queries, which ends with the first HDR
 * answer or after a fixed number of ticks. Its visibility signal drives the opacity animation in
 * HdrZeichen, an overlay that follows the parent's size and holds the painted HdrEtikett. Two
 * counters, one for rounds and one for hiding, make timers from earlier starts harmless.
 */
#include "features/shared/hdr_zeichen.h"

#include "core/utils/detached_task.h"
#include "player/player_controller.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>

#include <cmath>

namespace tolvek {

namespace {

constexpr int kSchrift = 20;
constexpr qreal kHdrZeilenHoehe = 1.1;
constexpr int kInnenWaagerecht = 10;
constexpr int kInnenSenkrecht = 4;
constexpr qreal kRahmen = 2;
constexpr qreal kHdrEcken = 6;

} // namespace

HdrZeichenState::HdrZeichenState(PlayerController &player, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_player(&player), m_scheduler(scheduler)
{
    connect(&player, &PlayerController::playingChanged, this, [this](bool playing) {
        if (playing)
            nachfragen();
    });
}

void HdrZeichenState::nachfragen()
{
    // Timers already scheduled are not cancelled; they carry the old round number, and tick drops
    // them when it no longer matches.
    const quint64 runde = ++m_runde;
    m_rundeLaeuft = true;
    m_zaehler = 0;
    m_scheduler.nachMs(kAbfrageMs, this, [this, runde] { tick(runde); });
}

void HdrZeichenState::tick(quint64 runde)
{
    if (runde != m_runde || !m_rundeLaeuft)
        return;
    // The tick that passes the limit schedules no successor but still sends its query, so a limit
    // of 3 gives four queries. abfragen does not check the round flag, so this last answer can
    // still show the label.
    if (++m_zaehler > kLetzteZaehlung)
        m_rundeLaeuft = false;
    else
        m_scheduler.nachMs(kAbfrageMs, this, [this, runde] { tick(runde); });
    startDetached(abfragen());
}

QCoro::Task<> HdrZeichenState::abfragen()
{
    // The object may be destroyed while the query is awaited, so the coroutine checks this guarded
    // pointer before it touches any member again.
    QPointer<HdrZeichenState> self(this);
    QPointer<PlayerController> player = m_player;
    if (!player)
        co_return;
    std::optional<BildFormat> format;
    try {
        format = co_await player->bildFormat();
    } catch (...) {
        co_return; // a failed query is a tick without an answer
    }
    if (!self || !format || !format->hdr)
        co_return;
    // Ends the round: a tick still waiting finds the flag cleared and neither queries nor
    // schedules again.
    m_rundeLaeuft = false;
    zeigen();
}

void HdrZeichenState::zeigen()
{
    // Each showing gets its own number, so a second one during the first makes the earlier timer
    // void, and the full display time counts from the latest.
    const quint64 ausblenden = ++m_ausblenden;
    setSichtbar(true);
    m_scheduler.nachMs(kZeigenMs, this, [this, ausblenden] {
        if (ausblenden == m_ausblenden)
            setSichtbar(false);
    });
}

void HdrZeichenState::setSichtbar(bool sichtbar)
{
    // Without this check a repeated showing would emit the signal again and restart the fade.
    if (sichtbar == m_sichtbar)
        return;
    m_sichtbar = sichtbar;
    emit sichtbarChanged(sichtbar);
}

HdrEtikett::HdrEtikett(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    resize(sizeHint());
}

QFont HdrEtikett::schrift() const
{
    QFont schrift = font();
    schrift.setPixelSize(kSchrift);
    schrift.setWeight(QFont::ExtraBold);
    schrift.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    return schrift;
}

QSize HdrEtikett::sizeHint() const
{
    const qreal breite = QFontMetricsF(schrift()).horizontalAdvance(QStringLiteral("HDR"));
    // The height is 1.1 × 20 = 22 plus 4 above and below, so 30 pixels; the width is measured with
    // the same font that paintEvent uses, letter spacing included.
    return {int(std::ceil(breite)) + 2 * kInnenWaagerecht,
            int(std::ceil(kHdrZeilenHoehe * kSchrift)) + 2 * kInnenSenkrecht};
}

void HdrEtikett::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The pen is centred on its path, so insetting by half its width keeps the 2-pixel frame
    // inside the widget; the path's radius of 5 gives an outer corner of 6.
    const qreal halb = kRahmen / 2;
    painter.setPen(QPen(Qt::white, kRahmen));
    painter.setBrush(QColor(0, 0, 0, qRound(0.45 * 255)));
    painter.drawRoundedRect(QRectF(rect()).adjusted(halb, halb, -halb, -halb), kHdrEcken - halb, kHdrEcken - halb);
    painter.setFont(schrift());
    painter.setPen(Qt::white);
    painter.drawText(QRectF(rect()), Qt::AlignCenter, QStringLiteral("HDR"));
}

HdrZeichen::HdrZeichen(PlayerController &player, QWidget *parent, Scheduler &scheduler)
    : QWidget(parent), m_zustand(new HdrZeichenState(player, scheduler, this)), m_etikett(new HdrEtikett(this)),
      m_blende(new QGraphicsOpacityEffect(m_etikett)), m_animation(new QPropertyAnimation(m_blende, "opacity", this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    m_etikett->move(kAbstand, kAbstand);
    // The label starts fully transparent and stays so until the first visibility signal.
    m_blende->setOpacity(0);
    m_etikett->setGraphicsEffect(m_blende);
    m_animation->setDuration(kBlendeMs);
    connect(m_zustand, &HdrZeichenState::sichtbarChanged, this, [this](bool sichtbar) {
        m_animation->stop();
        // Starting from the current opacity avoids a jump when a fade is reversed midway: hidden
        // again at 0.4, it fades from 0.4 to 0.
        m_animation->setStartValue(m_blende->opacity());
        m_animation->setEndValue(sichtbar ? 1.0 : 0.0);
        m_animation->start();
    });
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
}

qreal HdrZeichen::deckkraft() const
{
    return m_blende->opacity();
}

bool HdrZeichen::eventFilter(QObject *watched, QEvent *event)
{
    // No layout sizes the overlay, so it copies the parent's rectangle on each resize; the event
    // itself is passed on.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace tolvek
