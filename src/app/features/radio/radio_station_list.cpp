#include "features/radio/radio_station_list.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "features/radio/radio_station_model.h"
#include "features/radio/radio_symbole.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/material_symbol.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"

#include <QCoreApplication>
#include <QKeyEvent>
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

bool istOk(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select || key == Qt::Key_Space;
}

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

QRect RadioStationDelegate::entfernenRect(const QRect &zeile, Qt::LayoutDirection richtung)
{
    return QStyle::visualRect(
        richtung, zeile,
        {zeile.right() + 1 - kRand / 2 - kKnopf, zeile.top() + (zeile.height() - kKnopf) / 2, kKnopf, kKnopf});
}

QRect RadioStationDelegate::sternRect(const QRect &zeile, Qt::LayoutDirection richtung)
{
    return QStyle::visualRect(
        richtung, zeile,
        {zeile.right() + 1 - kRand / 2 - 2 * kKnopf - 4, zeile.top() + (zeile.height() - kKnopf) / 2, kKnopf, kKnopf});
}

void RadioStationDelegate::setKnopfFokus(int row, int knopf)
{
    m_fokusZeile = row;
    m_fokusKnopf = knopf;
}

void RadioStationDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect r = option.rect;
    const auto visual = [&](const QRect &logical) { return QStyle::visualRect(option.direction, r, logical); };
    const QColor text = option.palette.color(QPalette::Text);
    const QColor gedaempft = mitAlpha(text, 0.65);
    const auto *view = qobject_cast<const QWidget *>(option.widget);
    const L t = (view ? L::tryOf(view) : std::nullopt).value_or(LEn());

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // The icon with rounded corners; the radio symbol without one or while it fails.
    const int groesse = iconGroesse(m_art);
    const int mitte = r.top() + r.height() / 2;
    const QRectF icon = visual(QRect(r.left() + kRand, mitte - groesse / 2, groesse, groesse));
    const QString adresse = index.data(RadioStationModel::FaviconRolle).toString();
    painter->save();
    QPainterPath rund;
    rund.addRoundedRect(icon, 8, 8);
    painter->setClipPath(rund);
    const bool gezeigt =
        !adresse.isEmpty() && m_icons.malen(*painter, icon, adresse, kListeIconDecode) == PlakatBild::Stand::gezeigt;
    painter->restore();
    if (!gezeigt)
        paintMaterialSymbol(*painter, icon.adjusted(6, 6, -6, -6), MaterialSymbol::radio, gedaempft);

    // Name and second line between the icon and the row's end.
    const int links = r.left() + kRand + groesse + 14;
    const int ende = m_art == Art::eigene ? sternRect(r, Qt::LeftToRight).left() - 8 : r.right() - kRand - kKnopf;
    const int breite = std::max(0, ende - links);
    const QFont titelSchrift = textFont(TextStyle::heading, option.font);
    const QFont zeilenSchrift = textFont(TextStyle::body, option.font);
    const QFontMetrics titelMasse(titelSchrift);
    const QFontMetrics zeilenMasse(zeilenSchrift);
    int y = mitte - (titelMasse.height() + 2 + zeilenMasse.height()) / 2;
    painter->setFont(titelSchrift);
    painter->setPen(text);
    drawValueText(*painter, visual(QRect(links, y, breite, titelMasse.height())), Qt::AlignLeft | Qt::AlignVCenter,
                  titelMasse.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, breite));
    y += titelMasse.height() + 2;
    const QString untertitel = index.data(RadioStationModel::UntertitelRolle).toString();
    const bool tot = m_art == Art::eigene && index.data(RadioStationModel::TotRolle).toBool();
    painter->setFont(zeilenSchrift);
    painter->setPen(tot ? AppAccent::errorColor() : gedaempft);
    drawValueText(*painter, visual(QRect(links, y, breite, zeilenMasse.height())), Qt::AlignLeft | Qt::AlignVCenter,
                  zeilenMasse.elidedText(tot ? t.radioNoResponse(untertitel) : untertitel, Qt::ElideRight, breite));

    if (m_art == Art::eigene) {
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

    if (m_art == Art::eigene && m_fokusZeile == index.row() && m_fokusKnopf != 0)
        paintFocusRing(*painter,
                       QRectF(m_fokusKnopf == 1 ? sternRect(r, option.direction) : entfernenRect(r, option.direction)),
                       kKnopf / 2.0);
    else if (option.state & QStyle::State_HasFocus)
        paintFocusRing(*painter, QRectF(r).adjusted(2, 2, -2, -2), FocusRing::kDefaultRadius);
}

