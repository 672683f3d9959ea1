/*
 * Measures and paints chat messages as bubbles for an item view. masse() gives the sizes, from a
 * cache by message id or freshly from messen(), and sizeHint(), blase() and paint() all rely on
 * it, so row height and drawing agree. umbrechen() serves both measuring and painting and must get
 * the same cut text and the same width each time, or the lines would no longer fit the bubble. A
 * message with an attachment is shown as a voice row, and its body is not drawn.
 */
#include "features/support/chat_bubble.h"

#include "core/config/app_texte.h"
#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/support/support_service.h"
#include "features/shared/focus_ring.h"
#include "features/shared/material_symbol.h"
#include "features/support/chat_verlauf_modell.h"
#include "features/support/lange_nachricht.h"
#include "features/support/support_symbole.h"
#include "l10n/app_localizations.h"
#include "player/sprach_wiedergabe.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

namespace tolvek {

namespace {

constexpr int kMikro = 16;
constexpr int kLuecke = 8;

QFont textSchrift()
{
    return textFont(TextStyle::body);
}

QFont zeitSchrift()
{
    return textFont(TextStyle::caption);
}

/// Lays `text` out in lines of at most `breite`, broken between words or, for a word longer than a line, inside
/// it. Gives the lines' size; draws them at `oben` when a painter is given.
QSize umbrechen(const QString &text, int breite, QPainter *painter = nullptr, QPointF oben = {})
{
    QTextLayout layout(text, textSchrift());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    qreal weiteste = 0;
    for (QTextLine zeile = layout.createLine(); zeile.isValid(); zeile = layout.createLine()) {
        // Each line needs its width before the next one is created, since that decides where the
        // following text begins.
        zeile.setLineWidth(breite);
        zeile.setPosition({0, y});
        y += zeile.height();
        // The width the text really takes, not the width allowed, so that a short message gets a
        // narrow bubble.
        weiteste = std::max(weiteste, zeile.naturalTextWidth());
    }
    layout.endLayout();
    if (painter)
        layout.draw(painter, oben);
    // Rounded up, so that no fraction of a line is cut off: 40.2 becomes 41.
    return {int(std::ceil(weiteste)), int(std::ceil(y))};
}

/// A rectangle rounded by `ecke` except its lower corner on the right (`rechts`) or left, rounded by `spitz`.
QPainterPath blasenPfad(const QRectF &r, bool rechts, qreal ecke, qreal spitz)
{
    // With ecke 12 and spitz 4, a bubble on the right gets 12 at the lower left and 4 at the lower
    // right.
    const qreal ul = rechts ? ecke : spitz;
    const qreal ur = rechts ? spitz : ecke;
    QPainterPath pfad;
    pfad.moveTo(r.left() + ecke, r.top());
    pfad.lineTo(r.right() - ecke, r.top());
    // Qt counts angles anticlockwise from three o'clock. The arc starts at the top (90) and the
    // sweep of -90 runs clockwise, like the rest of the path.
    pfad.arcTo(QRectF(r.right() - 2 * ecke, r.top(), 2 * ecke, 2 * ecke), 90, -90);
    pfad.lineTo(r.right(), r.bottom() - ur);
    pfad.arcTo(QRectF(r.right() - 2 * ur, r.bottom() - 2 * ur, 2 * ur, 2 * ur), 0, -90);
    pfad.lineTo(r.left() + ul, r.bottom());
    pfad.arcTo(QRectF(r.left(), r.bottom() - 2 * ul, 2 * ul, 2 * ul), 270, -90);
    pfad.lineTo(r.left(), r.top() + ecke);
    pfad.arcTo(QRectF(r.left(), r.top(), 2 * ecke, 2 * ecke), 180, -90);
    pfad.closeSubpath();
    return pfad;
}

QColor eigeneFarbe()
{
    const AppAccent akzent = AppAccent::byName(ProfileManager::instance().effectiveAccent());
    const QColor grund = akzent.background();
    const QColor primaer = akzent.primary();
    // 55 percent background and 45 percent accent, cut to a whole number: 10 and 201 give 5.5 +
    // 90.45 = 95.95, so 95.
    const auto mischen = [](int a, int b) { return int(a * 0.55 + b * 0.45); };
    return QColor(mischen(grund.red(), primaer.red()), mischen(grund.green(), primaer.green()),
                  mischen(grund.blue(), primaer.blue()));
}

/// The label beside the time of a bubble whose text is cut.
QString mehrText()
{
    return AppTexte::texte().supGanzeNachricht();
}

int viewportBreite(const QStyleOptionViewItem &option)
{
    // sizeHint() and paint() both take their width from here, so they ask masse() for the same
    // entry. The row's own width serves only when the option names no item view.
    if (const auto *ansicht = qobject_cast<const QAbstractItemView *>(option.widget))
        return ansicht->viewport()->width();
    return option.rect.width();
}

} // namespace

ChatBubble::ChatBubble(QObject *parent) : QStyledItemDelegate(parent) {}

QString ChatBubble::zeitText(const QDateTime &at)
{
    return at.toLocalTime().toString(QStringLiteral("dd.MM. HH:mm"));
}

const ChatBubble::Masse &ChatBubble::masse(int breite, const ChatMessage &nachricht) const
{
    // The reference returned points into the cache and holds only until the next call, which may
    // clear it or add to it. paint() therefore keeps a copy before blase() asks again.
    auto gemessen = m_gemessen.find(nachricht.id);
    if (gemessen != m_gemessen.end() && gemessen->breite == breite && gemessen->laenge == nachricht.body.size() &&
        gemessen->anhang == nachricht.anhang.has_value())
        return gemessen->masse;
    // A full cache is emptied as a whole; the rows still in use are simply measured again.
    if (m_gemessen.size() >= kGemerkteGroessen)
        m_gemessen.clear();
    return m_gemessen
        .insert(nachricht.id, {breite, nachricht.body.size(), nachricht.anhang.has_value(), messen(breite, nachricht)})
        ->masse;
}

ChatBubble::Masse ChatBubble::messen(int breite, const ChatMessage &nachricht) const
{
    // The width left for content: the row without its outer margins, capped at kHoechstBreite,
    // less the inner padding. The floor of 48 keeps a very narrow view from giving a zero or
    // negative line width.
    const int innen = std::max(48, std::min(kHoechstBreite, breite - 2 * kRand) - 2 * kInnenH);
    QSize inhalt;
    if (nachricht.anhang) {
        // The sum follows the row that paint() draws: button, gap, microphone, 4 pixels, duration.
        // A change there has to be made here too.
        const QFontMetrics text(textSchrift());
        inhalt = {kSpielKnopf + kLuecke + kMikro + 4 +
                      text.horizontalAdvance(SprachAnhang::dauerText(nachricht.anhang->sekunden)),
                  kSprachHoehe};
    } else {
        inhalt = umbrechen(gekappt(nachricht.body, kGezeigteZeichen), innen);
    }
    const QFontMetrics zeit(zeitSchrift());
    int zeile = zeit.horizontalAdvance(zeitText(nachricht.at));
    if (!nachricht.anhang && wirdGekappt(nachricht.body))
        zeile += kLuecke + zeit.horizontalAdvance(mehrText());
    // The line with the time can be wider than the content: a text 20 wide above a time 80 wide
    // gives 80, as long as `innen` allows it.
    const int w = std::min(innen, std::max(inhalt.width(), zeile));
    const int h = inhalt.height() + 2 + zeit.height();
    // The text rectangle keeps the full `innen` rather than the narrower w, because paint() has to
    // wrap at the width used for measuring.
    return {{w + 2 * kInnenH, h + 2 * kInnenV}, {kInnenH, kInnenV, innen, inhalt.height()}};
}

QRect ChatBubble::blase(const QRect &zeile, int breite, const ChatMessage &nachricht, bool eigene) const
{
    const QSize groesse = masse(breite, nachricht).blase;
    const int x = eigene ? zeile.left() + breite - kRand - groesse.width() : zeile.left() + kRand;
    return {QPoint(x, zeile.top() + kAbstand), groesse};
}

QSize ChatBubble::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int breite = viewportBreite(option);
    const auto nachricht = index.data(ChatVerlaufModell::NachrichtRolle).value<ChatMessage>();
    // One kAbstand lies above the bubble, where blase() puts it, and one below.
    return {breite, masse(breite, nachricht).blase.height() + 2 * kAbstand};
}

