/*
 * Shows up to three status bars above the home areas and leads the keyboard focus through their
 * buttons. The constructor builds the bars hidden, connects each to the value it reports and then
 * runs the three update methods once. Each update method fills its bar and hands the decision to
 * zeigen, which also moves the focus on when a focused bar disappears. m_vorher remembers the
 * control the focus entered from, and nachUnten returns there. The order remote, account, brake is
 * repeated in the layout, in zeigen and in haltestellen, and has to be the same in all three.
 */
#include "features/home/shell_banner.h"

#include "core/config/app_settings.h"
#include "core/metadata/anbieter_bremse.h"
#include "core/support/remote_service.h"
#include "core/utils/clock.h"
#include "core/xtream/account_status.h"
#include "features/settings/settings_symbole.h"
#include "features/shared/bremse_zeit.h"
#include "features/shared/focus_node.h"
#include "features/shared/material_symbol.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

// Only these bars draw the close symbol of the bundled font.
constexpr MaterialSymbol kBannerSymbolClose = MaterialSymbol(0xe5cd);
// Used for the bar's icon label, for the pixmap drawn into it and for the close symbol, so that
// the three match.
constexpr int kBannerSymbolPixel = 20;

// The button comes back without a parent; leiste() puts it into its bar. The name has to end in
// "-zu", because leiste() picks the close button's style by that ending.
QPushButton *bannerSchliessKnopf(const QString &name)
{
    auto *knopf = new QPushButton;
    knopf->setObjectName(name);
    setSymbol(knopf, kBannerSymbolClose, Qt::white);
    knopf->setIconSize(QSize(kBannerSymbolPixel, kBannerSymbolPixel));
    return knopf;
}

} // namespace

// The services and the clock are kept as references, so they have to outlive the banner.
ShellBanner::ShellBanner(RemoteService &fern, AccountStatus &konto, AnbieterBremse &bremse, const Clock &clock,
                         QWidget *parent)
    : TvFocusScope(parent), m_fern(fern), m_konto(konto), m_bremse(bremse), m_clock(clock)
{
    setObjectName(QStringLiteral("shell-banner"));
    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);

    auto *ende = new QPushButton;
    ende->setObjectName(QStringLiteral("banner-fern-ende"));
    m_fernLeiste = leiste(QStringLiteral("banner-fern"), ende);
    faerben(m_fernLeiste, kFernFarbe);
    // Set after leiste(), which has created the label; the button's style below follows it for the
    // same reason of order.
    m_fernLeiste.text->setStyleSheet(QStringLiteral("color: white; font-weight: 600;"));
    // White with the bar's red as its text; a darker red frame marks the focus on the white face.
    ende->setStyleSheet(QStringLiteral("QPushButton { background-color: white; color: #B3261E; font-weight: 600; "
                                       "border: 3px solid white; border-radius: 16px; padding: 4px 16px; }"
                                       "QPushButton:focus { border-color: #5C0F0B; background-color: #FFE3E0; }"));
    connect(ende, &QPushButton::clicked, this, [this] { m_fern.cancelSession(); });

    auto *kontoZu = bannerSchliessKnopf(QStringLiteral("banner-konto-zu"));
    m_kontoLeiste = leiste(QStringLiteral("banner-konto"), kontoZu);
    connect(kontoZu, &QPushButton::clicked, this, [this] {
        // The flag goes first, so that kontoNeu takes its hiding branch. Nothing sets it back, so
        // later account changes leave the bar closed.
        m_kontoWeg = true;
        kontoNeu();
    });

    auto *bremseZu = bannerSchliessKnopf(QStringLiteral("banner-bremse-zu"));
    m_bremseLeiste = leiste(QStringLiteral("banner-bremse"), bremseZu);
    faerben(m_bremseLeiste, kWarnFarbe);
    connect(bremseZu, &QPushButton::clicked, this, [this] {
        m_bremseWeg = true;
        bremseNeu();
    });

    // The order of this list is the order on screen from top to bottom.
    for (const Leiste *l : {&m_fernLeiste, &m_kontoLeiste, &m_bremseLeiste})
        spalte->addWidget(l->flaeche);

    // The control the focus came from, for the way back down.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *alt, QWidget *neu) {
        // Only a move from outside into the banner counts. Steps between two bars leave m_vorher
        // alone, and so does a focus that comes from no widget at all, as on activating the
        // window.
        if (alt && neu && isAncestorOf(neu) && !isAncestorOf(alt))
            m_vorher = alt;
    });
    connect(&m_fern.active, &ObservableSignal::changed, this, &ShellBanner::fernNeu);
    connect(&m_konto.account, &ObservableSignal::changed, this, &ShellBanner::kontoNeu);
    connect(&m_bremse.gesperrtBis(), &ObservableSignal::changed, this, &ShellBanner::bremseNeu);
    // The signals report changes only, so the values that hold already are read once here.
    fernNeu();
    kontoNeu();
    bremseNeu();
}

