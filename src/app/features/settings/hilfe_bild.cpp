/*
 * Picks the address of a help picture and shows the picture at a size fitted to its column and
 * window. When the base reports that the picture has arrived, the widget becomes visible and the
 * layout asks for its size again. Layout and painting both go through `gezeigteGroesse`, so the
 * height reserved matches the height drawn. The image itself is fetched from the memory cache by
 * address and pixel width whenever it is needed.
 */
#include "features/settings/hilfe_bild.h"

#include "core/bilder/plakat_lader.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tolvek {

namespace {

constexpr int kBildHandyBreite = 320;
constexpr int kBildBreite = 900;

} // namespace

// The upright variant needs all three: no TV mode, an upright device and an address of its own. A
// path gets exactly one slash after the origin when it has one or none: "a/b.png" and "/a/b.png"
// lead to the same address.
QString hilfeBildAdresse(const HilfeClient::Absatz &absatz, bool tvMode, bool hochkant, const QString &origin)
{
    const QString gewaehlt = !tvMode && hochkant && !absatz.urlHandy.isEmpty() ? absatz.urlHandy : absatz.url;
    // An empty choice is returned as it is; joined to the origin it would look like a real
    // address.
    if (gewaehlt.isEmpty() || gewaehlt.startsWith(QLatin1String("http")))
        return gewaehlt;
    return gewaehlt.startsWith(QLatin1Char('/')) ? origin + gewaehlt : origin + QLatin1Char('/') + gewaehlt;
}

int hilfeBildHoechstBreite(const QString &adresse)
{
    return adresse.contains(QLatin1String("/handy/")) ? kBildHandyBreite : kBildBreite;
}

// The base is built before the members, so the width limit is worked out for it separately.
// `m_pixelBreite` reads `m_hoechst` and relies on being declared after it; it keeps the pixel
// ratio found at construction.
HilfeBild::HilfeBild(const QString &adresse, QWidget *parent)
    : PlakatBild(adresse, hilfeBildHoechstBreite(adresse), {}, parent), m_adresse(adresse),
      m_hoechst(hilfeBildHoechstBreite(adresse)), m_pixelBreite(pixelBreite(m_hoechst, devicePixelRatioF()))
{
    QSizePolicy politik(QSizePolicy::Preferred, QSizePolicy::Fixed);
    politik.setHeightForWidth(true);
    setSizePolicy(politik);
    // Until it has arrived the picture takes no room; one that cannot be had never takes any.
    setVisible(stand() == Stand::gezeigt);
    // Covers later changes; a picture already there at construction was dealt with just above.
    connect(this, &PlakatBild::standChanged, this, [this](Stand neu) {
        setVisible(neu == Stand::gezeigt);
        updateGeometry();
    });
}

// The picture is held alive in the memory cache for as long as this widget shows it.
QImage HilfeBild::bild() const
{
    if (stand() != Stand::gezeigt)
        return {};
    return PlakatLader::instance().imSpeicher(m_adresse, m_pixelBreite);
}

// Fits the width first, then the height. A picture of 800 by 1600 with a limit of 900, in a column
// of 1000 and a window 800 high, starts at 800 by 1600; the height is cut to 600 and the width
// follows to 300.
QSize HilfeBild::gezeigteGroesse(int width) const
{
    const QImage b = bild();
    if (b.isNull() || b.width() <= 0 || width <= 0)
        return {};
    int breite = std::min({b.width(), m_hoechst, width});
    // The product is formed in 64 bits so that large pictures do not overflow, and a very flat
    // picture keeps at least one pixel of height.
    int hoehe = std::max(1, int(qint64(breite) * b.height() / b.width()));
    // A tall picture stays lower than the window, so that the remote can bring all of it into view.
    const int hoechsteHoehe = window()->height() * 3 / 4;
    if (hoehe > hoechsteHoehe && hoechsteHoehe > 0) {
        breite = std::max(1, int(qint64(breite) * hoechsteHoehe / hoehe));
        hoehe = hoechsteHoehe;
    }
    return {breite, hoehe};
}

int HilfeBild::heightForWidth(int width) const
{
    // Without a picture the size is the invalid `QSize`, so this returns -1.
    return gezeigteGroesse(width).height();
}

QSize HilfeBild::sizeHint() const
{
    const QImage b = bild();
    if (b.isNull())
        return {0, 0};
    const int breite = std::min(b.width(), m_hoechst);
    // The hint keeps the full width even where the height limit narrows the picture: 800 by 600 in
    // the example above, with the picture drawn 300 wide in its middle.
    return {breite, heightForWidth(breite)};
}

QRect HilfeBild::bildRect() const
{
    const QSize groesse = gezeigteGroesse(width());
    if (groesse.isEmpty())
        return {};
    // The rectangle ends at the widget's lower edge if the layout gave less height than asked for.
    return {(width() - groesse.width()) / 2, 0, groesse.width(), std::min(groesse.height(), height())};
}

void HilfeBild::paintEvent(QPaintEvent *)
{
    const QRect ziel = bildRect();
    if (ziel.isEmpty())
        return;
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing);
    maler.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath ecken;
    ecken.addRoundedRect(QRectF(ziel), kEcke, kEcke);
    // The clip has to be set before the image is drawn, as it is what rounds the corners.
    maler.setClipPath(ecken);
    maler.drawImage(QRectF(ziel), bild());
}

} // namespace tolvek
