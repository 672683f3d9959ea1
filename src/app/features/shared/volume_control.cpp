/*
 * Holds the volume in m_volume and sends each change by slider or button through apply, which
 * updates the widgets, the player and, on request, the stored setting. The way back is refresh,
 * which only draws and keeps the slider silent, so showing a value cannot start another round.
 * Player and settings calls run detached; nothing here waits for them.
 */
#include "features/shared/volume_control.h"

#include "core/config/app_settings.h"
#include "core/utils/detached_task.h"
#include "features/shared/focus_ring.h"
#include "features/shared/symbol_icon.h"
#include "l10n/app_localizations.h"
#include "player/player_controller.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace tolvek {

namespace {

constexpr int kSliderStep = 5;
constexpr int kSliderWidth = 120;
constexpr int kVolumeSymbolSize = 24;

QCoro::Task<> store(double value)
{
    co_await AppSettings::instance().savePlayerVolume(value);
}

} // namespace

VolumeControl::VolumeControl(PlayerController *player, QWidget *parent)
    : QWidget(parent), m_player(player), m_volume(AppSettings::instance().playerVolume), m_button(new QToolButton),
      m_slider(new QSlider(Qt::Horizontal))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_button->setObjectName(QStringLiteral("volume-knopf"));
    m_button->setFocusPolicy(Qt::StrongFocus);
    m_button->setAutoRaise(true);
    m_button->setIconSize(QSize(kVolumeSymbolSize, kVolumeSymbolSize));
    layout->addWidget(new FocusRing(m_button, this));
    m_slider->setObjectName(QStringLiteral("volume-regler"));
    m_slider->setFocusPolicy(Qt::StrongFocus);
    m_slider->setRange(0, 100);
    m_slider->setSingleStep(kSliderStep);
    m_slider->setPageStep(kSliderStep);
    m_slider->setFixedWidth(kSliderWidth);
    layout->addWidget(new FocusRing(m_slider, this));

    connect(m_button, &QToolButton::clicked, this, [this] { toggleMute(); });
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) { apply(value, !m_slider->isSliderDown()); });
    // The release brings no valueChanged of its own, so the drag's last value is applied once
    // more, now with storing.
    connect(m_slider, &QSlider::sliderReleased, this, [this] { apply(m_slider->value(), true); });
    refresh();
}

VolumeControl::Symbol VolumeControl::symbol() const
{
    if (m_volume <= 0)
        return Symbol::muted;
    // 49.5 still counts as low, 50 is already high.
    return m_volume < 50 ? Symbol::low : Symbol::high;
}

void VolumeControl::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

void VolumeControl::apply(double value, bool persist)
{
    m_volume = value;
    refresh();
    // The QPointer turns null when the player is destroyed; the value is then still shown and can
    // be stored.
    if (m_player)
        startDetached(m_player->setVolume(value));
    if (persist)
        startDetached(store(value));
}

void VolumeControl::toggleMute()
{
    if (m_volume > 0) {
        // At 70, one press remembers 70 and applies 0, the next brings 70 back. A slider dragged
        // to 0 leaves this field alone, so unmuting then returns to the volume before the last
        // mute by button, or to 100.
        m_beforeMute = m_volume;
        apply(0, true);
    } else {
        apply(m_beforeMute > 0 ? m_beforeMute : 100, true);
    }
}

void VolumeControl::refresh()
{
    const L texte = L::of(this);
    switch (symbol()) {
    case Symbol::muted:
        setSymbol(m_button, MaterialSymbol::volumeOff);
        break;
    case Symbol::low:
        setSymbol(m_button, MaterialSymbol::volumeDown);
        break;
    case Symbol::high:
        setSymbol(m_button, MaterialSymbol::volumeUp);
        break;
    }
    m_button->setToolTip(m_volume <= 0 ? texte.shSoundOn() : texte.shMute());
    // Showing the value is no change of the user's.
    const QSignalBlocker blocker(m_slider);
    // Only the display is rounded and limited: 62.5 shows as 63 while m_volume keeps 62.5.
    m_slider->setValue(static_cast<int>(std::lround(std::clamp(m_volume, 0.0, 100.0))));
}

} // namespace tolvek
