/*
 * Provides the views that the help pages swap between, and the page that does the swapping. A hint
 * view is built in two stages: the base prepares the column and the retry button, the derived
 * constructor adds its symbol and texts, and then places the button below them. The failure view
 * first sorts the error into network or other, and that choice decides its symbol and its hint. A
 * page holds one view at a time; replacing it hides the old one at once and deletes it later.
 */
#include "features/settings/hilfe_ansichten.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/mask.h"
#include "features/settings/settings_symbole.h"
#include "features/shared/fehler_ansicht.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_wrap.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/lade_ring.h"
#include "features/shared/material_symbol.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_content_area.h"
#include "l10n/app_localizations.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kHinweisSymbol = 56;
constexpr int kHinweisSpalte = 560;

// The pixmap is rendered for the parent's pixel ratio, so `parent` must not be null. The symbol's
// number is kept as a property because it cannot be read back from the finished pixmap.
TextLabel *symbolBild(MaterialSymbol symbol, const QColor &farbe, const QString &name, QWidget *parent)
{
    auto *bild = new TextLabel(parent);
    bild->setObjectName(name);
    bild->setProperty("symbol", static_cast<int>(symbol));
    bild->setPixmap(materialPixmap(symbol, kHinweisSymbol, farbe, parent->devicePixelRatioF()));
    bild->setAlignment(Qt::AlignCenter);
    return bild;
}

} // namespace

QColor hilfeRandFarbe()
{
    QColor farbe = AppAccent::textColor();
    farbe.setAlphaF(0.6f);
    return farbe;
}

// Goes from the surest sign to the weakest: an answer of the server, the kind of transport
// failure, then the wording. A failure of another kind with the text "Connection Timeout" still
// counts, because its lower-case form contains "timeout"; an empty text does not.
bool hilfeNetzFehler(const HilfeClient::Fehler &fehler)
{
    // An answer proves that the server was reached, even if its text speaks of a timeout.
    if (fehler.server)
        return false;
    if (fehler.art == HttpFehlerArt::verbindung || fehler.art == HttpFehlerArt::verbindungsTimeout ||
        fehler.art == HttpFehlerArt::empfangsTimeout)
        return true;
    // The patterns below are in lower case, so the text has to be as well.
    const QString klein = fehler.text.toLower();
    for (const char *zeichen : {"failed host lookup", "errno = 7", "errno=7", "socketexception", "timeout"})
        if (klein.contains(QLatin1String(zeichen)))
            return true;
    return false;
}

QWidget *hilfeLaden(const QString &text, QWidget *parent)
{
    auto *ansicht = new QWidget(parent);
    ansicht->setObjectName(QStringLiteral("hilfe-laden"));
    auto *spalte = new QVBoxLayout(ansicht);
    spalte->setSpacing(16);
    // This stretch and the equal one at the end share the spare height and keep ring and text in
    // the middle.
    spalte->addStretch(1);
    spalte->addWidget(new LadeRing(ansicht), 0, Qt::AlignHCenter);
    spalte->addWidget(textLabel(text, QStringLiteral("hilfe-laden-text"), TextStyle::body, ansicht, Qt::AlignCenter));
    spalte->addStretch(1);
    return ansicht;
}

HilfeHinweis::HilfeHinweis(const QString &name, std::function<void()> retry, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    // The button is the one stop; the group keeps the arrows inside the view.
    auto *gruppe = new QWidget;
    auto *aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    aussen->addWidget(new FocusWrap(gruppe, this));
    m_spalte = mittelSpalte(gruppe, kHinweisSpalte);

    // The button belongs to the column's widget from the start but is not in the layout yet;
    // otherwise the texts of the derived class would land below it.
    m_nochmal = new QPushButton(L::of(this).actionRetry(), m_spalte->parentWidget());
    m_nochmal->setObjectName(QStringLiteral("hilfe-nochmal"));
    m_nochmal->setFocusPolicy(Qt::StrongFocus);
    fuelle(m_nochmal);
    setSymbol(m_nochmal, MaterialSymbol::refresh,
              AppAccent::byName(ProfileManager::instance().effectiveAccent()).onPrimary());
    // The view keeps its own copy of the callback for as long as it lives. An empty one is allowed
    // and makes the press do nothing.
    connect(m_nochmal, &QPushButton::clicked, this, [retry = std::move(retry)] {
        if (retry)
            retry();
    });
}

