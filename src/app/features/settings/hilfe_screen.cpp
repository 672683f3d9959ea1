/*
 * Loads the list of help topics and shows it as cards, each opening the page of its topic. Every
 * load shows the wait first, takes a new run number and goes on as a detached coroutine, which
 * ends in the list, the empty view or the failure view. The retry buttons and a change of language
 * lead back into the same load, and the run number keeps an overtaken one from replacing the newer
 * view. After a topic page closes, the focus returns to the card that opened it.
 */
#include "features/settings/hilfe_screen.h"

#include "core/config/app_theme.h"
#include "core/utils/detached_task.h"
#include "features/settings/hilfe_ansichten.h"
#include "features/settings/hilfe_thema_screen.h"
#include "features/settings/settings_symbole.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_wrap.h"
#include "features/shared/hover_shade.h"
#include "features/shared/material_symbol.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kKartenSymbol = 28;
constexpr int kKartenPfeil = 20;

/// One topic of the list: its symbol (or the help symbol), its title in bold with its line below, and an arrow;
/// pressed by OK or a click.
class HilfeThemaKarte final : public QAbstractButton
{
public:
    HilfeThemaKarte(const HilfeClient::Thema &thema, const QString &name, QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(name);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        // `paintEvent` does not draw this text, as the title seen is a label; it gives the button
        // its name for accessibility.
        setText(thema.titel);
        auto *zeile = new QHBoxLayout(this);
        zeile->setContentsMargins(16, 12, 16, 12);
        zeile->setSpacing(16);

        TextLabel *anfang = nullptr;
        // A topic's own symbol is text and goes in as a label; without one the help symbol is
        // drawn as a pixmap.
        if (thema.symbol.isEmpty()) {
            anfang = new TextLabel(this);
            anfang->setPixmap(materialPixmap(kSymbolHelp, kKartenSymbol, AppAccent::textColor(), devicePixelRatioF()));
        } else {
            anfang = textLabel(thema.symbol, {}, TextStyle::title, this, Qt::AlignCenter);
            QFont gross = anfang->font();
            // Sized in pixels so that a text symbol matches the 28 of the drawn one.
            gross.setPixelSize(kKartenSymbol);
            anfang->setFont(gross);
            anfang->setWordWrap(false);
        }
        anfang->setObjectName(QStringLiteral("hilfe-thema-symbol"));
        anfang->setAlignment(Qt::AlignCenter);
        // At least 28 + 8 = 36 pixels for both kinds, so the titles of the cards line up unless a
        // symbol is wider.
        anfang->setMinimumWidth(kKartenSymbol + 8);
        zeile->addWidget(anfang);

        auto *texte = new QVBoxLayout;
        texte->setSpacing(2);
        TextLabel *titel = textLabel(thema.titel, QStringLiteral("hilfe-thema-titel"), TextStyle::heading, this);
        QFont fett = titel->font();
        fett.setBold(true);
        titel->setFont(fett);
        texte->addWidget(titel);
        if (!thema.unter.isEmpty())
            texte->addWidget(textLabel(thema.unter, QStringLiteral("hilfe-thema-unter"), TextStyle::body, this,
                                       Qt::AlignLeft | Qt::AlignVCenter, hilfeRandFarbe()));
        zeile->addLayout(texte, 1);

        m_pfeil = new TextLabel(this);
        m_pfeil->setFixedWidth(kKartenPfeil);
        zeile->addWidget(m_pfeil);
        pfeilMalen();
        // Mouse events are to reach the card and not its labels. `findChildren` sees just what
        // exists by now, so a part added later has to come before this loop.
        for (QWidget *teil : findChildren<QWidget *>())
            teil->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QAbstractButton::changeEvent(event);
        // The arrow is a finished pixmap that does not mirror itself, so it is chosen anew when
        // the direction turns.
        if (event->type() == QEvent::LayoutDirectionChange)
            pfeilMalen();
    }
    // Paints the background and the hover; the labels draw themselves on top, and the focus is
    // shown by the `FocusRing` that `liste` puts around the card.
    void paintEvent(QPaintEvent *) override
    {
        QPainter maler(this);
        maler.setRenderHint(QPainter::Antialiasing);
        maler.setPen(Qt::NoPen);
        maler.setBrush(QColor(255, 255, 255, 14));
        maler.drawRoundedRect(QRectF(rect()), FocusRing::kDefaultRadius, FocusRing::kDefaultRadius);
        paintHover(maler, this, FocusRing::kDefaultRadius);
    }

private:
    void pfeilMalen()
    {
        QColor farbe = AppAccent::textColor();
        farbe.setAlphaF(0.6f);
        const MaterialSymbol pfeil =
            layoutDirection() == Qt::RightToLeft ? MaterialSymbol::arrowBack : MaterialSymbol::arrowForward;
        m_pfeil->setPixmap(materialPixmap(pfeil, kKartenPfeil, farbe, devicePixelRatioF()));
    }