// Builds one hidden bar around the given button and takes the button over as a child. Text, icon
// and colour are left to the callers, and zeigen makes the bar visible.
ShellBanner::Leiste ShellBanner::leiste(const QString &name, QPushButton *knopf)
{
    Leiste l;
    l.flaeche = new QWidget(this);
    l.flaeche->setObjectName(name);
    l.flaeche->setAttribute(Qt::WA_StyledBackground);
    l.symbol = new QLabel(l.flaeche);
    l.symbol->setFixedSize(kBannerSymbolPixel, kBannerSymbolPixel);
    l.text = textLabel({}, name + QStringLiteral("-text"), TextStyle::body, l.flaeche, Qt::AlignLeft | Qt::AlignVCenter,
                       Qt::white);
    // Keeps Qt from guessing at rich text, so a string that looks like markup is shown as it is.
    l.text->setTextFormat(Qt::PlainText);
    knopf->setParent(l.flaeche);
    // With a pointer the buttons are clicked: a focus given on activation would let Return end a remote session.
    knopf->setFocusPolicy(AppSettings::instance().tvMode ? Qt::StrongFocus : Qt::ClickFocus);
    if (knopf->objectName().endsWith(QStringLiteral("-zu"))) {
        knopf->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 3px solid transparent; "
                                            "border-radius: 18px; padding: 4px; }"
                                            "QPushButton:focus { border-color: white; }"));
    }
    auto *zeile = new QHBoxLayout(l.flaeche);
    zeile->setContentsMargins(16, 6, 8, 6);
    zeile->setSpacing(12);
    zeile->addWidget(l.symbol);
    // The stretch gives the spare width to the text and keeps the button at the right edge.
    zeile->addWidget(l.text, 1);
    zeile->addWidget(knopf);
    l.knopf = knopf;
    l.flaeche->hide();
    return l;
}

void ShellBanner::faerben(const Leiste &leiste, QRgb farbe)
{
    // The selector names the bar itself, so the background does not spread to its label and
    // button. For the account bar with kWarnFarbe the sheet reads "#banner-konto {
    // background-color: #e65100; }"; name() leaves the alpha out.
    leiste.flaeche->setStyleSheet(QStringLiteral("#%1 { background-color: %2; }")
                                      .arg(leiste.flaeche->objectName(), QColor::fromRgba(farbe).name()));
}

void ShellBanner::zeigen(const Leiste &leiste, bool sichtbar)
{
    // Has to be read before setVisible, because Qt takes the focus away from a widget as it is
    // hidden.
    const bool hatteFokus = !sichtbar && leiste.knopf->hasFocus();
    leiste.flaeche->setVisible(sichtbar);
    if (!hatteFokus)
        return;
    // The focus of a bar that goes moves to the next bar down, else up, else back to where it came from.
    QPushButton *naechster = nullptr;
    bool darunter = false;
    for (const Leiste *l : {&m_fernLeiste, &m_kontoLeiste, &m_bremseLeiste}) {
        // Turns true at the bar being hidden, which is then skipped as invisible. Bars above it
        // overwrite each other, so the nearest one remains, and the first visible bar below ends
        // the search. If the account bar goes while both others show, the remote bar is noted
        // first and the brake bar then wins.
        darunter = darunter || l->knopf == leiste.knopf;
        // Asks whether the bar would show inside the banner, which also holds while the banner
        // itself is off screen.
        if (!l->flaeche->isVisibleTo(this))
            continue;
        naechster = l->knopf;
        if (darunter)
            break;
    }
    if (naechster)
        naechster->setFocus(Qt::OtherFocusReason);
    else
        nachUnten();
}

// Text and icon are set even while the bar stays hidden, so a language change needs nothing more
// than another call.
void ShellBanner::fernNeu()
{
    const L l = L::of(this);
    m_fernLeiste.symbol->setPixmap(
        materialPixmap(kSymbolSupportAgent, kBannerSymbolPixel, Qt::white, devicePixelRatioF()));
    m_fernLeiste.text->setText(l.liveRemoteSupportActive());
    m_fernLeiste.knopf->setText(l.liveEndSession());
    zeigen(m_fernLeiste, m_fern.active.value());
}

