/*
 * Paints one photo a page out of a small cache that follows the current page. Construction, a turn
 * and the end of a slide go through fenster(), which drops the entries out of reach and starts a
 * background load for those lacking; laden() files the result and asks for a repaint. Painting
 * only reads that cache. Taps and swipes leave as signals, and the page itself changes only in
 * blaettern(), which also puts zoom and pan back.
 */
#include "features/library/bild_pager.h"

#include "core/config/app_theme.h"
#include "core/utils/detached_task.h"
#include "features/shared/lade_ring.h"
#include "l10n/app_localizations.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tolvek {

namespace {

/// A drag this far sideways turns the page.
constexpr qreal kWischen = 60;
/// A press that moves less than this is a tap.
constexpr qreal kTippen = 8;
constexpr double kDoppelZoom = 2.5;

// A 4000 x 3000 photo in a 1920 x 1080 box becomes 1440 x 1080 and starts at x = 240. Photos
// smaller than the box are enlarged to it.
QRectF eingepasst(const QSize &bild, const QRectF &box)
{
    QSizeF groesse = QSizeF(bild).scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center() - QPointF(groesse.width(), groesse.height()) / 2, groesse);
}

} // namespace

BildPager::BildPager(QList<LibImage> bilder, int start, QWidget *parent)
    : QWidget(parent), m_bilder(std::move(bilder)), m_seite(start), m_animation(new QVariantAnimation(this)),
      m_ring(new LadeRing(this))
{
    setObjectName(QStringLiteral("bild-pager"));
    // Without tracking, bewegt() would come only while a button is held.
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent() has to cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_ring->setObjectName(QStringLiteral("bild-pager-ring"));
    m_animation->setDuration(kBlaetternMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &wert) {
        m_fortschritt = wert.toDouble();
        update();
    });
    // Runs only when a slide reaches its end, not on stop(). After a turn from page 2 to 7 the
    // pages 2, 6, 7 and 8 are in reach; clearing m_von first lets fenster() drop page 2.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_von.reset();
        m_fortschritt = 1.0;
        fenster();
        update();
    });
    fenster();
}

int BildPager::decodeBreite() const
{
    // Physical pixels: a screen 1920 wide at a ratio of 1.5 gives 2880.
    const QScreen *s = screen();
    return s ? qRound(s->size().width() * s->devicePixelRatio()) : 1920;
}

void BildPager::blaettern(int index, bool animiert)
{
    // A caller may ask for the page past either end; nothing happens then, and a running slide
    // goes on.
    if (index == m_seite || index < 0 || index >= m_bilder.size())
        return;
    // A turn during a slide starts over from the page that was sliding in. m_von takes the old
    // m_seite before it changes, and both must be set before fenster() reads them.
    m_animation->stop();
    m_von = animiert ? std::optional(m_seite) : std::nullopt;
    m_seite = index;
    m_zoom = 1.0;
    m_pan = {};
    fenster();
    if (m_von) {
        m_fortschritt = 0.0;
        m_animation->start();
    } else {
        m_fortschritt = 1.0;
    }
    update();
}

// A page outside the held range also counts as laedt, even when no load runs for it.
BildPager::Stand BildPager::stand(int index) const
{
    const auto it = m_geladen.constFind(index);
    if (it == m_geladen.cend())
        return Stand::laedt;
    return it->fehler ? Stand::fehler : Stand::gezeigt;
}

QImage BildPager::bild(int index) const
{
    return m_geladen.value(index).bild;
}

int BildPager::gehalteneBilder() const
{
    return int(std::ranges::count_if(m_geladen, [](const Eintrag &e) { return !e.bild.isNull(); }));
}

void BildPager::fenster()
{
    // The current page, its neighbours and, while a turn slides, the page it comes from.
    const auto gehalten = [this](int index) { return std::abs(index - m_seite) <= 1 || (m_von && index == *m_von); };
    m_geladen.removeIf([&](const auto &eintrag) { return !gehalten(eintrag.key()); });
    // The current page is asked for first, then the next, then the previous. m_laufend keeps quick
    // turns back and forth from loading a page twice.
    for (int index : {m_seite, m_seite + 1, m_seite - 1})
        if (index >= 0 && index < m_bilder.size() && !m_geladen.contains(index) && !m_laufend.contains(index))
            startDetached(laden(index, decodeBreite()));
    ringStellen();
}

QCoro::Task<> BildPager::laden(int index, int breite)
{
    // The pager may be deleted during the wait, so no member may be touched afterwards before this
    // pointer is checked.
    QPointer<BildPager> self(this);
    m_laufend.insert(index);
    QCoro::Task<BildErgebnis> laden = libImageLaden(m_bilder.at(index), breite);
    BildErgebnis ergebnis = co_await std::move(laden);
    if (!self)
        co_return;
    m_laufend.remove(index);
    if (std::abs(index - m_seite) > 1)
        co_return; // turned away meanwhile: not held
    // A failure is held like a photo, so it is not retried until the page has left the range and
    // come back.
    m_geladen.insert(index, Eintrag{std::move(ergebnis.bild), !ergebnis.ok()});
    ringStellen();
    update();
}

