#include "features/live/live_player_screen.h"

#include "core/playback/player_registry.h"
#include "core/utils/detached_task.h"
#include "core/utils/quality_variants.h"
#include "features/live/variant_sheet.h"
#include "features/shared/focus_traversal.h"
#include "player/player_controller.h"
#include "player/player_texte.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

QWidget *knoten(QWidget *parent, const char *label, Qt::FocusPolicy policy)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(label));
    w->setFocusPolicy(policy);
    return w;
}

// The badge names the quality the channel's name claims.
QString rangLabel(int rank)
{
    switch (rank) {
    case 2160:
        return QStringLiteral("4K");
    case 1080:
        return QStringLiteral("FHD");
    case 720:
        return QStringLiteral("HD");
    case 480:
        return QStringLiteral("SD");
    default:
        return QStringLiteral("Standard");
    }
}

} // namespace

LivePlayerScreen::LivePlayerScreen(QList<LiveChannel> channels, int startIndex, QList<LiveChannel> allChannels,
                                   QWidget *parent, LivePlayerUmgebung umgebung)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);

    m_video = knoten(this, "live-video", Qt::StrongFocus);
    m_bars = knoten(m_video, "live-bars", Qt::NoFocus);
    setSkipTraversal(m_bars);
    m_pause = knoten(m_bars, "live-pause", Qt::StrongFocus);
    m_badge = new QPushButton(m_bars);
    m_badge->setObjectName(QStringLiteral("live-quality"));
    m_badge->setFlat(true);
    connect(m_badge, &QPushButton::clicked, this, &LivePlayerScreen::showVariantPicker);
    auto *leiste = new QHBoxLayout(m_bars);
    leiste->setContentsMargins(0, 0, 0, 0);
    leiste->addWidget(m_pause);
    leiste->addStretch(1);
    leiste->addWidget(m_badge);
    m_puffer = new QLabel(QStringLiteral("…"), m_video);
    m_puffer->setAlignment(Qt::AlignCenter);
    m_fehler = new QLabel(m_video);
    m_fehler->setAlignment(Qt::AlignCenter);
    m_fehler->setWordWrap(true);

    auto *lagen = new QVBoxLayout(m_video);
    lagen->setContentsMargins(0, 0, 0, 0);
    lagen->addWidget(m_puffer, 1);
    lagen->addWidget(m_fehler);
    lagen->addWidget(m_bars);
    auto *aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    aussen->addWidget(m_video);

    // Made last: the state starts playing at once and reports to the widgets above.
    m_state =
        new LivePlayerScreenState(std::move(channels), startIndex, std::move(allChannels), std::move(umgebung), this);
    connect(m_state, &LivePlayerScreenState::geaendert, this, &LivePlayerScreen::zeigen);
    connect(m_state, &LivePlayerScreenState::playerBereit, this, &LivePlayerScreen::videoEinsetzen);
    connect(&PlayerRegistry::instance(), &PlayerRegistry::phaseGeaendert, m_state,
            &LivePlayerScreenState::didChangeAppLifecycleState);
    zeigen();
}

void LivePlayerScreen::videoEinsetzen()
{
    if (m_bild)
        return;
    m_bild = m_state->buildVideo();
    m_bild->setParent(this);
    m_bild->setFocusPolicy(Qt::NoFocus);
    m_bild->setGeometry(rect());
    m_bild->lower(); // under the lines, which paint no background of their own
    m_bild->show();
}

void LivePlayerScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_bild)
        m_bild->setGeometry(rect());
}

void LivePlayerScreen::showVariantPicker()
{
    auto *sheet = new VariantSheet(*m_state, this);
    QPointer<LivePlayerScreenState> state(m_state);
    connect(sheet, &VariantSheet::gewaehlt, this, [state](const LiveChannel &variant) {
        if (state)
            startDetached(state->waehleVonHand(variant));
    });
}

void LivePlayerScreen::zeigen()
{
    const int varianten = int(m_state->variants().size());
    m_badge->setVisible(varianten > 1);
    if (varianten > 1) {
        m_badge->setText(VariantSheet::zeichen(!m_state->automatikVarianten().isEmpty()) + u' ' +
                         rangLabel(QualityVariants::rank(m_state->channel().name())));
    }
    m_puffer->setVisible(m_state->buffering());
    const std::optional<QString> &fehler = m_state->errorText();
    m_fehler->setVisible(fehler.has_value());
    m_fehler->setText(fehler ? fehlerAnzeige(PlayerTexte::aktuell(), *fehler) : QString());
}

} // namespace tolvek