void ShellBanner::kontoNeu()
{
    const std::optional<int> tage = m_konto.daysLeft();
    // No known day count hides the bar as well. With kKontoTage at 7, eight days left hide it and
    // seven show it.
    if (m_kontoWeg || !tage || *tage > kKontoTage) {
        zeigen(m_kontoLeiste, false);
        return;
    }
    const L l = L::of(this);
    m_kontoLeiste.symbol->setPixmap(
        materialPixmap(MaterialSymbol::warning, kBannerSymbolPixel, Qt::white, devicePixelRatioF()));
    // -1 gives the expired text and kAbgelaufenFarbe below, 0 the text for today, and 3 the text
    // with the number, both of these in kWarnFarbe.
    m_kontoLeiste.text->setText(*tage < 0    ? l.liveAccessExpired()
                                : *tage == 0 ? l.liveAccessExpiresToday()
                                             : l.liveAccessExpiresInDays(*tage));
    m_kontoLeiste.knopf->setToolTip(l.liveDismiss());
    faerben(m_kontoLeiste, *tage < 0 ? kAbgelaufenFarbe : kWarnFarbe);
    zeigen(m_kontoLeiste, true);
}

void ShellBanner::bremseNeu()
{
    const std::optional<QDateTime> &bis = m_bremse.gesperrtBis().value();
    // A moment equal to the current time counts as over. The clock is read only during this call;
    // no timer is started for the end of the pause.
    if (m_bremseWeg || !bis || *bis <= m_clock.now()) {
        zeigen(m_bremseLeiste, false);
        return;
    }
    const L l = L::of(this);
    m_bremseLeiste.symbol->setPixmap(
        materialPixmap(MaterialSymbol::pause, kBannerSymbolPixel, Qt::white, devicePixelRatioF()));
    m_bremseLeiste.text->setText(l.setMetaProviderPaused(bremseZeitText(this, *bis, m_clock)));
    m_bremseLeiste.knopf->setToolTip(l.liveDismiss());
    zeigen(m_bremseLeiste, true);
}

// keyPressEvent steps through this list by index, so its order has to match the bars on screen.
QList<QPushButton *> ShellBanner::haltestellen() const
{
    QList<QPushButton *> knoepfe;
    for (const Leiste *l : {&m_fernLeiste, &m_kontoLeiste, &m_bremseLeiste})
        if (l->flaeche->isVisibleTo(this))
            knoepfe << l->knopf;
    return knoepfe;
}

bool ShellBanner::fokusNehmen()
{
    const QList<QPushButton *> knoepfe = haltestellen();
    // haltestellen judges the bars relative to the banner, so the banner's own visibility has to
    // be checked separately.
    if (knoepfe.isEmpty() || !isVisible())
        return false;
    knoepfe.last()->setFocus(Qt::OtherFocusReason);
    return true;
}

void ShellBanner::nachUnten()
{
    // The node is made before m_vorher is cleared, or the target would be lost. Clearing uses the
    // remembered control up: unless the focus enters from outside again, the next call goes
    // straight to m_nachUnten.
    const FocusNode vorher(m_vorher);
    m_vorher.clear();
    if (!vorher.isNull() && vorher.isAttached() && vorher.canFocus() && vorher.requestFocus())
        return;
    if (m_nachUnten)
        m_nachUnten();
}

void ShellBanner::keyPressEvent(QKeyEvent *event)
{
    const QList<QPushButton *> knoepfe = haltestellen();
    // Gives -1 when the focus is on something other than a shown button; the base class then
    // handles the key.
    const qsizetype hier = knoepfe.indexOf(qobject_cast<QPushButton *>(QApplication::focusWidget()));
    if (hier < 0 || (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down)) {
        TvFocusScope::keyPressEvent(event);
        return;
    }
    // Accepted before the target is known, so Up on the topmost button does nothing and does not
    // travel on to the parent.
    event->accept();
    if (event->key() == Qt::Key_Up) {
        if (hier > 0)
            knoepfe[hier - 1]->setFocus(Qt::OtherFocusReason);
    } else if (hier + 1 < knoepfe.size()) {
        knoepfe[hier + 1]->setFocus(Qt::OtherFocusReason);
    } else {
        nachUnten();
    }
}

void ShellBanner::changeEvent(QEvent *event)
{
    TvFocusScope::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // Running the updates again replaces the texts. Bars that were closed stay closed, since
        // their flags are checked first.
        fernNeu();
        kontoNeu();
        bremseNeu();
    }
}

} // namespace tolvek
