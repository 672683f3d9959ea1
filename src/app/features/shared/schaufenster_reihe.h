#pragma once

#include "features/shared/material_symbol.h"
#include "features/shared/plakat_bild.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tolvek {

class PlakatAbruf;

/// One poster of a showcase row: what it shows and what choosing it does.
struct SchaufensterEintrag
{
    QString titel;
    /// May be empty: the poster then shows its tinted placeholder.
    QString bild;
    std::function<void()> aktion;
    /// The watched share; only values above 0 draw a bar.
    double fortschritt = 0;
};

/// A titled, horizontally scrolling row of posters, 210 px high, that knows nothing of films or series. A row
/// without entries takes no space at all. Left on the first and Right on the last poster stay on it; every other
/// key goes on to the page's own focus moves. No poster takes the focus by itself.
class SchaufensterReihe : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHoehe = 210;
    static constexpr qreal kPlakatBreite = 142.8;
    static constexpr int kDecodeBreite = 300;
    static constexpr int kAbstand = 14;
    static constexpr int kRand = 28;

    SchaufensterReihe(const QString &titel, QList<SchaufensterEintrag> eintraege, QWidget *parent = nullptr);

    const QList<SchaufensterEintrag> &eintraege() const { return m_eintraege; }

private:
    QList<SchaufensterEintrag> m_eintraege;
};

/// One poster of the row, focusable: the picture (or the tinted placeholder), the bar while there is progress and
/// the title on at most two lines. OK, a tap or a click runs the entry's action.
class SchaufensterPlakat : public QWidget
{
    Q_OBJECT
public:
    SchaufensterPlakat(SchaufensterEintrag eintrag, PlakatAbruf &abruf, QWidget *parent = nullptr);

    /// Paints a poster into `bild`: the picture clipped to rounded corners once it is decoded, else the tinted
    /// placeholder, with `symbol` (the film symbol unless told) when there is no address or the picture could not be
    /// had. The poster grids' delegates paint theirs this way too.
    static PlakatBild::Stand malePlakat(QPainter &painter, const QRectF &bild, PlakatAbruf &abruf,
                                        const QString &adresse, int decodeBreite,
                                        MaterialSymbol symbol = MaterialSymbol::movie);
    /// The title's font, and the title on at most two lines, cut with an ellipsis, into `box`.
    static QFont titelSchrift(const QFont &basis);
    static void maleTitel(QPainter &painter, const QRectF &box, const QString &titel, const QFont &basis);

    /// How far the bar is filled, 0..1; none when no bar is drawn.
    std::optional<qreal> balken() const;
    /// The placeholder stands where the picture would be: no address, or the picture could not be had.
    bool platzhalter() const;
    /// The title as drawn.
    QString titelZeilen() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRectF bildFlaeche() const;

    SchaufensterEintrag m_eintrag;
    PlakatAbruf &m_abruf;
    bool m_fehlt = false;
};

} // namespace tolvek