void ChatBubble::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto nachricht = index.data(ChatVerlaufModell::NachrichtRolle).value<ChatMessage>();
    const bool eigene = index.data(ChatVerlaufModell::EigeneRolle).toBool();
    const int breite = viewportBreite(option);
    const Masse m = masse(breite, nachricht);
    const QRect r = blase(option.rect, breite, nachricht, eigene);

    // The painter belongs to the view and draws the other rows too, so pen, font and antialiasing
    // must not carry over.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(blasenPfad(r, eigene, kEcke, kSpitz), eigene ? eigeneFarbe() : QColor(255, 255, 255, 26));

    const QColor text = AppAccent::textColor();
    const QPoint inhalt = r.topLeft() + m.text.topLeft();
    if (nachricht.anhang) {
        const bool spielt = SprachWiedergabe::instance().spielendeId().value() == nachricht.id;
        const QRectF knopf(inhalt.x(), inhalt.y() + (kSprachHoehe - kSpielKnopf) / 2.0, kSpielKnopf, kSpielKnopf);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(255, 255, 255, 40));
        painter->drawEllipse(knopf);
        paintMaterialSymbol(*painter, knopf.adjusted(6, 6, -6, -6),
                            spielt ? MaterialSymbol::stop : MaterialSymbol::playArrow, text);
        const QRectF mikro(knopf.right() + kLuecke, inhalt.y() + (kSprachHoehe - kMikro) / 2.0, kMikro, kMikro);
        QColor leise = text;
        leise.setAlphaF(0.7f);
        paintMaterialSymbol(*painter, mikro, kSymbolMic, leise);
        painter->setFont(textSchrift());
        painter->setPen(text);
        painter->drawText(QRectF(mikro.right() + 4, inhalt.y(), r.right() - mikro.right(), kSprachHoehe),
                          Qt::AlignLeft | Qt::AlignVCenter, SprachAnhang::dauerText(nachricht.anhang->sekunden));
    } else {
        painter->setPen(text);
        umbrechen(gekappt(nachricht.body, kGezeigteZeichen), m.text.width(), painter, inhalt);
    }
    QColor gedaempft = text;
    gedaempft.setAlphaF(0.6f);
    painter->setFont(zeitSchrift());
    painter->setPen(gedaempft);
    // The 2 pixels are the same gap that messen() adds between content and time.
    const int zeitOben = inhalt.y() + m.text.height() + 2;
    const QRect zeitZeile(r.left() + kInnenH, zeitOben, r.width() - 2 * kInnenH, r.bottom() - zeitOben);
    painter->drawText(zeitZeile, Qt::AlignLeft | Qt::AlignTop, zeitText(nachricht.at));
    if (!nachricht.anhang && wirdGekappt(nachricht.body)) {
        painter->setPen(text);
        painter->drawText(zeitZeile, Qt::AlignRight | Qt::AlignTop, mehrText());
    }

    // The ring lies 3 pixels outside the bubble, and its radius grows by the same 3 so that the
    // curves stay parallel.
    if (option.state.testFlag(QStyle::State_HasFocus))
        paintFocusRing(*painter, QRectF(r).adjusted(-3, -3, 3, 3), kEcke + 3);
    painter->restore();
}

} // namespace tolvek