/// The star or the delete button of the current row as a focus stop of its own; the delegate draws it and its ring.
class RadioStationList::Knopf : public QWidget
{
public:
    Knopf(RadioStationList *list, int nummer, const QString &name)
        : QWidget(list->viewport()), m_list(list), m_nummer(nummer)
    {
        setObjectName(name);
        setFocusPolicy(Qt::StrongFocus);
        // Only the row's arrow-right lands here, never the arrow-key search of the groups around.
        setSkipTraversal(this);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int vor = rtl ? Qt::Key_Left : Qt::Key_Right;
        const int zurueck = rtl ? Qt::Key_Right : Qt::Key_Left;
        if (istOk(key)) {
            if (!event->isAutoRepeat())
                m_list->druecke(m_nummer);
        } else if (key == zurueck) {
            if (m_nummer == 2)
                m_list->m_stern->setFocus(Qt::OtherFocusReason);
            else
                m_list->setFocus(Qt::OtherFocusReason);
        } else if (key == vor) {
            if (m_nummer == 1)
                m_list->m_entfernen->setFocus(Qt::OtherFocusReason);
        } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // Up and down move between rows, as from the row itself.
            m_list->setFocus(Qt::OtherFocusReason);
            QKeyEvent weiter(event->type(), key, event->modifiers(), event->text(), event->isAutoRepeat());
            QCoreApplication::sendEvent(m_list, &weiter);
        } else {
            event->ignore();
            return;
        }
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (rect().contains(event->position().toPoint()))
            m_list->druecke(m_nummer);
    }
    void focusInEvent(QFocusEvent *) override { m_list->knopfFokus(m_nummer, true); }
    void focusOutEvent(QFocusEvent *) override { m_list->knopfFokus(m_nummer, false); }
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip || event->type() == QEvent::LanguageChange) {
            if (const std::optional<L> texte = L::tryOf(this))
                setToolTip(m_nummer == 1 ? texte->radioFavorite() : texte->radioRemoveFromList());
        }
        return QWidget::event(event);
    }

private:
    RadioStationList *m_list;
    int m_nummer;
};

RadioStationList::RadioStationList(Art art, QWidget *parent)
    : QListView(parent), m_art(art), m_model(new RadioStationModel(this)), m_icons(new PlakatAbruf(this))
{
    setObjectName(art == Art::eigene ? QStringLiteral("radio-liste") : QStringLiteral("radio-add-liste"));
    if (art == Art::eigene) {
        // Before the model: setting it already reports a current row.
        m_stern = new Knopf(this, 1, QStringLiteral("radio-stern"));
        m_entfernen = new Knopf(this, 2, QStringLiteral("radio-entfernen"));
        m_stern->hide();
        m_entfernen->hide();
    }
    setModel(m_model);
    m_delegate = new RadioStationDelegate(art, *m_icons, this);
    setItemDelegate(m_delegate);
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    connect(m_icons, &PlakatAbruf::geaendert, viewport(), qOverload<>(&QWidget::update));
    // The remote's OK on the focused list (the application's OK rule) chooses the current row.
    connect(this, &QAbstractItemView::activated, this,
            [this](const QModelIndex &index) { emit gewaehlt(index.row()); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_model->rowCount() > 0 && !currentIndex().isValid())
            setCurrentIndex(m_model->index(0));
        knoepfeSetzen();
    });
}

RadioStationList::~RadioStationList() = default;

bool RadioStationList::rechterRand()
{
    if (m_art != Art::eigene || !currentIndex().isValid())
        return false;
    knoepfeSetzen();
    m_stern->setFocus(Qt::OtherFocusReason);
    return true;
}

void RadioStationList::druecke(int knopf)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    if (knopf == 1)
        emit sternGedrueckt(current.row());
    else
        emit entfernenGedrueckt(current.row());
}

void RadioStationList::knoepfeSetzen()
{
    if (m_art != Art::eigene)
        return;
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        if (m_stern->hasFocus() || m_entfernen->hasFocus())
            setFocus(Qt::OtherFocusReason);
        m_stern->hide();
        m_entfernen->hide();
        return;
    }
    const QRect zeile = visualRect(current);
    m_stern->setGeometry(RadioStationDelegate::sternRect(zeile, layoutDirection()));
    m_entfernen->setGeometry(RadioStationDelegate::entfernenRect(zeile, layoutDirection()));
    m_stern->show();
    m_entfernen->show();
}

void RadioStationList::knopfFokus(int knopf, bool fokus)
{
    m_delegate->setKnopfFokus(currentIndex().isValid() ? currentIndex().row() : -1, fokus ? knopf : 0);
    viewport()->update();
}

void RadioStationList::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const int vor = layoutDirection() == Qt::RightToLeft ? Qt::Key_Left : Qt::Key_Right;
    if (key == vor && rechterRand()) {
        event->accept();
        return;
    }
    // Sideways keys belong to the screen: the category column and the rail lie that way.
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        event->ignore();
        return;
    }
    QListView::keyPressEvent(event);
}

void RadioStationList::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mouseReleaseEvent(event);
    if (!index.isValid() || event->button() != Qt::LeftButton)
        return;
    const QPoint punkt = event->position().toPoint();
    if (m_art == Art::eigene && RadioStationDelegate::sternRect(visualRect(index), layoutDirection()).contains(punkt))
        emit sternGedrueckt(index.row());
    else if (m_art == Art::eigene &&
             RadioStationDelegate::entfernenRect(visualRect(index), layoutDirection()).contains(punkt))
        emit entfernenGedrueckt(index.row());
    else
        emit gewaehlt(index.row());
}

void RadioStationList::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    knoepfeSetzen();
}

void RadioStationList::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    knoepfeSetzen();
}

void RadioStationList::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    knoepfeSetzen();
}

} // namespace tolvek