    TextLabel *m_pfeil;
};

} // namespace

// Without a client the shared instance is used. The first load starts here, so the page opens with
// the wait.
HilfeScreen::HilfeScreen(QWidget *parent, HilfeClient *client)
    : HilfeSeite(QStringLiteral("hilfe"), parent), m_client(client ? *client : HilfeClient::instance())
{
    setTitle(L::of(this).hilfeTitle());
    laden();
}

void HilfeScreen::changeEvent(QEvent *event)
{
    HilfeSeite::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    // When no texts can be had at this moment, the old title stays.
    const std::optional<L> l = L::tryOf(this);
    if (l)
        setTitle(l->hilfeTitle());
    // The guides of the old language are of no more use.
    if (HilfeClient::sprache() != m_sprache) {
        // The cache is emptied before the load starts, since the new load could otherwise be
        // served from it. If the language is still the one loaded, list and focus stay untouched.
        HilfeClient::cacheLeeren();
        laden();
    }
}

// The language is noted first, as `changeEvent` compares against it to decide on a reload.
// `neuerLauf` then makes each load still under way out of date.
void HilfeScreen::laden()
{
    m_sprache = HilfeClient::sprache();
    zeigen(hilfeLaden(L::of(this).hilfeLoading(), flaeche()), nullptr);
    startDetached(ladenLauf(neuerLauf()));
}

QCoro::Task<> HilfeScreen::ladenLauf(quint64 lauf)
{
    // The page can be destroyed while the answer is awaited, so it is watched through a guarded
    // pointer.
    const QPointer<HilfeScreen> self(this);
    QCoro::Task<HilfeClient::Themen> aufgabe = m_client.themenLaden();
    const HilfeClient::Themen themen = co_await std::move(aufgabe);
    // `self` is tested first because `aktuell` reads a member of the page. If the language changes
    // during run 1, the count goes to 2, and run 1 ends here without showing anything.
    if (!self || !aktuell(lauf))
        co_return;
    if (!themen.ok()) {
        auto *fehler = new HilfeFehler(*themen.fehler, [this] { laden(); }, flaeche());
        zeigen(fehler, fehler->nochmal());
    } else if (themen.wert.isEmpty()) {
        auto *leer = new HilfeLeer(L::of(this).hilfeEmpty(), [this] { laden(); }, flaeche());
        zeigen(leer, leer->nochmal());
    } else {
        QWidget *ansicht = liste(themen.wert);
        // The list is not empty here, so the card numbered 0 exists; the name must match the one
        // given in `liste`.
        zeigen(ansicht, ansicht->findChild<QWidget *>(QStringLiteral("hilfe-thema-0")));
    }
}

QWidget *HilfeScreen::liste(const QList<HilfeClient::Thema> &themen)
{
    // `scrollingColumn` sets this pointer to the column inside the scrolling widget; cards and
    // texts are parented to the column's widget.
    QVBoxLayout *spalte = nullptr;
    QWidget *rolle = scrollingColumn(spalte);
    spalte->setSpacing(8);
    QWidget *eltern = spalte->parentWidget();
    spalte->addWidget(textLabel(L::of(this).hilfeIntro(), QStringLiteral("hilfe-intro"), TextStyle::body, eltern,
                                Qt::AlignLeft | Qt::AlignVCenter, hilfeRandFarbe()));
    for (qsizetype i = 0; i < themen.size(); ++i) {
        auto *karte = new HilfeThemaKarte(themen[i], QStringLiteral("hilfe-thema-%1").arg(i), eltern);
        // The topic is copied into the handler, because `themen` refers to a result that is gone
        // once the load has ended.
        connect(karte, &QAbstractButton::clicked, this, [this, thema = themen[i], karte] {
            startDetached(oeffnen(thema, QPointer<QWidget>(karte)));
        });
        spalte->addWidget(new FocusRing(karte, eltern));
    }
    return new FocusWrap(rolle, flaeche());
}

// The parameters are taken by value so that they live in the coroutine across the wait; a
// reference into the click handler could dangle if the card is deleted meanwhile.
QCoro::Task<> HilfeScreen::oeffnen(HilfeClient::Thema thema, QPointer<QWidget> karte)
{
    const QPointer<HilfeScreen> self(this);
    HilfeClient *client = &m_client;
    // The topic page is given the same client as this one, so both ask the same source.
    QCoro::Task<bool> seite = Navigator::instance().pushUndWarten([client, thema](QWidget *parent) {
        return new HilfeThemaScreen(thema.id, thema.titel, parent, client);
    });
    co_await std::move(seite);
    if (!self)
        co_return;
    // A reload while the topic was open may have deleted or hidden the card; the focus is then
    // left where it is.
    if (karte && karte->isVisible())
        karte->setFocus(Qt::OtherFocusReason);
}

} // namespace tolvek
