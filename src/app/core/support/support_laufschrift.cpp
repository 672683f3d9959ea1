#include "core/support/support_laufschrift.h"

#include "core/config/bild_rand_info.h"
#include "core/utils/clock.h"
#include "core/utils/scheduler.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tolvek {

namespace {

QFont bandSchrift(const QFont &basis)
{
    QFont schrift = basis;
    schrift.setPixelSize(LaufschriftBand::kSchrift);
    schrift.setWeight(QFont::DemiBold);
    return schrift;
}

} // namespace

LaufschriftBand::LaufschriftBand(SupportLaufschrift &laufschrift, QWidget *parent)
    : QWidget(parent), m_laufschrift(&laufschrift)
{
    setObjectName(QStringLiteral("support-laufschrift"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

LaufschriftBand::~LaufschriftBand()
{
    if (m_laufschrift)
        m_laufschrift->abmelden(this);
}

void LaufschriftBand::setAktiv(bool aktiv)
{
    if (aktiv == m_aktiv)
        return;
    m_aktiv = aktiv;
    if (m_laufschrift)
        m_laufschrift->abmelden(this);
    anmeldungPruefen();
}

void LaufschriftBand::anmeldungPruefen()
{
    if (!m_laufschrift)
        return;
    if (m_aktiv && isVisible())
        m_laufschrift->anmelden(this);
    else
        m_laufschrift->abmelden(this);
}

void LaufschriftBand::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    anmeldungPruefen();
}

void LaufschriftBand::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Off screen the band is no target and lets its text go.
    anmeldungPruefen();
    leeren();
}

int LaufschriftBand::dauerFuer(int bandBreite, int textBreite)
{
    const double ms = std::round(double(bandBreite + textBreite) * 1000.0 / kPixelProSekunde);
    return int(std::clamp(ms, double(kKuerzesteMs), double(kLaengsteMs)));
}

void LaufschriftBand::starten(const QString &text)
{
    if (!isVisible() || !m_laufschrift)
        return;
    ++m_lauf;
    m_text = text;
    m_dauerMs.reset();
    m_fortschritt = 0;
    const QFont schrift = bandSchrift(font());
    m_textBreite = QFontMetrics(schrift).horizontalAdvance(text) + 2 * kInnenRand;

    const qreal dpr = devicePixelRatioF();
    m_ebene = QPixmap(QSize(m_textBreite, kHoehe) * dpr);
    m_ebene.setDevicePixelRatio(dpr);
    m_ebene.fill(Qt::transparent);
    QPainter maler(&m_ebene);
    maler.setFont(schrift);
    maler.setPen(Qt::white);
    maler.drawText(QRect(kInnenRand, 0, m_textBreite - 2 * kInnenRand, kHoehe),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    maler.end();

    m_oben = randOben();
    updateGeometry();
    resize(width(), m_oben + kHoehe);
    beginnen();
    update();
}

// The picture border's frame spans the window, so its inner area begins the top inset below the window's top.
int LaufschriftBand::randOben() const
{
    const Observable<BildRandInfo> *rand = BildRandInfo::maybeOf(this);
    if (!rand)
        return 0;
    const int innenOben = int(std::ceil(rand->value().abstaende.top()));
    return std::max(0, innenOben - mapTo(window(), QPoint(0, 0)).y());
}

void LaufschriftBand::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    beginnen();
}

void LaufschriftBand::beginnen()
{
    if (!m_text || m_dauerMs || width() <= 0 || !m_laufschrift)
        return;
    m_dauerMs = dauerFuer(width(), m_textBreite);
    m_beginnMs = m_laufschrift->clock().monotonicMs();
    m_laufschrift->scheduler().nachMs(kBildMs, this, [this, lauf = m_lauf] {
        if (lauf == m_lauf)
            bild();
    });
}

void LaufschriftBand::bild()
{
    if (!m_text || !m_dauerMs || !m_laufschrift)
        return;
    const qint64 vergangen = m_laufschrift->clock().monotonicMs() - m_beginnMs;
    m_fortschritt = std::min(1.0, double(vergangen) / *m_dauerMs);
    if (m_fortschritt >= 1.0) {
        leeren();
        return;
    }
    update();
    m_laufschrift->scheduler().nachMs(kBildMs, this, [this, lauf = m_lauf] {
        if (lauf == m_lauf)
            bild();
    });
}

void LaufschriftBand::leeren()
{
    ++m_lauf;
    const bool hatteText = m_text.has_value();
    m_text.reset();
    m_dauerMs.reset();
    m_fortschritt = 0;
    m_ebene = QPixmap();
    if (!hatteText)
        return;
    updateGeometry();
    resize(width(), 0);
    update();
}

int LaufschriftBand::versatz() const
{
    const int w = width();
    return int(std::lround(w - (w + m_textBreite) * m_fortschritt));
}

QSize LaufschriftBand::sizeHint() const
{
    return QSize(0, m_text ? m_oben + kHoehe : 0);
}

void LaufschriftBand::paintEvent(QPaintEvent *)
{
    if (!m_text)
        return;
    QPainter maler(this);
    maler.fillRect(QRect(0, m_oben, width(), kHoehe), QColor(0, 0, 0, qRound(255 * 0.62)));
    maler.drawPixmap(versatz(), m_oben, m_ebene);
}

SupportLaufschrift::SupportLaufschrift(Scheduler *scheduler, Clock *clock)
    : m_scheduler(scheduler ? scheduler : &Scheduler::system()), m_clock(clock ? clock : &Clock::system())
{}

SupportLaufschrift::~SupportLaufschrift()
{
    for (const QPointer<LaufschriftBand> &band : std::as_const(m_baender))
        if (band)
            band->m_laufschrift = nullptr;
}

LaufschriftBand *SupportLaufschrift::band(QWidget *parent)
{
    auto *band = new LaufschriftBand(*this, parent);
    m_baender.removeIf([](const QPointer<LaufschriftBand> &b) { return b.isNull(); });
    m_baender.append(band);
    return band;
}

void SupportLaufschrift::anmelden(LaufschriftBand *band)
{
    if (!wach().contains(band))
        m_wach.append(band);
}

void SupportLaufschrift::abmelden(LaufschriftBand *band)
{
    m_wach.removeIf([band](const QPointer<LaufschriftBand> &b) { return !b || b == band; });
}

QList<LaufschriftBand *> SupportLaufschrift::wach() const
{
    QList<LaufschriftBand *> out;
    for (const QPointer<LaufschriftBand> &band : m_wach)
        if (band)
            out.append(band);
    return out;
}

bool SupportLaufschrift::bereit() const
{
    return !wach().isEmpty();
}

bool SupportLaufschrift::zeigen(const QString &text)
{
    const QList<LaufschriftBand *> baender = wach();
    if (baender.isEmpty())
        return false;
    baender.last()->starten(text);
    return true;
}

} // namespace tolvek
