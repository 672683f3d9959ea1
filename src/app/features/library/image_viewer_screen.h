#pragma once

#include "features/library/lib_image.h"

#include <QList>
#include <QWidget>

class QLabel;
class QToolButton;

namespace tolvek {

class AuswahlChip;
class BildPager;
class ImageViewerState;
class LeistenBlende;
class Scheduler;

/// The photos of a library category or a search hit, one a page, with a
/// slideshow; worked by the pointer or entirely by the remote. The page itself
/// is the focus node "image-viewer": arrows and the media track keys turn the
/// pages, Up and Down walk the slideshow's intervals, OK, Enter, Space and
/// play/pause start or stop it, Back leaves. The top bar (back, name, "3 / 12")
/// and the bottom bar (previous, slideshow, next, the interval choices) fade in
/// 250 ms with every key, tap or pointer movement and hide 4 seconds later.
class ImageViewerScreen : public QWidget
{
    Q_OBJECT
public:
    /// `scheduler` null: the event loop's timers.
    ImageViewerScreen(QList<LibImage> images, int startIndex, bool slideshow, QWidget *parent = nullptr,
                      Scheduler *scheduler = nullptr);
    ~ImageViewerScreen() override;

    ImageViewerState &state() const { return *m_state; }
    /// Null without photos.
    BildPager *pager() const { return m_pager; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *obenBauen();
    QWidget *untenBauen();
    QToolButton *knopf(const QString &name, QWidget *parent);
    bool betrachterTaste(const QKeyEvent *event);
    void auffrischen();
    void anordnen();
    void fokusZurueck();

    QList<LibImage> m_bilder;
    ImageViewerState *m_state;
    BildPager *m_pager = nullptr;
    QWidget *m_oben = nullptr;
    QWidget *m_unten = nullptr;
    LeistenBlende *m_obenBlende = nullptr;
    LeistenBlende *m_untenBlende = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_zaehler = nullptr;
    QToolButton *m_vorige = nullptr;
    QToolButton *m_slideshow = nullptr;
    QToolButton *m_naechste = nullptr;
    QList<AuswahlChip *> m_chips;
    bool m_gezeigt = false;
};

} // namespace tolvek