// Belongs at the end of a derived constructor, once: whatever is added to the column afterwards
// ends up below the button and the stretch.
void HilfeHinweis::abschliessen()
{
    m_spalte->addSpacing(8);
    m_spalte->addWidget(new FocusRing(m_nochmal, m_spalte->parentWidget()), 0, Qt::AlignCenter);
    m_spalte->addStretch();
}

HilfeLeer::HilfeLeer(const QString &text, std::function<void()> retry, QWidget *parent)
    : HilfeHinweis(QStringLiteral("hilfe-leer"), std::move(retry), parent)
{
    // The widget that carries the column, so that symbol and texts get the same parent as the
    // button.
    QWidget *flaeche = spalte()->parentWidget();
    spalte()->addWidget(symbolBild(kSymbolMenuBook, hilfeRandFarbe(), QStringLiteral("hilfe-leer-symbol"), flaeche));
    spalte()->addWidget(textLabel(text, QStringLiteral("hilfe-leer-text"), TextStyle::heading, flaeche, Qt::AlignCenter));
    abschliessen();
}

// The kind of failure is settled before the body runs, as both the symbol and the hint depend on
// it.
HilfeFehler::HilfeFehler(const HilfeClient::Fehler &fehler, std::function<void()> retry, QWidget *parent)
    : HilfeHinweis(QStringLiteral("hilfe-fehler"), std::move(retry), parent), m_netz(hilfeNetzFehler(fehler))
{
    const L l = L::of(this);
    QWidget *flaeche = spalte()->parentWidget();
    spalte()->addWidget(symbolBild(m_netz ? MaterialSymbol::wifiOff : MaterialSymbol::errorOutline,
                                   AppAccent::errorColor(), QStringLiteral("hilfe-fehler-symbol"), flaeche));
    // Title and hint follow different questions. An answer of the server gets the server title
    // with the general hint; a lost connection gets the general title with the network hint; other
    // failures get both general texts.
    spalte()->addWidget(textLabel(fehler.server ? l.hilfeErrorServer() : l.hilfeErrorTitle(),
                                  QStringLiteral("hilfe-fehler-titel"), TextStyle::title, flaeche, Qt::AlignCenter));
    spalte()->addWidget(textLabel(m_netz ? l.hilfeErrorNetworkHint() : l.hilfeErrorHint(),
                                  QStringLiteral("hilfe-fehler-hinweis"), TextStyle::body, flaeche, Qt::AlignCenter));
    // The raw text passes through the masking before it reaches the screen.
    spalte()->addWidget(textLabel(maskiereZugangsdaten(fehler.text, false), QStringLiteral("hilfe-fehler-detail"),
                                  TextStyle::caption, flaeche, Qt::AlignCenter, hilfeRandFarbe()));
    abschliessen();
}

FokusBlock::FokusBlock(const QString &name, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    // With `Maximum` the block does not grow beyond its content's height, so spare room on the
    // page does not inflate the focusable area.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_spalte = new QVBoxLayout(this);
    m_spalte->setContentsMargins(kRand, kRand, kRand, kRand);
    m_spalte->setSpacing(8);
}

HilfeSeite::HilfeSeite(const QString &name, QWidget *parent) : SettingsPage(name, parent), m_flaeche(new QWidget(this))
{
    // A click can focus the page, but it is no stop in the Tab order. `zeigen` gives it the focus
    // when a view names no control of its own.
    setFocusPolicy(Qt::ClickFocus);
    // `zeigen` adds the views through this layout, so it must exist before the first call.
    auto *huelle = new QVBoxLayout(m_flaeche);
    huelle->setContentsMargins(0, 0, 0, 0);
    body()->addWidget(new TvContentArea(name, m_flaeche, this));
}

void HilfeSeite::zeigen(QWidget *ansicht, QWidget *fokus)
{
    // The old view may be the sender of the press that got here: it goes once the press is done.
    if (m_ansicht) {
        // Hidden at once because the deletion waits for the event loop; until then the old view
        // would share the area with the new one.
        m_ansicht->hide();
        m_ansicht->deleteLater();
    }
    m_ansicht = ansicht;
    m_flaeche->layout()->addWidget(ansicht);
    ansicht->show();
    // Without a control to focus, the page itself takes over, so that the focus does not depend on
    // the view just hidden.
    focusWithFirstFrame(fokus ? fokus : this);
}

} // namespace tolvek
