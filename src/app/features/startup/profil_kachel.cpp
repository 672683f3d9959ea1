/*
 * Builds one profile's tile from child widgets for picture, badges and name, while the button
 * itself draws only the shade under them. The children let the mouse through, so hover and clicks
 * reach the button wherever the pointer is on the tile. Direction keys are handed up to the
 * parent, other keys stay with the button.
 */
#include "features/startup/profil_kachel.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/hover_shade.h"
#include "features/shared/material_symbol.h"
#include "features/shared/profile_avatars.h"
#include "features/shared/text_label.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace tolvek {

namespace {

constexpr int kMarke = 28;
constexpr int kNamenGroesse = 15;
constexpr qreal kRadius = 16;

/// A small round badge on the picture's edge: the symbol on the raised surface, set off from the picture by a ring
/// of the ground's colour.
class Marke final : public QWidget
{
public:
    Marke(MaterialSymbol symbol, QColor farbe, const QString &name, QWidget *parent)
        : QWidget(parent), m_symbol(symbol), m_farbe(farbe)
    {
        setObjectName(name);
        setFixedSize(kMarke, kMarke);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Looked up on each paint, so a repaint follows a change of the effective accent.
        const AppAccent akzent = AppAccent::byName(ProfileManager::instance().effectiveAccent());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(akzent.background(), 2));
        painter.setBrush(akzent.surfaceHigh());
        // The pen is 2 wide and runs along the middle of the outline; the inset of 1 keeps the
        // whole ring inside the widget.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        // 7 pixels on each side leave the symbol a square of 14.
        const qreal innen = kMarke * 0.25;
        paintMaterialSymbol(painter, QRectF(rect()).adjusted(innen, innen, -innen, -innen), m_symbol, m_farbe);
    }

private:
    MaterialSymbol m_symbol;
    QColor m_farbe;
};

} // namespace

// The profile is read once, here, and only its id is kept; a changed name, picture or PIN needs a
// new tile.
ProfilKachel::ProfilKachel(const Profile &profil, QWidget *parent) : QAbstractButton(parent), m_id(profil.id)
{
    setObjectName(QStringLiteral("profil-") + profil.id);
    setFocusPolicy(Qt::StrongFocus);
    setFixedWidth(kBreite);
    setAccessibleName(profil.name);

    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(8, 14, 8, 12);
    spalte->setSpacing(10);

    // The avatar constant counts as a radius: 2 * 44 gives a side of 88.
    const int seite = int(std::ceil(2 * kAvatar));
    auto *bild = new QWidget(this);
    bild->setFixedSize(seite, seite);
    // Created before the badges, because later siblings lie on top of earlier ones.
    new ProfileAvatar(profil.avatarIndex, kAvatar, bild);
    if (profil.isKids)
        (new Marke(MaterialSymbol::childCare, AppAccent::textColor(), QStringLiteral("profil-kind"), bild))
            ->move(-2, seite - kMarke + 2);
    if (profil.hatPin())
        (new Marke(MaterialSymbol::lock, AppAccent::textColor(), QStringLiteral("profil-schloss"), bild))
            ->move(seite - kMarke + 2, seite - kMarke + 2);
    spalte->addWidget(bild, 0, Qt::AlignHCenter);

    auto *name = new TextLabel(this);
    name->setObjectName(QStringLiteral("profil-name"));
    // A name containing markup is shown letter by letter instead of being interpreted.
    name->setTextFormat(Qt::PlainText);
    name->setAlignment(Qt::AlignCenter);
    QFont schrift = name->font();
    schrift.setPixelSize(kNamenGroesse);
    name->setFont(schrift);
    // 136 less the margins of 8 on both sides leaves 120 pixels for the name.
    const int platz = kBreite - spalte->contentsMargins().left() - spalte->contentsMargins().right();
    name->setText(QFontMetrics(schrift).elidedText(profil.name, Qt::ElideRight, platz));
    // The texts differ only when the name was shortened, so just then the tooltip gives it in
    // full.
    if (name->text() != profil.name)
        setToolTip(profil.name);
    spalte->addWidget(name);

    // The search goes through all levels, badges included, and has to come after the last child is
    // created.
    for (QWidget *kind : findChildren<QWidget *>())
        kind->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProfilKachel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintHover(painter, this, kRadius);
}

void ProfilKachel::keyPressEvent(QKeyEvent *event)
{
    // Qt's buttons move the Tab focus on arrows; here the picker moves it by the tiles' places.
    if (directionOfKey(event->key())) {
        // An ignored key event goes on to the parent widget and so up to the picker.
        event->ignore();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ProfilKachel::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    // The shade is drawn only in paintEvent(), so a change of hover has to ask for a repaint.
    update();
}

void ProfilKachel::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

} // namespace tolvek
