/*
 * Draws radio stations as rows of an item view and turns presses on a row's buttons into signals.
 * The list creates the model, the icon loader and the delegate; the delegate reads each row
 * through the model's roles and has the loader draw the icon. When the loader reports a change,
 * the viewport repaints and the icon gets another try. The functions that place the star and
 * delete button are also handed to the base class, so painting and button handling share one
 * geometry. The focused button reaches the delegate through setKnopfFokus() and is read at the
 * next paint.
 */
#include "features/radio/radio_station_list.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "features/radio/radio_station_model.h"
#include "features/radio/radio_symbole.h"
#include "features/shared/focus_ring.h"
#include "features/shared/material_symbol.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"

#include <QPainter>
#include <QPainterPath>

namespace tolvek {

namespace {

constexpr int kRand = 12;
constexpr int kKnopf = 40;
constexpr int kKnopfIcon = 24;
constexpr int kListeIconDecode = 96;
constexpr int kEigeneHoehe = 68;
constexpr int kVerzeichnisHoehe = 60;

QColor amber()
{
    return QColor(0xFF, 0xC1, 0x07);
}

QColor gruen()
{
    return QColor(0x4C, 0xAF, 0x50);
}

QColor mitAlpha(QColor farbe, qreal alpha)
{
    farbe.setAlphaF(float(alpha));
    return farbe;
}

// The icon leaves 12 pixels above and below in the own list, (68 - 44) / 2, and 10 in the
// directory, (60 - 40) / 2.
int iconGroesse(RadioStationDelegate::Art art)
{
    return art == RadioStationDelegate::Art::eigene ? 44 : 40;
}

QRectF symbolIn(const QRect &knopf)
{
    return {knopf.center().x() - kKnopfIcon / 2.0 + 0.5, knopf.center().y() - kKnopfIcon / 2.0 + 0.5, kKnopfIcon,
            kKnopfIcon};
}

} // namespace

RadioStationDelegate::RadioStationDelegate(Art art, PlakatAbruf &icons, QObject *parent)
    : QStyledItemDelegate(parent), m_art(art), m_icons(icons)
{}

QSize RadioStationDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {std::max(option.rect.width(), 320), m_art == Art::eigene ? kEigeneHoehe : kVerzeichnisHoehe};
}

// QRect::right() is left + width - 1, hence the + 1. In a row 400 wide starting at 0 the button
// begins at 400 - 6 - 40 = 354; visualRect() mirrors that for right-to-left.
QRect RadioStationDelegate::entfernenRect(const QRect &zeile, Qt::LayoutDirection richtung)
{
    return QStyle::visualRect(
        richtung, zeile,
        {zeile.right() + 1 - kRand / 2 - kKnopf, zeile.top() + (zeile.height() - kKnopf) / 2, kKnopf, kKnopf});
}

// Leaves 4 pixels before the delete button: in the same 400 wide row the star covers 310 to 349
// and the delete button starts at 354. A change of size or margin has to be made in both
// functions.
QRect RadioStationDelegate::sternRect(const QRect &zeile, Qt::LayoutDirection richtung)
{
    return QStyle::visualRect(
        richtung, zeile,
        {zeile.right() + 1 - kRand / 2 - 2 * kKnopf - 4, zeile.top() + (zeile.height() - kKnopf) / 2, kKnopf, kKnopf});
}

// Only stores what paint() compares with the row being drawn; it requests no repaint itself.
void RadioStationDelegate::setKnopfFokus(int row, int knopf)
{
    m_fokusZeile = row;
    m_fokusKnopf = knopf;
}

void RadioStationDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect r = option.rect;
    // Positions below are worked out as if left-to-right and mirrored here once, just before
    // drawing.
    const auto visual = [&](const QRect &logical) { return QStyle::visualRect(option.direction, r, logical); };
    const QColor text = option.palette.color(QPalette::Text);
    const QColor gedaempft = mitAlpha(text, 0.65);
    const auto *view = qobject_cast<const QWidget *>(option.widget);
    // Without a widget, or when none of its texts are found, LEn supplies them, so a row can still
    // be painted.
    const L t = (view ? L::tryOf(view) : std::nullopt).value_or(LEn());

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // The icon with rounded corners; the radio symbol without one or while it fails.
    const int groesse = iconGroesse(m_art);
    const int mitte = r.top() + r.height() / 2;
    const QRectF icon = visual(QRect(r.left() + kRand, mitte - groesse / 2, groesse, groesse));
    const QString adresse = index.data(RadioStationModel::FaviconRolle).toString();
    // This inner save keeps the rounded clip to the icon; without its restore the texts and
    // buttons would be clipped away too.
    painter->save();
    QPainterPath rund;
    rund.addRoundedRect(icon, 8, 8);
    painter->setClipPath(rund);
    // An empty address never reaches the loader. Any state other than `gezeigt` leads to the radio
    // symbol below, also while the picture is still loading.
    const bool gezeigt =
        !adresse.isEmpty() && m_icons.malen(*painter, icon, adresse, kListeIconDecode) == PlakatBild::Stand::gezeigt;
    painter->restore();
    if (!gezeigt)
        paintMaterialSymbol(*painter, icon.adjusted(6, 6, -6, -6), MaterialSymbol::radio, gedaempft);

    // Name and second line between the icon and the row's end.
    const int links = r.left() + kRand + groesse + 14;
    // The star's rectangle is taken left-to-right whatever the row's direction, because visual()
    // mirrors the finished text rectangle; passing the real direction would mirror twice. In an
    // own row 400 wide the text runs from 12 + 44 + 14 = 70 to 310 - 8 = 302, so 232 pixels.
    const int ende = m_art == Art::eigene ? sternRect(r, Qt::LeftToRight).left() - 8 : r.right() - kRand - kKnopf;
    // A very narrow row would give a negative width.
    const int breite = std::max(0, ende - links);
    const QFont titelSchrift = textFont(TextStyle::heading, option.font);
    const QFont zeilenSchrift = textFont(TextStyle::body, option.font);
    const QFontMetrics titelMasse(titelSchrift);
    const QFontMetrics zeilenMasse(zeilenSchrift);
    // Both lines are centred as one block with 2 pixels between them: with heights of 20 and 16
    // the first starts 19 above the middle.
    int y = mitte - (titelMasse.height() + 2 + zeilenMasse.height()) / 2;
    painter->setFont(titelSchrift);
    painter->setPen(text);
    drawValueText(*painter, visual(QRect(links, y, breite, titelMasse.height())), Qt::AlignLeft | Qt::AlignVCenter,
                  titelMasse.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, breite));
    y += titelMasse.height() + 2;
    const QString untertitel = index.data(RadioStationModel::UntertitelRolle).toString();
    // Only the own list marks silent stations; the directory's results keep the plain second line
    // even if the model has the mark.
    const bool tot = m_art == Art::eigene && index.data(RadioStationModel::TotRolle).toBool();
    painter->setFont(zeilenSchrift);
    painter->setPen(tot ? AppAccent::errorColor() : gedaempft);
    drawValueText(*painter, visual(QRect(links, y, breite, zeilenMasse.height())), Qt::AlignLeft | Qt::AlignVCenter,
                  zeilenMasse.elidedText(tot ? t.radioNoResponse(untertitel) : untertitel, Qt::ElideRight, breite));

    if (m_art == Art::eigene) {
        // These rectangles already follow the row's direction, so they do not go through visual().
        const QRect stern = sternRect(r, option.direction);
        if (index.data(RadioStationModel::FavoritRolle).toBool())
            paintMaterialSymbol(*painter, symbolIn(stern), MaterialSymbol::star, amber());
        else
            paintMaterialSymbolOutline(*painter, symbolIn(stern), MaterialSymbol::star, gedaempft, 1.6);
        paintMaterialSymbol(*painter, symbolIn(entfernenRect(r, option.direction)), MaterialSymbol::deleteBin,
                            gedaempft);
    } else {
        const QRect mark = visual(QRect(r.right() + 1 - kRand - kKnopf, mitte - kKnopf / 2, kKnopf, kKnopf));
        const bool drin = index.data(RadioStationModel::DrinRolle).toBool();
        const QColor primaer = AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary();
        paintMaterialSymbol(*painter, symbolIn(mark), drin ? kSymbolCheckCircle : kSymbolAddCircle,
                            drin ? gruen() : primaer);
    }
    painter->restore();

    // At most one ring is drawn per row: a focused button takes it from the row, even if the view
    // also reports the row as focused.
    if (m_art == Art::eigene && m_fokusZeile == index.row() && m_fokusKnopf != 0)
        paintFocusRing(*painter,
                       QRectF(m_fokusKnopf == 1 ? sternRect(r, option.direction) : entfernenRect(r, option.direction)),
                       kKnopf / 2.0);
    else if (option.state & QStyle::State_HasFocus)
        paintFocusRing(*painter, QRectF(r).adjusted(2, 2, -2, -2), FocusRing::kDefaultRadius);
}

namespace {

/// The own list's star and delete button.
QList<ZeilenKnopfListe::Knopf> knoepfe(RadioStationList::Art art)
{
    if (art != RadioStationList::Art::eigene)
        return {};
    // The order matters: star first, delete second, matching the numbers 1 and 2 that
    // knopfGedrueckt() and paint() work with.
    return {{QStringLiteral("radio-stern"), &RadioStationDelegate::sternRect,
             [](const L &texte) { return texte.radioFavorite(); }},
            {QStringLiteral("radio-entfernen"), &RadioStationDelegate::entfernenRect,
             [](const L &texte) { return texte.radioRemoveFromList(); }}};
}

} // namespace

RadioStationList::RadioStationList(Art art, QWidget *parent)
    : ZeilenKnopfListe(knoepfe(art), true, parent), m_model(new RadioStationModel(this)), m_icons(new PlakatAbruf(this))
{
    setObjectName(art == Art::eigene ? QStringLiteral("radio-liste") : QStringLiteral("radio-add-liste"));
    modellSetzen(m_model);
    m_delegate = new RadioStationDelegate(art, *m_icons, this);
    setItemDelegate(m_delegate);
    // A loaded icon does not say which row it belongs to here, so the whole viewport is updated;
    // qOverload<> picks the update() without arguments.
    connect(m_icons, &PlakatAbruf::geaendert, viewport(), qOverload<>(&QWidget::update));
}

RadioStationList::~RadioStationList() = default;

void RadioStationList::knopfGedrueckt(int nummer, int row)
{
    if (nummer == 1)
        emit sternGedrueckt(row);
    else
        emit entfernenGedrueckt(row);
}

void RadioStationList::knopfFokusZeigen(int row, int nummer)
{
    // The pointer is null until the constructor has made the delegate; a call before that is
    // dropped.
    if (m_delegate)
        m_delegate->setKnopfFokus(row, nummer);
}

} // namespace tolvek
