/*
 * Paints the rows of the live channel list and handles the star at their trailing end. The list
 * makes the model, the now and next lines and the logo loader and hands them to its delegate,
 * which reads them anew at each paint. A press on the star runs from `knopfGedrueckt` through
 * `toggle` to the model and out as `favoritGeaendert`; focus on the star reaches the delegate
 * through `knopfFokusZeigen`. The row with the focus is reported by `zeileFokus`, with -1 for
 * none.
 */
#include "features/live/live_channel_list.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/clock.h"
#include "features/live/now_next_line.h"
#include "features/shared/focus_ring.h"
#include "features/shared/material_symbol.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"

#include <QPainter>
#include <QScrollBar>

namespace tolvek {

namespace {

QColor amber()
{
    return QColor(0xFF, 0xC1, 0x07);
}
constexpr int kSternIcon = 24;
constexpr int kLuecke = 16;

QColor mitAlpha(QColor farbe, qreal alpha)
{
    farbe.setAlphaF(float(alpha));
    return farbe;
}

// Qt 6.4 cannot ask the font for tabular figures, so each digit gets a cell of the widest digit's advance:
// positions stay aligned down the list whatever the font. The number stands at the trailing end of `box`, next to
// the logo.
void tabellarisch(QPainter &painter, const QRect &box, const QString &zahl)
{
    const QFontMetrics masse(painter.font());
    // The widest digit of the current font sets the cell, so the font has to be set on the painter
    // before the call.
    int zelle = 0;
    for (char c = '0'; c <= '9'; ++c)
        zelle = std::max(zelle, masse.horizontalAdvance(QLatin1Char(c)));
    // `QRect::right()` is the last pixel inside, hence the + 1. With cells of 8 pixels, "12"
    // starts 16 pixels before the box's end. A number wider than the box is not cut but runs out
    // on its far side.
    int x = painter.layoutDirection() == Qt::RightToLeft ? box.left() : box.right() + 1 - zelle * int(zahl.size());
    // The digits run from left to right under both layout directions; only the start differs.
    for (const QChar c : zahl) {
        painter.drawText(QRect(x, box.top(), zelle, box.height()), Qt::AlignCenter, QString(c));
        x += zelle;
    }
}

} // namespace

// The model, the lines, the logos and the clock are kept by reference and have to outlive the
// delegate's last paint.
LiveChannelDelegate::LiveChannelDelegate(const LiveChannelModel &model, NowNextZeilen &zeilen, PlakatAbruf &logos,
                                         Clock &clock, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model), m_zeilen(zeilen), m_logos(logos), m_clock(clock)
{}

QSize LiveChannelDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The 320 serves an option whose rectangle has no useful width yet.
    return {std::max(option.rect.width(), 320), kZeilenHoehe};
}

// Worked out for a left-to-right row and then mirrored. The list registers this same function for
// its button, so the painted star and the place that takes the press cannot drift apart.
QRect LiveChannelDelegate::sternRect(const QRect &zeile, Qt::LayoutDirection richtung)
{
    return QStyle::visualRect(richtung, zeile,
                              {zeile.right() + 1 - kRand / 2 - kSternBreite,
                               zeile.top() + (zeile.height() - kSternBreite) / 2, kSternBreite, kSternBreite});
}

void LiveChannelDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const LiveRow row = m_model.row(index.row());
    const QRect r = option.rect;
    // Laid out from the leading edge and mirrored as a whole under a right-to-left layout.
    const auto visual = [&](const QRect &logical) { return QStyle::visualRect(option.direction, r, logical); };
    const QColor text = option.palette.color(QPalette::Text);
    const QColor gedaempft = mitAlpha(text, 0.6);
    const QColor primaer = AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary();
    const auto *view = qobject_cast<const QWidget *>(option.widget);
    // Without a widget, or when it leads to no texts, `LEn` stands in, so a row can be painted in
    // any case.
    const L t = (view ? L::tryOf(view) : std::nullopt).value_or(LEn());

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The background of the preview row comes first, so that everything else lies on top of it.
    if (index.data(LiveChannelModel::VorschauRolle).toBool()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppAccent::byName(ProfileManager::instance().effectiveAccent()).faintPrimary());
        painter->drawRoundedRect(QRectF(r).adjusted(2, 2, -2, -2), 10, 10);
    }

    // The lead block: the position, right-aligned, then the logo or the live-TV icon.
    const int mitte = r.top() + r.height() / 2;
    painter->setFont(textFont(TextStyle::caption, option.font));
    painter->setPen(gedaempft);
    tabellarisch(*painter, visual(QRect(r.left() + kRand, mitte - kLogo / 2, kNummerBreite, kLogo)),
                 QString::number(index.row() + 1));
    const QRectF logo = visual(QRect(r.left() + kRand + kNummerBreite + 4, mitte - kLogo / 2, kLogo, kLogo));
    const QString adresse = row.channel.logo().value_or(QString());
    // Any state other than a shown logo gets the icon, also while a logo may still be on its way.
    // When the loader reports a change, the list repaints and this line is tried again.
    if (adresse.isEmpty() || m_logos.malen(*painter, logo, adresse, kLogoDecode) != PlakatBild::Stand::gezeigt)
        paintMaterialSymbol(*painter, logo.adjusted(6, 6, -6, -6), MaterialSymbol::liveTv, gedaempft);

    // The text column between the lead block and the star.
    const int links = r.left() + kRand + kLeadBreite + kLuecke;
    // The star is asked for in left-to-right coordinates even under a right-to-left layout,
    // because `visual` mirrors the finished rectangles. Passing the real direction here would
    // mirror twice.
    const int breite = sternRect(r, Qt::LeftToRight).left() - 4 - links;
    const QFont titelSchrift = textFont(TextStyle::heading, option.font);
    const QFontMetrics titelMasse(titelSchrift);
    const QFont zeilenSchrift = textFont(TextStyle::body, option.font);
    const QFont summenSchrift = [&] {
        QFont f = textFont(TextStyle::caption, option.font);
        f.setBold(true);
        return f;
    }();
    const QString summe = index.data(LiveChannelModel::QualitaetRolle).toString();
    const NowNextLine &jetzt =
        m_zeilen.zeile(index, row.channel, row.bundle ? std::optional(row.bundle->lowest()) : std::nullopt);
    // A line without text takes no height, so the title does not sit too high over an empty space.
    const bool mitJetzt = jetzt.text(t, m_clock).has_value();
    const int jetztHoehe = mitJetzt ? QFontMetrics(NowNextLine::zeitSchrift(zeilenSchrift)).height() + 1 +
                                          QFontMetrics(zeilenSchrift).height()
                                    : 0;
    const int summenHoehe = summe.isEmpty() ? 0 : QFontMetrics(summenSchrift).height();
    // Centres the lines that are there as one block. Heights of 20, 33 and 14 make 67, so the
    // block starts 33 pixels above the middle; a title of 20 alone starts 10 above it. Each part
    // then moves `y` down by its own height.
    int y = mitte - (titelMasse.height() + jetztHoehe + summenHoehe) / 2;
    painter->setFont(titelSchrift);
    painter->setPen(text);
    drawValueText(*painter, visual(QRect(links, y, breite, titelMasse.height())), Qt::AlignLeft | Qt::AlignVCenter,
                  titelMasse.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, breite));
    y += titelMasse.height();
    if (mitJetzt) {
        jetzt.malen(*painter, visual(QRect(links, y, breite, jetztHoehe)), zeilenSchrift, text, t, m_clock);
        y += jetztHoehe;
    }
    if (!summe.isEmpty()) {
        painter->setFont(summenSchrift);
        painter->setPen(primaer);
        painter->drawText(visual(QRect(links, y, breite, summenHoehe)), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(summenSchrift).elidedText(summe, Qt::ElideRight, breite));
    }

    // The star: filled amber for a favourite, else outlined.
    const QRect stern = sternRect(r, option.direction);
    // `QRect::center()` names a whole pixel; the added half moves to the middle of that pixel
    // before the 24-pixel icon is laid around it.
    const QRectF icon(stern.center().x() - kSternIcon / 2.0 + 0.5, stern.center().y() - kSternIcon / 2.0 + 0.5,
                      kSternIcon, kSternIcon);
    if (index.data(LiveChannelModel::FavoritRolle).toBool())
        paintMaterialSymbol(*painter, icon, MaterialSymbol::star, amber());
    else
        paintMaterialSymbolOutline(*painter, icon, MaterialSymbol::star, gedaempft, 1.6);
    // The rings below are drawn with the painter as it was handed in, over all of the row's
    // content.
    painter->restore();

    // The star's ring takes precedence over the row's, so a row never shows both. A radius of half
    // the star's width makes it a circle.
    if (m_sternFokus == index.row())
        paintFocusRing(*painter, QRectF(stern), kSternBreite / 2.0);
    else if (option.state & QStyle::State_HasFocus)
        paintFocusRing(*painter, QRectF(r), FocusRing::kDefaultRadius);
}

