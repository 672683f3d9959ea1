#pragma once

#include <QListView>

namespace tolvek {

class FilmKachelModell;
class PlakatAbruf;

/// A grid of film tiles that fills its width: as many columns as tiles of at most `kKachelMax` fit, each tile
/// `kSeitenVerhaeltnis` as wide as it is high, with the poster above the name (two lines at most) and the year.
/// The tiles take the focus: the current tile is the focused one, marked by the focus ring.
class FilmRaster : public QListView
{
    Q_OBJECT
public:
    static constexpr int kKachelMax = 180;
    static constexpr double kSeitenVerhaeltnis = 0.5556;
    static constexpr int kAbstand = 12;
    static constexpr int kPosterDecode = 240;

    explicit FilmRaster(QWidget *parent = nullptr);

    FilmKachelModell *filme() const { return m_modell; }
    /// The size of one tile at the current width.
    QSize kachelGroesse() const { return m_kachel; }

Q_SIGNALS:
    /// A tile was chosen by OK or a click.
    void gewaehlt(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void kachelnMessen();

    FilmKachelModell *m_modell;
    PlakatAbruf *m_poster;
    QSize m_kachel{kKachelMax, int(kKachelMax / kSeitenVerhaeltnis)};
};

} // namespace tolvek
