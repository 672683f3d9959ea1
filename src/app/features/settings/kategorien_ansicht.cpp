/*
 * Switches between a loading ring, an error text and a content page with hint and list. It starts
 * on the ring, the first page added, and the owning page moves it on once its load has ended. The
 * list is made by that page and taken over here as a child of the content, while the texts of hint
 * and error are left to the owner to set.
 */
#include "features/settings/kategorien_ansicht.h"

#include "core/config/app_theme.h"
#include "features/settings/settings_page.h"
#include "features/settings/zeilen_liste.h"
#include "features/shared/lade_ring.h"
#include "features/shared/text_label.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvek {

namespace {

// These values are the stack's page indices, so their order has to match the order of the
// addWidget calls in the constructor.
enum Seite { laedt, fehlgeschlagen, liste };

} // namespace

KategorienAnsicht::KategorienAnsicht(const QString &name, ZeilenListe *liste, QWidget *parent)
    : QStackedWidget(parent), m_liste(liste)
{
    auto *ring = new QWidget(this);
    (new QVBoxLayout(ring))->addWidget(new LadeRing(ring), 0, Qt::AlignCenter);
    addWidget(ring);

    auto *fehler = new QWidget(this);
    auto *fehlerSpalte = new QVBoxLayout(fehler);
    fehlerSpalte->setContentsMargins(24, 24, 24, 24);
    m_fehler = textLabel({}, name + QStringLiteral("-error"), TextStyle::body, fehler, Qt::AlignCenter);
    fehlerSpalte->addWidget(m_fehler, 0, Qt::AlignCenter);
    addWidget(fehler);

    auto *inhalt = m_inhalt = new QWidget(this);
    auto *spalte = new QVBoxLayout(inhalt);
    spalte->setContentsMargins(0, 12, 0, 0);
    spalte->setSpacing(8);
    QColor gedimmt = AppAccent::textColor();
    gedimmt.setAlphaF(0.7f);
    m_hinweis = textLabel({}, name + QStringLiteral("-hint"), TextStyle::body, inhalt, Qt::AlignLeft | Qt::AlignVCenter,
                          gedimmt);
    auto *hinweisZeile = new QHBoxLayout;
    hinweisZeile->setContentsMargins(24, 0, 24, 0);
    hinweisZeile->addWidget(m_hinweis);
    spalte->addLayout(hinweisZeile);
    liste->setParent(inhalt);
    spalte->addWidget(liste, 1);
    addWidget(inhalt);
}

void KategorienAnsicht::resizeEvent(QResizeEvent *event)
{
    QStackedWidget::resizeEvent(event);
    // On wide windows the rows keep the width of the settings column, in the middle.
    const int rand = std::max(0, (width() - SettingsPage::kColumnMax) / 2);
    // A view 200 pixels wider than the column gets 100 on each side; a narrower one would give a
    // negative margin, which is held at 0.
    m_inhalt->layout()->setContentsMargins(rand, 12, rand, 0);
}

void KategorienAnsicht::unterDenHinweis(QWidget *widget)
{
    auto *spalte = static_cast<QVBoxLayout *>(m_inhalt->layout());
    auto *zeile = new QHBoxLayout;
    zeile->setContentsMargins(16, 0, 16, 0);
    widget->setParent(m_inhalt);
    zeile->addWidget(widget, 0, Qt::AlignLeft);
    zeile->addStretch(1);
    // Inserted at the list's present position, so a second widget would land below the first one
    // and still above the list.
    spalte->insertLayout(spalte->indexOf(m_liste), zeile);
}

void KategorienAnsicht::zeigeFehler()
{
    setCurrentIndex(fehlgeschlagen);
}

void KategorienAnsicht::zeigeListe(QWidget *seite)
{
    setCurrentIndex(liste);
    // The list may take the focus if the page itself holds it, or if the focused widget is not
    // inside the page, which includes no focus at all. Focus on another control of the page is
    // left alone.
    const bool fokusNehmen = seite->hasFocus() || !seite->isAncestorOf(QApplication::focusWidget());
    // A provider without categories leaves no first row to make current.
    if (m_liste->model() && m_liste->model()->rowCount() > 0)
        m_liste->setCurrentIndex(m_liste->model()->index(0, 0));
    if (fokusNehmen)
        m_liste->setFocus(Qt::OtherFocusReason);
}

} // namespace tolvek
