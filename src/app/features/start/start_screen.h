#pragma once

#include "core/utils/single_shot.h"
#include "core/xtream/xtream_client.h"
#include "features/start/start_tafeln.h"

#include <QHash>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVariantAnimation;

namespace tolvek {

class Clock;
class Scheduler;
class StartTakt;

/// The showcase start page of area 0: a carousel of at most eight boards, each a film or a series that is new on
/// the provider within the active profile's window. It moves on by itself every 15 s (later after a long synopsis
/// has scrolled), opens the shown board's detail page on OK and hands over to the live area with Left or when
/// there is nothing new. Its focus node "start-show" takes the remote's keys for the whole page.
class StartScreen : public QWidget
{
    Q_OBJECT
public:
    /// What the page works with; parts left empty take the program's own.
    struct Umgebung
    {
        Scheduler *scheduler = nullptr;
        Clock *clock = nullptr;
        std::optional<StartQuelle> quelle;
    };

    static constexpr int kHintergrundBreite = 240;
    static constexpr int kPlakatBreite = 360;
    static constexpr int kHintergrundMs = 700;
    static constexpr int kKarteMs = 500;
    static constexpr int kHinweisMs = 400;
    static constexpr int kTastenSchrittPx = 90;
    static constexpr int kTastenScrollMs = 220;
    static constexpr qreal kWischTempo = 120;
    static constexpr qreal kUnschaerfe = 30;
    static constexpr QRgb kOhneBild = 0xFF07091A;
    /// How long the page waits for its provider before it says what it waits for.
    static constexpr qint64 kWarteHinweisMs = 3000;

    /// `interaktion` is called on the first interaction, `verlassen` hands over to the live area.
    StartScreen(std::function<void()> interaktion, std::function<void()> verlassen, QWidget *parent = nullptr);
    StartScreen(std::function<void()> interaktion, std::function<void()> verlassen, Umgebung umgebung,
                QWidget *parent = nullptr);
    ~StartScreen() override;

    bool laedt() const { return m_laedt; }
    int anzahl() const { return int(m_tafeln.size()); }
    int index() const { return m_index; }
    bool beruehrt() const { return m_beruehrt; }
    /// The shown board: the current one, with its details once they are loaded.
    std::optional<Tafel> aktuelle() const;
    /// The synopsis of the shown board; null while the card has none.
    QScrollArea *inhaltsAngabe() const;
    const StartTakt &takt() const { return *m_takt; }
    /// The shown board's backdrop is still coming, or a backdrop or card fade is under way.
    bool blendet() const;

signals:
    /// The page shows its boards (true), or waits for them or has none (false).
    void zeigtTafeln(bool ja);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Karte;
    class Blende;
    class Kopf;
    class Hinweis;

    void aufbauen();
    void laden();
    void ensureDetails(int i);
    void arm();
    void next();
    void prev();
    void gehZu(int index);
    void interact();
    void openCurrent();
    void plotTouched();
    void scrollen(qreal ziel, int dauerMs, bool linear);
    void bereichGewechselt();

    /// Shows the loading, empty or board view for the current state; `wechsel` fades to a new board.
    void zeigen(bool wechsel);
    void karteBauen(bool wechsel);
    void hintergrundLaden();
    void pfeileSetzen();
    bool unscharf() const;
    /// The backdrop of the page, in page coordinates; the card's fade paints the part behind it too.
    void hintergrundMalen(QPainter &painter, const QRect &seite) const;
    void bildMalen(QPainter &painter, const QRect &seite, const QImage &bild, bool fehlte) const;

    std::function<void()> m_interaktion;
    std::function<void()> m_verlassen;
    Scheduler &m_scheduler;
    const Clock &m_clock;
    XtreamClient m_client;
    StartQuelle m_quelle;
    StartTakt *m_takt;

    QList<Tafel> m_tafeln;
    bool m_laedt = true;
    int m_index = 0;
    bool m_beruehrt = false;
    bool m_zeigtTafeln = false;
    // The list asked for while loading, named once the wait is longer than `kWarteHinweisMs`.
    StartSchritt m_schritt = StartSchritt::filme;
    bool m_wartetLange = false;
    SingleShot m_warteUhr;
    QHash<QString, Tafel> m_details;
    QSet<QString> m_angefragt;

    // The backdrop: the picture that fades out, the one that fades in, and how far the fade is.
    struct Hintergrund
    {
        QString schluessel;
        QImage bild;
        bool fehlte = false;
    };
    Hintergrund m_altHinten;
    Hintergrund m_neuHinten;
    qreal m_hintenWert = 1;
    QHash<QString, QImage> m_unscharf;
    QVariantAnimation *m_hintenBlende;

    QStackedLayout *m_ansichten;
    QWidget *m_ladeAnsicht;
    QLabel *m_warteText;
    QWidget *m_leerAnsicht;
    QWidget *m_tafelAnsicht;
    QLabel *m_leerText;
    QPushButton *m_neuLaden;
    Kopf *m_kopf;
    QWidget *m_kartenPlatz;
    QPointer<Karte> m_karte;
    Blende *m_blende;
    QPushButton *m_abspielen;
    Hinweis *m_hinweis;
    QLabel *m_marke;
    QToolButton *m_zurueckPfeil;
    QToolButton *m_weiterPfeil;
    QVariantAnimation *m_scroll;

    // A swipe in progress: where it is and when, for its speed at the end.
    struct WischPunkt
    {
        QPointF pos;
        quint64 zeit;
    };
    QList<WischPunkt> m_wisch;
    bool m_gedrueckt = false;
};

} // namespace tolvek