void BildPager::ringStellen()
{
    m_ring->setVisible(!m_bilder.isEmpty() && stand(m_seite) == Stand::laedt);
    m_ring->move(rect().center() - m_ring->rect().center());
}

void BildPager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The limits depend on the widget's size; an old pan could leave a gap at the edge.
    panBegrenzen();
    ringStellen();
}

void BildPager::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    if (!m_von) {
        seiteMalen(painter, m_seite, box, true);
        return;
    }
    // The new page slides in from the side it lies on, the old one out to the other.
    const double richtung = m_seite > *m_von ? 1.0 : -1.0;
    // At width 1000 and progress 0.25 a forward turn draws the old page at -250 and the new one at
    // 750; backward it is 250 and -750.
    const double versatz = box.width() * m_fortschritt * richtung;
    seiteMalen(painter, *m_von, box.translated(-versatz, 0), false);
    seiteMalen(painter, m_seite, box.translated(box.width() * richtung - versatz, 0), true);
}

void BildPager::seiteMalen(QPainter &painter, int index, const QRectF &box, bool aktuell)
{
    const auto it = m_geladen.constFind(index);
    if (it == m_geladen.cend())
        return; // the ring shows while it loads
    if (it->fehler) {
        const std::optional<L> texte = L::tryOf(this);
        painter.setPen(QColor(255, 255, 255, 180));
        painter.setFont(textFont(TextStyle::body, font()));
        painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, texte ? texte->libimageLoadFailed() : QString());
        return;
    }
    QRectF ziel = eingepasst(it->bild.size(), box);
    // Zoom and pan apply only at rest; during a slide both pages are drawn fitted.
    if (aktuell && !m_von) {
        const QPointF mitte = box.center() + m_pan;
        ziel = QRectF(mitte - (box.center() - ziel.topLeft()) * m_zoom, ziel.size() * m_zoom);
    }
    painter.drawImage(ziel, it->bild);
}

void BildPager::zoomSetzen(double zoom, QPointF um)
{
    zoom = std::clamp(zoom, 1.0, kMaxZoom);
    // The point under the pointer stays where it is.
    const QPointF mitte = QRectF(rect()).center();
    // Going from zoom 1 to 2.5 with the pointer 100 right of the centre and no pan gives 100 - 250
    // = -150. The factor needs the old m_zoom, so that is replaced only afterwards.
    m_pan = um - mitte - (um - mitte - m_pan) * (zoom / m_zoom);
    m_zoom = zoom;
    panBegrenzen();
    update();
}

void BildPager::panBegrenzen()
{
    const auto it = m_geladen.constFind(m_seite);
    if (m_zoom <= 1.0 || it == m_geladen.cend() || it->bild.isNull()) {
        m_pan = {};
        return;
    }
    const QSizeF gezeigt = eingepasst(it->bild.size(), QRectF(rect())).size() * m_zoom;
    // A photo shown 3000 wide in a widget of 1920 may move 540 either way; one that fits gets 0
    // and stays centred.
    const double dx = std::max(0.0, (gezeigt.width() - width()) / 2);
    const double dy = std::max(0.0, (gezeigt.height() - height()) / 2);
    m_pan = QPointF(std::clamp(m_pan.x(), -dx, dx), std::clamp(m_pan.y(), -dy, dy));
}

void BildPager::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_druck = event->position();
    m_letzter = event->position();
    m_gezogen = false;
}

void BildPager::mouseMoveEvent(QMouseEvent *event)
{
    emit bewegt();
    if (!m_druck)
        return;
    // Once set, this holds until the next press, so a drag that returns to its start is no tap.
    if ((event->position() - *m_druck).manhattanLength() >= kTippen)
        m_gezogen = true;
    if (m_zoom > 1.0) {
        m_pan += event->position() - m_letzter;
        panBegrenzen();
        update();
    }
    m_letzter = event->position();
}

void BildPager::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_druck || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const QPointF weg = event->position() - *m_druck;
    m_druck.reset();
    if (!m_gezogen) {
        emit getippt();
        return;
    }
    // A move of (-80, 20) asks for the next page, (-80, 90) for none. While zoomed, a drag only
    // pans.
    if (m_zoom <= 1.0 && std::abs(weg.x()) >= kWischen && std::abs(weg.x()) > std::abs(weg.y()))
        emit gewischt(weg.x() < 0 ? 1 : -1);
}

// Qt sends this in place of the second press, so m_druck stays empty and the second release
// reports no further tap.
void BildPager::mouseDoubleClickEvent(QMouseEvent *event)
{
    zoomSetzen(m_zoom > 1.0 ? 1.0 : kDoppelZoom, event->position());
}

void BildPager::wheelEvent(QWheelEvent *event)
{
    // One usual wheel notch is 120 and scales by 1.25; finer steps scale by the matching fraction.
    const double stufen = event->angleDelta().y() / 120.0;
    if (stufen == 0)
        return;
    zoomSetzen(m_zoom * std::pow(1.25, stufen), event->position());
    event->accept();
}

} // namespace tolvek
