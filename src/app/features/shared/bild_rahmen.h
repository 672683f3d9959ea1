#pragma once

#include "core/config/bild_rand.h"
#include "core/config/bild_rand_info.h"

#include <QMargins>
#include <QWidget>

namespace tolvek {

/// What a page may use of the screen: its size, the padding that system bars take, and the insets that an
/// on-screen keyboard or similar covers.
struct BildDaten
{
    QSizeF size;
    QMarginsF padding;
    QMarginsF viewInsets;

    bool operator==(const BildDaten &other) const = default;
};

/// The frame around the whole interface that keeps it inside the part of the panel a television really shows:
/// in TV mode the stored picture border becomes insets, the band they leave is black and reaches no press,
/// and everything the interface shows lies inside the insets. Outside TV mode a stored border never applies.
///
/// The child (the route stack) and its pages span the whole panel, each page with the insets as contents
/// margins, so that a page's layouts and `contentsRect()` are the inner area while `RandFrei` can still hand
/// a video the whole panel. Widgets inside find the applied border through `BildRandInfo::maybeOf`.
class BildRahmen : public QWidget
{
    Q_OBJECT
public:
    explicit BildRahmen(QWidget *child, QWidget *parent = nullptr);

    /// The border's horizontal margin applies left and right, its vertical one top and bottom; only in TV mode.
    void setRand(const BildRand &rand, bool tvModus);
    QWidget *child() const { return m_child; }
    const BildRandInfo &info() const { return m_info->value(); }
    /// The inner area in the frame's coordinates.
    QRect innenFlaeche() const;

    /// The data of the area inside `insets`: size and every padding reduced side by side, never below 0.
    static BildDaten innen(const BildDaten &data, const QMarginsF &insets);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Band;

    void anordnen();
    void seiteEinruecken(QWidget *seite) const;

    QWidget *m_child;
    Band *m_band;
    Observable<BildRandInfo> *m_info;
    BildRand m_rand;
    bool m_tvModus = false;
    QMargins m_abstaende;
};

} // namespace tolvek
