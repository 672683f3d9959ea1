/*
 * Gets posters from the shared loader and draws them, either in a widget of their own or into a
 * list delegate's painter. Both ways compute the same device-pixel width and key, look in the
 * memory cache first and start a detached load only on a miss. PlakatBild loads at most once, from
 * its constructor; PlakatAbruf is driven by repaints and keeps sets of running and failed keys to
 * avoid duplicate loads. Both check after the await whether they still exist.
 */
#include "features/shared/plakat_bild.h"

#include "core/bilder/plakat_lader.h"
#include "core/utils/detached_task.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace tolvek {

PlakatBild::PlakatBild(const QString &adresse, int decodeBreite, PlakatOptionen optionen, QWidget *parent)
    : PlakatBild(adresse, decodeBreite, std::move(optionen), parent, PlakatLader::instance())
{}

PlakatBild::PlakatBild(const QString &adresse, int decodeBreite, PlakatOptionen optionen, QWidget *parent,
                       PlakatLader &lader)
    : QWidget(parent), m_lader(lader), m_optionen(std::move(optionen))
{
    setAttribute(Qt::WA_TranslucentBackground);
    if (m_optionen.breite)
        setFixedWidth(qRound(*m_optionen.breite));
    if (m_optionen.hoehe)
        setFixedHeight(qRound(*m_optionen.hoehe));
    // The density of the screen the widget will be shown on; the parent's window knows it before this one is shown.
    const int breite = pixelBreite(decodeBreite, devicePixelRatioF());
    // Set before zeigen() can run, which registers the picture under this key.
    m_schluessel = PlakatLader::schluessel(adresse, breite);
    // A cache hit is shown within the constructor and sends no standChanged, as nobody can be
    // connected yet; callers read stand() instead.
    if (QImage bild = m_lader.imSpeicher(adresse, breite); !bild.isNull()) {
        zeigen(std::move(bild));
        return;
    }
    startDetached(laden(adresse, breite));
}

// Gives back the hold zeigen() took in the cache; if no picture was shown there is no token. The
// loader must therefore outlive the widget.
PlakatBild::~PlakatBild()
{
    if (m_lebendToken)
        m_lader.cache().lebendLoslassen(m_schluessel, *m_lebendToken);
}

void PlakatBild::zeigen(QImage bild)
{
    m_bild = std::move(bild);
    m_stand = Stand::gezeigt;
    m_lebendToken = m_lader.cache().lebendHalten(m_schluessel, m_bild);
}

// Rounds up and treats densities below 1 as 1: 101 at 1.5 gives 152, 320 at 0.75 stays 320.
int PlakatBild::pixelBreite(int decodeBreite, qreal pixelDichte)
{
    return int(std::ceil(decodeBreite * std::max<qreal>(1, pixelDichte)));
}

QCoro::Task<> PlakatBild::laden(QString adresse, int pixelBreite)
{
    // The widget may be deleted during the await, so no member is touched afterwards until this
    // pointer is checked.
    QPointer<PlakatBild> self(this);
    PlakatLader *lader = &m_lader;
    BildErgebnis ergebnis = co_await lader->laden(std::move(adresse), pixelBreite);
    if (!self)
        co_return;
    if (!ergebnis.ok()) {
        fehlgeschlagen();
        co_return;
    }
    zeigen(std::move(ergebnis.bild));
    update();
    emit standChanged(m_stand);
}

void PlakatBild::fehlgeschlagen()
{
    m_stand = Stand::fehlgeschlagen;
    if (m_optionen.fehler) {
        m_fehlerAnsicht = m_optionen.fehler(this);
        if (m_fehlerAnsicht) {
            auto *layout = new QVBoxLayout(this);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(m_fehlerAnsicht);
            m_fehlerAnsicht->show();
        }
    }
    emit standChanged(m_stand);
}

// A 100x100 picture in a 200x300 box is drawn 200x200 with 50 free above and below when the fit
// keeps the aspect ratio, or 300x300 with 50 cut off at each side when it expands.
void PlakatBild::malen(QPainter &painter, const QRectF &box, const QImage &bild, Qt::AspectRatioMode fit)
{
    if (bild.isNull() || box.isEmpty())
        return;
    QRectF ziel(QPointF(), QSizeF(bild.size()).scaled(box.size(), fit));
    ziel.moveCenter(box.center());
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(ziel, bild);
    painter.restore();
}

void PlakatBild::paintEvent(QPaintEvent *)
{
    if (m_stand != Stand::gezeigt)
        return;
    QPainter painter(this);
    malen(painter, QRectF(rect()), m_bild, m_optionen.fit.value_or(Qt::KeepAspectRatio));
}

PlakatAbruf::PlakatAbruf(QObject *parent) : PlakatAbruf(parent, PlakatLader::instance()) {}

PlakatAbruf::PlakatAbruf(QObject *parent, PlakatLader &lader) : QObject(parent), m_lader(lader) {}

PlakatBild::Stand PlakatAbruf::malen(QPainter &painter, const QRectF &box, const QString &adresse, int decodeBreite,
                                     Qt::AspectRatioMode fit, qreal rundung)
{
    const qreal dichte = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const int breite = PlakatBild::pixelBreite(decodeBreite, dichte);
    const QString key = PlakatLader::schluessel(adresse, breite);
    if (m_fehler.contains(key))
        return PlakatBild::Stand::fehlgeschlagen;
    const QImage bild = m_lader.imSpeicher(adresse, breite);
    if (!bild.isNull()) {
        painter.save();
        if (rundung > 0) {
            QPainterPath form;
            form.addRoundedRect(box, rundung, rundung);
            painter.setClipPath(form);
        }
        PlakatBild::malen(painter, box, bild, fit);
        painter.restore();
        return PlakatBild::Stand::gezeigt;
    }
    // A picture the memory cache has let go since is simply loaded again.
    if (!m_laufend.contains(key)) {
        // Marked before the load starts, so further repaints do not start a second one.
        m_laufend.insert(key);
        startDetached(laden(adresse, breite));
    }
    return PlakatBild::Stand::laedt;
}

QCoro::Task<> PlakatAbruf::laden(QString adresse, int pixelBreite)
{
    QPointer<PlakatAbruf> self(this);
    PlakatLader *lader = &m_lader;
    const QString nochmal = adresse;
    BildErgebnis ergebnis = co_await lader->laden(nochmal, pixelBreite);
    if (!self)
        co_return;
    const QString key = PlakatLader::schluessel(adresse, pixelBreite);
    // Cleared before the signal goes out, so a repaint it triggers can load again if the cache has
    // already dropped the picture.
    m_laufend.remove(key);
    if (!ergebnis.ok())
        m_fehler.insert(key);
    emit geaendert(adresse);
}

} // namespace tolvek
