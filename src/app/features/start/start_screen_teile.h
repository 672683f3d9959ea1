#pragma once

// The parts of the showcase start page (start_screen.h): the board's card, its fade, the headline and the hint.
// Only the page uses them.

#include "core/config/app_theme.h"
#include "features/start/start_screen.h"
#include "features/start/start_stil.h"

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVariantAnimation;

namespace tolvek {

class L;
class StartKartenPlakat;

/// The poster's glow reaches this far beyond the poster on every side.
inline constexpr int kStartPlakatGlanz = 18;

/// Gives `widget` the text colour `farbe`.
void startFarbe(QWidget *widget, const QColor &farbe);

/// A board's card: the poster and the information panel, laid out by the card rules for the space it gets.
class StartScreen::Karte : public QWidget
{
public:
    Karte(const Tafel &tafel, const L &texte, AppAccent akzent, std::function<void()> oeffnen, QWidget *parent);

    /// The synopsis while the card shows one.
    QScrollArea *angabe() const;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void anordnen();

    StartKartenPlakat *m_plakat;
    QWidget *m_info;
    QScrollArea *m_angabe;
    int m_rest = 0;
    bool m_kompakt = false;
};

/// Lies over the card while a new board fades in: the backdrop behind it, the old card fading out and the new
/// one fading in, both as pictures, so that no opacity effect has to run over the card's widgets.
class StartScreen::Blende : public QWidget
{
public:
    Blende(StartScreen *seite, QWidget *parent);

    /// Covers the new card with the old one until `einblenden`.
    void halten(QPixmap alt);
    void einblenden(QPixmap neu);
    bool laeuft() const { return isVisible(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    StartScreen *m_seite;
    QVariantAnimation *m_animation;
    QPixmap m_alt;
    QPixmap m_neu;
    qreal m_wert = 0;
};

/// The headline's content: the "new" icon, "NEW NOW ON  <LINE>" on one line, and one indicator per board.
class StartScreen::Kopf : public QWidget
{
public:
    static constexpr int kHoehe = 26;
    static constexpr int kAbstand = 6;

    Kopf(std::function<void(int)> gewaehlt, QWidget *parent);

    void setzen(const QString &vorne, const QString &linie, int anzahl, int index, AppAccent akzent);
    QString text() const { return m_vorne + m_linie; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int punkte() const { return m_anzahl <= 0 ? 0 : 24 + (m_anzahl - 1) * (8 + kAbstand); }

    std::function<void(int)> m_gewaehlt;
    QString m_vorne;
    QString m_linie;
    int m_anzahl = 0;
    int m_index = 0;
    AppAccent m_akzent;
};

/// The hint in the footer: an icon and a line, fading out once the page was used.
class StartScreen::Hinweis : public QWidget
{
public:
    explicit Hinweis(QWidget *parent);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void ausblenden();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QVariantAnimation *m_animation;
    QString m_text;
    qreal m_deckkraft = 1;
};

} // namespace tolvek
