#pragma once

#include "features/library/lib_image.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QWidget>
#include <optional>

class QVariantAnimation;

namespace tolvek {

class LadeRing;

/// The pages of the image viewer, painted rather than built: one photo a page, fitted inside it and centred, decoded
/// off the interface thread at the screen's width in physical pixels. Only the current page and its neighbours hold
/// a decoded photo, so a folder of thousands costs three. Turns slide the pages sideways; the pointer zooms the
/// current page with the wheel or a double click, moves it while zoomed and swipes to the next page while not.
class BildPager : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBlaetternMs = 300;
    static constexpr double kMaxZoom = 5.0;

    enum class Stand { laedt, gezeigt, fehler };

    BildPager(QList<LibImage> bilder, int start, QWidget *parent = nullptr);

    int seite() const { return m_seite; }
    /// Turns to `index`, sliding or at once.
    void blaettern(int index, bool animiert);
    Stand stand(int index) const;
    /// The decoded photo of a held page; null when it holds none.
    QImage bild(int index) const;
    /// How many pages hold a decoded photo.
    int gehalteneBilder() const;
    double zoom() const { return m_zoom; }
    /// The width photos are decoded at.
    int decodeBreite() const;

signals:
    /// A tap on a photo.
    void getippt();
    /// The pointer moved over the pages.
    void bewegt();
    /// A swipe asks for the next (+1) or the previous (-1) page.
    void gewischt(int richtung);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Eintrag
    {
        QImage bild;
        bool fehler = false;
    };

    void fenster();
    QCoro::Task<> laden(int index, int breite);
    void seiteMalen(QPainter &painter, int index, const QRectF &box, bool aktuell);
    void zoomSetzen(double zoom, QPointF um);
    void panBegrenzen();
    void ringStellen();

    QList<LibImage> m_bilder;
    int m_seite;
    /// The page the slide starts from while a turn runs.
    std::optional<int> m_von;
    double m_fortschritt = 1.0;
    QVariantAnimation *m_animation;
    QHash<int, Eintrag> m_geladen;
    QSet<int> m_laufend;
    LadeRing *m_ring;

    double m_zoom = 1.0;
    QPointF m_pan;
    std::optional<QPointF> m_druck;
    QPointF m_letzter;
    bool m_gezogen = false;
};

} // namespace tolvek
