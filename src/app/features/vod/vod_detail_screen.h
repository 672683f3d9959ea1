#pragma once

#include "core/models/vod_item.h"
#include "core/xtream/xtream_client.h"
#include "features/shared/detail_seite.h"
#include "features/vod/vod_detail_state.h"

#include <QHash>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace tolvek {

class ExternerPlayerKnopf;
class FlowLayout;
class PlayerFlaeche;
class TvDetailNavigation;

/// The detail page of one film: poster, play and trailer buttons, release date, running time, age rating, user
/// rating, genre, quality variants, synopsis and cast, with a title bar that keeps the film on the watch list and
/// downloads it. Closes on Back.
class VodDetailScreen : public DetailSeite
{
    Q_OBJECT
public:
    VodDetailScreen(VodItem film, XtreamClient client, bool autoPlay, QHash<QString, QString> kategorieNamen,
                    QWidget *parent = nullptr, bool unterbau = true);
    /// The same page working with `umgebung` instead of the program's own services.
    VodDetailScreen(VodItem film, XtreamClient client, bool autoPlay, QHash<QString, QString> kategorieNamen,
                    VodDetailUmgebung umgebung, QWidget *parent = nullptr, bool unterbau = true);
    ~VodDetailScreen() override;

    const VodItem &film() const { return m_state->film(); }
    const XtreamClient &client() const { return m_state->client(); }
    bool autoPlay() const { return m_state->autoPlay(); }
    /// The decoding-path flag the page's player starts with.
    bool unterbau() const { return m_state->spieler().unterbau(); }
    VodDetailState &state() const { return *m_state; }

    /// Asks whether to start the next part of the film's collection, when the provider has it, and on yes puts its
    /// page, playing at once, in this page's place. For the end of the film.
    QCoro::Task<> naechstenTeilAnbieten();
    /// The sheet of the film's qualities, a tick on the one that plays; a row chosen switches to it once the sheet
    /// has closed. For the player's quality button.
    QCoro::Task<> variantenBlattZeigen();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void aufbauen();
    QWidget *aktionen(QWidget *parent);
    QWidget *detailBlock(QWidget *parent);
    void auffrischen();
    void variantenZeigen();
    void spielerZeigen();
    void spielerBereit();
    void wiedergabeGestartet();
    void playerBauen();
    void varianteWaehlen(const VodItem &variante);
    void vollbildUmschalten();
    void vollbildVerlassen();
    void vollbildAnwenden();
    QCoro::Task<> stoppen();
    void neuStarten(const VodItem &film, bool unterbau);
    QCoro::Task<> herunterladen();
    /// Says why the page's download ended in an error.
    void downloadFehlerZeigen(const RecordingProgress &stand);

    VodDetailState *m_state;
    QString m_variantenStand;

    QToolButton *m_download = nullptr;
    QWidget *m_plakat = nullptr;
    QScrollArea *m_flaeche = nullptr;
    TvDetailNavigation *m_navigation = nullptr;
    QPushButton *m_play = nullptr;
    ExternerPlayerKnopf *m_extern = nullptr;
    QWidget *m_trailerRing = nullptr;
    QWidget *m_videoPlatz = nullptr;
    PlayerFlaeche *m_player = nullptr;
    QToolButton *m_qualitaet = nullptr;
    QToolButton *m_leistenDownload = nullptr;
    bool m_imVollbild = false;
    QLabel *m_name = nullptr;
    QLabel *m_genre = nullptr;
    QWidget *m_chips = nullptr;
    FlowLayout *m_chipReihe = nullptr;
};

} // namespace tolvek
