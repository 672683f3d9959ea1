#pragma once

#include <QStackedWidget>

class QLabel;

namespace tolvek {

class ZeilenListe;

/// The body of a page over the provider's categories: a turning ring while they load, the error text centred when
/// that failed, else a hint above the page's list. Its parts are named "<name>-hint" and "<name>-error".
class KategorienAnsicht : public QStackedWidget
{
    Q_OBJECT
public:
    KategorienAnsicht(const QString &name, ZeilenListe *liste, QWidget *parent);

    QLabel *hinweis() const { return m_hinweis; }
    QLabel *fehler() const { return m_fehler; }

    /// Puts `widget` between the hint and the list, at the start of its line.
    void unterDenHinweis(QWidget *widget);

    void zeigeFehler();
    /// Shows the list with its first row current; the list takes the focus unless the user put it elsewhere on
    /// `seite` meanwhile.
    void zeigeListe(QWidget *seite);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_inhalt;
    ZeilenListe *m_liste;
    QLabel *m_hinweis;
    QLabel *m_fehler;
};

} // namespace tolvek
