/*
 * Forms a pressable row from a fixed front slot, two labels and a mark at the end. The labels and
 * the front widget are children that draw themselves, while paintEvent draws the hover shade below
 * them and the mark in a space the layout leaves free. The children let the mouse through, so
 * hovering and clicking reach the button as a whole. The tick is the button's own checked state,
 * not a copy of it.
 */
#include "features/settings/profil_zeile.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "features/settings/zeilen_liste.h"
#include "features/shared/hover_shade.h"
#include "features/shared/material_symbol.h"
#include "features/shared/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kProfilZeileEnde = 24;
constexpr qreal kProfilZeileRadius = 10;

QColor profilZeileBlass(qreal deckkraft)
{
    QColor farbe = AppAccent::textColor();
    farbe.setAlphaF(float(deckkraft));
    return farbe;
}

} // namespace

ProfilZeile::ProfilZeile(const QString &name, Ende ende, QWidget *parent) : QAbstractButton(parent), m_ende(ende)
{
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    // Only a tick row can be checked; the other kinds just report clicks, and toggled stays silent
    // for them.
    setCheckable(ende == Ende::haken);

    auto *reihe = new QHBoxLayout(this);
    reihe->setContentsMargins(12, 10, 12, 10);
    reihe->setSpacing(16);
    auto *vorne = new QWidget(this);
    vorne->setFixedWidth(kVorne);
    m_vorne = new QHBoxLayout(vorne);
    m_vorne->setContentsMargins(0, 0, 0, 0);
    m_vorne->setAlignment(Qt::AlignCenter);
    reihe->addWidget(vorne);

    auto *spalte = new QVBoxLayout;
    spalte->setSpacing(2);
    m_titel = textLabel({}, name + QStringLiteral("-titel"), TextStyle::heading, this);
    m_titel->setWordWrap(false);
    spalte->addWidget(m_titel);
    m_zeile = textLabel({}, name + QStringLiteral("-zeile"), TextStyle::body, this, Qt::AlignLeft | Qt::AlignVCenter,
                        profilZeileBlass(0.7));
    // One line each: a row keeps its height whatever its width, so that a dialog sizes itself to its rows.
    m_zeile->setWordWrap(false);
    m_zeile->hide();
    spalte->addWidget(m_zeile);
    reihe->addLayout(spalte, 1);
    // The mark is painted and not a widget, so the layout keeps a place of its width free for it.
    if (ende != Ende::nichts)
        reihe->addSpacing(kProfilZeileEnde);
    for (QWidget *kind : findChildren<QWidget *>())
        kind->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QAbstractButton::toggled, this, [this] { update(); });
}

void ProfilZeile::addVorne(QWidget *widget)
{
    // The constructor's loop has already run, so a widget added later needs this on its own.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_vorne->addWidget(widget, 0, Qt::AlignCenter);
}

// The label shows the title; the button text is not painted here and gives assistive tools a name
// for the row.
void ProfilZeile::setTitel(const QString &titel)
{
    m_titel->setText(titel);
    setText(titel);
}

QString ProfilZeile::titel() const
{
    return m_titel->text();
}

void ProfilZeile::setZeile(const QString &zeile)
{
    m_zeile->setText(zeile);
    m_zeile->setHidden(zeile.isEmpty());
}

QString ProfilZeile::zeile() const
{
    return m_zeile->text();
}

void ProfilZeile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintHover(painter, this, kProfilZeileRadius);
    if (m_ende == Ende::nichts)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    // Lines up with the right margin of 12: in a row 400 wide and 60 high the box starts at 400 -
    // 12 - 24 = 364 across and 18 down.
    const QRectF feld(width() - 12 - kProfilZeileEnde, (height() - kProfilZeileEnde) / 2.0, kProfilZeileEnde,
                      kProfilZeileEnde);
    if (m_ende == Ende::weiter) {
        paintMaterialSymbol(painter, feld, MaterialSymbol::chevronRight, profilZeileBlass(0.7));
        return;
    }
    const QColor akzent = AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary();
    paintHaken(painter, feld.adjusted(2, 2, -2, -2), isChecked(), akzent, profilZeileBlass(0.7));
}

void ProfilZeile::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    update();
}

void ProfilZeile::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

} // namespace tolvek
