#pragma once

#include "features/vod/vod_film_delegate.h"

#include <QListView>

namespace tolvek {

class PlakatAbruf;
class VodFilmModel;

/// The films of the film list as a poster grid or a list in one view, painted by `VodFilmDelegate`. Grid tiles are
/// as wide as the shared poster extent allows and fill the row, 12 pixels apart. Keys as the remote sends them: OK
/// picks the current film, the context-menu key asks for its menu, arrow-right at a row's end goes on to the next
/// row's first tile and stays on the last tile; arrow-left in the first column and arrow-up in the first row are
/// left to the screen's focus moves. Its current index is the focus label "film-<i>".
class VodFilmGrid : public QListView
{
    Q_OBJECT
public:
    static constexpr int kAbstand = 12;

    explicit VodFilmGrid(QWidget *parent = nullptr);

    VodFilmModel *films() const { return m_model; }
    VodFilmDelegate *delegate() const { return m_delegate; }
    void setAnsicht(const VodFilmAnsicht &ansicht);
    /// Tiles per row; 1 in the list.
    int spalten() const;

signals:
    /// OK or a tap on a film.
    void gewaehlt(int row);
    /// The context-menu key or a secondary click on a film.
    void menue(int row);
    /// The content scrolled: its position and its greatest position, in pixels.
    void gescrollt(double position, double maximum);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void kachelnAnpassen();
    bool gehe(int row);

    VodFilmModel *m_model;
    PlakatAbruf *m_plakate;
    VodFilmDelegate *m_delegate;
    int m_spalten = 1;
};

} // namespace tolvek
