#include "features/shared/mal_vorrat.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

using namespace tolvek;

namespace {

// Translucent layers with soft edges over each other, as the placeholder and the new mark paint them.
void muster(QPainter &p, QPointF ecke)
{
    const QRectF feld(ecke, QSizeF(30, 150));
    QPainterPath form;
    form.addRoundedRect(feld, 6, 6);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipPath(form);
    p.fillRect(feld, QColor(200, 120, 40, 40));
    QLinearGradient verlauf(feld.topLeft(), feld.bottomRight());
    verlauf.setColorAt(0, QColor(255, 200, 0, 200));
    verlauf.setColorAt(1, QColor(0, 80, 255, 120));
    p.setBrush(verlauf);
    p.setPen(Qt::NoPen);
    p.drawEllipse(feld.adjusted(4, 20, -4, -20));
    p.restore();
}

QImage grund(qreal skala)
{
    QImage bild(QSize(80, 200) * skala, QImage::Format_ARGB32_Premultiplied);
    bild.setDevicePixelRatio(skala);
    bild.fill(QColor(20, 18, 12));
    return bild;
}

int groessterUnterschied(const QImage &a, const QImage &b)
{
    int unterschied = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            unterschied = std::max({unterschied, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                                    qAbs(qBlue(p) - qBlue(q)), qAbs(qAlpha(p) - qAlpha(q))});
        }
    }
    return unterschied;
}

} // namespace

// The copy looks as the painting (up to the rounding of blending the layers once more) wherever it stands, also in
// bands of rows and on a 2× screen; off whole pixels and at scales the engine resamples it is painted, not copied.
TEST(MalVorratTest, TheCopyLooksAsThePaintingAndOffWholePixelsItIsPainted)
{
    struct Fall
    {
        qreal skala;
        QPointF ecke;
        bool kopiert;
    };
    for (const Fall fall : {Fall{1, {10, 20}, true}, Fall{2, {10, 20}, true}, Fall{2, {10.5, 20}, true},
                            Fall{1, {10.5, 20.25}, false}, Fall{4.0 / 3, {12, 21}, false}}) {
        SCOPED_TRACE(testing::Message() << "scale " << fall.skala << " at " << fall.ecke.x() << "," << fall.ecke.y());
        QImage gemalt = grund(fall.skala);
        {
            QPainter p(&gemalt);
            muster(p, fall.ecke);
        }
        MalVorrat vorrat(1 << 20);
        int gemalteMale = 0;
        QImage kopiert = grund(fall.skala);
        for (int mal = 0; mal < 2; ++mal) {
            QPainter p(&kopiert);
            vorrat.zeichnen(p, QRectF(fall.ecke, QSizeF(30, 150)), QStringLiteral("muster"),
                            [&](QPainter &maler, QPointF ecke) {
                                ++gemalteMale;
                                muster(maler, ecke);
                            });
        }
        EXPECT_EQ(gemalteMale, fall.kopiert ? 1 : 2);
        EXPECT_EQ(vorrat.anzahl(), fall.kopiert ? 1 : 0);
        // Twice over the same ground: the second layer on the first, in both pictures alike.
        QImage zweimal = gemalt;
        {
            QPainter p(&zweimal);
            muster(p, fall.ecke);
        }
        EXPECT_LE(groessterUnterschied(zweimal, kopiert), fall.kopiert ? 2 : 0);
    }
}

TEST(MalVorratTest, KeepsNoMoreBytesThanItsBound)
{
    // Room for two pictures of 30 × 150 pixels.
    MalVorrat vorrat(2 * 30 * 150 * 4);
    QImage bild = grund(1);
    QPainter p(&bild);
    for (int i = 0; i < 10; ++i)
        vorrat.zeichnen(p, QRectF(10, 20, 30, 150), QString::number(i), muster);
    EXPECT_EQ(vorrat.anzahl(), 2);
}
