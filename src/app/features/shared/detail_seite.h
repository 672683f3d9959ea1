#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QScrollArea;
class QToolButton;

namespace tolvek {

class TextLabel;

/// What the film page and the series page have alike: the title bar with back and the watch-list button, the
/// scrolling body, the line of a player error, the row of facts (date, running time, age rating, rating), the
/// description with its loading bar, the trailer button; Back closes the page, and back from a page opened here the
/// focus returns to where it left. The widgets are named after the page's `praefix` ("vod", "serie").
class DetailSeite : public QWidget
{
    Q_OBJECT
protected:
    DetailSeite(QString praefix, QWidget *parent);

    /// The title bar: back, `titel` and the watch-list button, which runs `merkenUmschalten`. A page adds its own
    /// buttons to `leistenReihe()`.
    QWidget *leisteBauen(const QString &titel, std::function<void()> merkenUmschalten);
    QWidget *leiste() const { return m_leiste; }
    QHBoxLayout *leistenReihe() const { return m_leistenReihe; }
    QToolButton *merkenKnopf() const { return m_merken; }
    void merkenZeigen(bool gemerkt);

    /// The scrolling body; `inhalt` receives the widget it scrolls.
    QScrollArea *flaecheBauen(QWidget **inhalt);

    /// The line of a player error in the error colour; hidden while its text is empty.
    TextLabel *fehlerZeileBauen(QWidget *parent);
    void fehlerZeigen(const QString &fehler);

    /// The row of facts; the first is a line of text named `<praefix>-<datumName>`.
    QWidget *faktenBauen(const QString &datumName, QWidget *parent);
    void datumZeigen(const QString &text);
    void laufzeitZeigen(bool sichtbar, const QString &text);
    /// The age-rating badge when an age is known, the star with the rating when it is above 0.
    void fskUndWertungZeigen(std::optional<int> alter, double wertung);

    /// The description, and the thin bar that stands for it while the details load.
    TextLabel *beschreibungBauen(QWidget *parent);
    QProgressBar *ladeBalkenBauen(QWidget *parent);
    void beschreibungZeigen(const QString &beschreibung, bool detailsFertig);

    /// The trailer button in its focus ring; pressed, it runs `oeffnen`.
    QWidget *trailerKnopfBauen(QWidget *parent, std::function<void()> oeffnen);
    /// Opens the trailer of the video key `key` under `titel`; nothing without a key.
    QCoro::Task<> trailerOeffnen(QString titel, std::optional<QString> key);

    /// Back closes the page (when it is the top one); right moves the focus to the right.
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    /// Closes the page when it is the top one.
    void schliessen();

private:
    QString name(const char *teil) const;

    QString m_praefix;
    QPointer<QWidget> m_letzterFokus;
    QWidget *m_leiste = nullptr;
    QHBoxLayout *m_leistenReihe = nullptr;
    QToolButton *m_merken = nullptr;
    TextLabel *m_fehler = nullptr;
    QLabel *m_datum = nullptr;
    QWidget *m_laufzeit = nullptr;
    TextLabel *m_laufzeitText = nullptr;
    QWidget *m_fskPlatz = nullptr;
    QWidget *m_bewertung = nullptr;
    TextLabel *m_bewertungText = nullptr;
    TextLabel *m_beschreibung = nullptr;
    QProgressBar *m_laedt = nullptr;
};

} // namespace tolvek
