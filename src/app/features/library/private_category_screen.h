#pragma once

#include "core/library/library_scanner.h"
#include "features/library/lib_image.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace tolvek {

class BildKachelDelegate;
class LadeRing;
class MediaEintragModell;
class TextLabel;

/// How a category page opens what it shows. Empty members push the program's file player and image viewer.
struct KategorieOeffner
{
    std::function<void(const MediaEntry &)> video;
    std::function<void(const QList<LibImage> &, int start, bool slideshow)> bilder;
};

/// What the sources of one category hold, as its kind asks: the folders of a series category (each opens a page of
/// its own), a grid of photos or a list of videos, scanned when the page opens and again on request. With `folder`
/// the page shows only the media of that folder of the category (empty: the files at the top of its sources). A
/// scan that fails as a whole says so with the rescan button; a category without sources offers to add one.
class PrivateCategoryScreen : public QWidget
{
    Q_OBJECT
public:
    PrivateCategoryScreen(QString categoryId, std::optional<QString> folder, QWidget *parent = nullptr,
                          KategorieOeffner oeffner = {});
    ~PrivateCategoryScreen() override;

    /// The last scan has ended and its result shows.
    bool fertig() const { return m_fertig; }
    /// Scans the category again.
    void neuScannen();
    QListView *ansicht() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> laden();
    QCoro::Task<> quellenOeffnen();
    void zeigen();
    void oeffnen(int row);
    void seriePruefen();
    void leereAnsicht();
    QList<LibImage> alsBilder() const;

    QString m_id;
    std::optional<QString> m_folder;
    KategorieOeffner m_oeffner;
    std::optional<PrivateCategory> m_kategorie;
    QList<MediaFolder> m_ordner;
    std::optional<QString> m_fehler;
    quint64 m_ladung = 0;
    bool m_fertig = false;
    bool m_fokussiert = false;

    QPushButton *m_slideshow = nullptr;
    QStackedWidget *m_stapel = nullptr;
    LadeRing *m_ring = nullptr;
    QWidget *m_ohneQuellen = nullptr;
    QWidget *m_serien = nullptr;
    QVBoxLayout *m_serienLage = nullptr;
    QListView *m_videos = nullptr;
    QListView *m_raster = nullptr;
    QWidget *m_leer = nullptr;
    QLabel *m_leerText = nullptr;
    QPushButton *m_leerKnopf = nullptr;
    MediaEintragModell *m_modell = nullptr;
    BildKachelDelegate *m_kacheln = nullptr;
    /// The view to take the focus when the page shows again.
    QPointer<QListView> m_rueckkehr;
};

} // namespace tolvek