LiveChannelList::LiveChannelList(EpgRepository &epg, Scheduler &scheduler, Clock &clock, QWidget *parent)
    : ZeilenKnopfListe({{QStringLiteral("live-stern"), &LiveChannelDelegate::sternRect,
                         [](const L &texte) { return texte.liveFavorite(); }}},
                       false, parent),
      m_model(new LiveChannelModel(this)), m_zeilen(new NowNextZeilen(this, epg, scheduler)),
      m_logos(new PlakatAbruf(this))
{
    setObjectName(QStringLiteral("live-liste"));
    // The model is set before the delegate is made, and both work on the same `m_model`: `paint`
    // looks up the index's row there directly, so no sorting or filtering model may be put in
    // between.
    modellSetzen(m_model);
    m_delegate = new LiveChannelDelegate(*m_model, *m_zeilen, *m_logos, clock, this);
    setItemDelegate(m_delegate);
    // Every row has the delegate's one height, so the rows stand on a grid of it: the view then places them without
    // asking for each row's size, which counts when all channels, a third of a million rows, are laid out anew.
    // The grid's width plays no part: a row is as wide as the view.
    setGridSize(QSize(1, LiveChannelDelegate::kZeilenHoehe));
    setMouseTracking(true);
    // The signal is not traced to a row, so the whole visible part is repainted.
    connect(m_logos, &PlakatAbruf::geaendert, viewport(), qOverload<>(&QWidget::update));
}

bool LiveChannelList::rechterRand()
{
    // The first step goes from the row to its star. When the list lacks the focus, or `zumKnopf`
    // does not succeed, `weiter` is called instead; the answer is true either way.
    if (!(hasFocus() && zumKnopf()))
        weiter();
    return true;
}

// The star is the one button registered in the constructor, so its number is of no interest.
void LiveChannelList::knopfGedrueckt(int, int row)
{
    toggle(row);
}

void LiveChannelList::knopfFokusZeigen(int row, int nummer)
{
    // Number 0 stands for the row itself. The -1 matches no row, which takes the ring off the
    // star. The test covers calls made before the constructor has its delegate.
    if (m_delegate)
        m_delegate->setSternFokus(nummer != 0 ? row : -1);
}

void LiveChannelList::toggle(int row)
{
    // A row outside the list is ignored, such as the -1 that stands for none.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const LiveRow r = m_model->row(row);
    // The favourite is changed first, then the model is told, then the signal goes out, so its
    // listeners find both steps done.
    toggleBundleFavorite(r.channel, r.bundle);
    m_model->favoritenGeaendert();
    emit favoritGeaendert(row);
}

void LiveChannelList::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    ZeilenKnopfListe::currentChanged(current, previous);
    // Without the focus a change of row is not reported here; `focusInEvent` reports the current
    // row once the focus arrives.
    if (hasFocus())
        emit zeileFokus(current.isValid() ? current.row() : -1);
}

void LiveChannelList::focusInEvent(QFocusEvent *event)
{
    ZeilenKnopfListe::focusInEvent(event);
    // Nothing is reported while there is no current row; the next `currentChanged` does it then.
    if (currentIndex().isValid())
        emit zeileFokus(currentIndex().row());
}

void LiveChannelList::focusOutEvent(QFocusEvent *event)
{
    ZeilenKnopfListe::focusOutEvent(event);
    // Also sent when the focus leaves for another window, so listeners must expect the same row to
    // be reported again on its return.
    emit zeileFokus(-1);
}

} // namespace tolvek
