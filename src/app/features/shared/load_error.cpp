#include "features/shared/load_error.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/diagnostics/crash_log.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/mask.h"
#include "core/vpn/vpn_service.h"
#include "core/vpn/vpn_sperre.h"
#include "features/shared/after_frame.h"
#include "features/shared/fehler_ansicht.h"
#include "features/shared/focus_wrap.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/material_symbol.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"
#include "player/player_controller.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kSymbol = 48;
constexpr int kSpalte = 640;
constexpr int kVpnSperrStatus = 403;

/// The server as the customer may see it; for a playlist its address, without access data.
QString serverText(const L &l)
{
    const AppSettings &settings = AppSettings::instance();
    if (settings.sourceKind == SourceKind::m3u && !settings.m3uUrl.text().trimmed().isEmpty())
        return fehlerTextFuerKunden(settings.m3uUrl.text().trimmed());
    if (settings.xtreamHost.trimmed().isEmpty())
        return l.shNotSet();
    if (!settings.adressenVerdeckt())
        return settings.xtreamHost;
    const QString kunde = settings.hauptAdresseFuerKunde();
    return kunde.isEmpty() ? QStringLiteral("***") : kunde;
}

// The user's message for a failure of the transport, of its kind; none for any other failure, which shows its own
// text. The messages that send the user to the account details are only for the provider's server.
std::optional<QString> transportMeldung(const L &l, const QString &text, bool anbieter)
{
    switch (playerFehlerArt(text)) {
    case PlayerFehlerArt::keineVerbindung:
    case PlayerFehlerArt::quelleAntwortetNicht:
        return l.ladeFehlerKeineAntwort();
    case PlayerFehlerArt::abgelehnt:
        if (anbieter)
            return l.ladeFehlerAbgelehnt();
        break;
    case PlayerFehlerArt::nichtGefunden:
        if (anbieter)
            return l.ladeFehlerNichtGefunden();
        break;
    case PlayerFehlerArt::hevcOhneGpu:
    case PlayerFehlerArt::nichtAbspielbar:
        break;
    }
    return std::nullopt;
}

// The user's message for a failure that says more than its transport's kind: a reply that broke off in its body, and
// a provider's list request answered by something that is no list (of a disabled or expired account, or else).
std::optional<QString> meldungFuer(const L &l, const LadeFehler &fehler, const QString &text, bool anbieter)
{
    if (fehler.transport && fehler.transport->abgerissen())
        return l.ladeFehlerAbgerissen();
    if (anbieter && fehler.text == ProviderError::kZugangInaktiv)
        return l.ladeFehlerZugangInaktiv();
    if (anbieter && fehler.text == ProviderError::kKeineListe)
        return l.ladeFehlerKeineListe();
    return transportMeldung(l, text, anbieter);
}

} // namespace

LadeFehler ladeFehlerAus(const ProviderError &error)
{
    return LadeFehler{.text = error.message, .transport = error.http};
}

LadeFehlerArt ladeFehlerArt(const LadeFehler &fehler, const QString &text)
{
    const std::optional<HttpAntwort> &antwort = fehler.antwort;
    if (VpnService::instance().stage.value() == VpnStage::connected && antwort && !antwort->ok() &&
        antwort->status == kVpnSperrStatus)
        return LadeFehlerArt::vpnSperre;
    // Name resolution and connection failures as the platforms word them, Qt's "Host … not found" included.
    static const QRegularExpression hostFehlt(QStringLiteral("\\bhost\\b.*\\bnot found\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QString klein = text.toLower();
    if (text.contains(QLatin1String("errno = 7")) || text.contains(QLatin1String("errno=7")) ||
        klein.contains(QLatin1String("failed host lookup")) || klein.contains(QLatin1String("no address associated")) ||
        hostFehlt.match(text).hasMatch())
        return LadeFehlerArt::keineVerbindung;
    return LadeFehlerArt::sonstiges;
}

QString spielerFehlerText(const MessageTexts &t, const QString &fehler)
{
    switch (playerFehlerArt(fehler)) {
    case PlayerFehlerArt::hevcOhneGpu:
        return t.playerHevcOhneGpu();
    case PlayerFehlerArt::quelleAntwortetNicht:
        // A portal that does not answer is told as the lists tell a server that does not answer.
        return t.ladeFehlerKeineAntwort();
    case PlayerFehlerArt::keineVerbindung:
        return t.liveErrorNoConnection();
    case PlayerFehlerArt::abgelehnt:
        return t.liveErrorRefused();
    case PlayerFehlerArt::nichtGefunden:
        return t.liveErrorNotFound();
    case PlayerFehlerArt::nichtAbspielbar:
        break;
    }
    return t.liveErrorNotPlayable();
}

std::function<void()> &LoadError::zugangAktion()
{
    static std::function<void()> aktion;
    return aktion;
}

void LoadError::zugangEinsetzen(std::function<void()> aktion)
{
    zugangAktion() = std::move(aktion);
}

LoadError::LoadError(const LadeFehler &fehler, std::function<void()> retry, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("load-error"));
    const L l = L::of(this);
    const QString text = fehlerTextFuerKunden(fehler.text);
    m_art = ladeFehlerArt(fehler, text);
    // The screen says what kind of failure it was; the line itself stays in the log and in the details.
    CrashLog::note(QStringLiteral("LADEFEHLER: ") + maskiereZugangsdaten(fehler.text));

    // The details' header and the retry button form an arrow-key group of their own.
    auto *gruppe = new QWidget;
    auto *aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    aussen->addWidget(new FocusWrap(gruppe, this));
    QVBoxLayout *spalte = mittelSpalte(gruppe, kSpalte);
    QWidget *flaeche = spalte->parentWidget();

    MaterialSymbol symbol = MaterialSymbol::errorOutline;
    QString titel = l.shLoadFailedTitle();
    QString erklaerung = text;
    switch (m_art) {
    case LadeFehlerArt::vpnSperre: {
        symbol = MaterialSymbol::vpnLock;
        titel = l.shVpnBlockedTitle();
        const std::optional<QString> code = sperrcodeAus(*fehler.antwort);
        erklaerung =
            code ? QStringLiteral("Cloudflare %1\n\n%2").arg(*code, l.shVpnBlockedHint()) : l.shVpnBlockedHint();
        break;
    }
    case LadeFehlerArt::keineVerbindung:
        symbol = MaterialSymbol::wifiOff;
        titel = l.shNoNetworkToServer();
        erklaerung = fehler.andererDienst ? text : l.shDnsHint();
        break;
    case LadeFehlerArt::sonstiges:
        break;
    }
    // Another server's failure never sends the user to the provider's account.
    const bool anbieter = !fehler.server && !fehler.andererDienst;
    const std::optional<QString> meldung = fehler.andererDienst || m_art != LadeFehlerArt::sonstiges
                                               ? std::nullopt
                                               : meldungFuer(l, fehler, text, anbieter);
    if (meldung)
        erklaerung = *meldung;

    auto *bild = new TextLabel(flaeche);
    bild->setObjectName(QStringLiteral("load-error-symbol"));
    bild->setProperty("symbol", static_cast<int>(symbol));
    bild->setPixmap(materialPixmap(symbol, kSymbol, AppAccent::errorColor(), devicePixelRatioF()));
    bild->setAlignment(Qt::AlignCenter);
    spalte->addWidget(bild);
    spalte->addWidget(textLabel(titel, QStringLiteral("load-error-titel"), TextStyle::title, flaeche, Qt::AlignCenter));
    spalte->addWidget(textLabel(l.shServerLabel(fehler.server.value_or(serverText(l))),
                                QStringLiteral("load-error-server"), TextStyle::body, flaeche, Qt::AlignCenter));
    if (meldung)
        spalte->addWidget(
            textLabel(erklaerung, QStringLiteral("load-error-erklaerung"), TextStyle::body, flaeche, Qt::AlignCenter));
    else if (m_art == LadeFehlerArt::sonstiges && !fehler.andererDienst)
        spalte->addWidget(textLabel(erklaerung, QStringLiteral("load-error-erklaerung"), TextStyle::caption, flaeche,
                                    Qt::AlignCenter));
    else
        spalte->addWidget(textLabel(erklaerung, QStringLiteral("load-error-erklaerung"), TextStyle::body, flaeche));

    // The header is a focus stop, so that the remote opens the details too; the text itself is for reading and
    // copying, and the arrow keys pass over it.
    auto *aufklappen = new QToolButton(flaeche);
    aufklappen->setObjectName(QStringLiteral("load-error-details"));
    aufklappen->setText(l.shTechnicalDetails());
    aufklappen->setCheckable(true);
    aufklappen->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    aufklappen->setArrowType(Qt::RightArrow);
    aufklappen->setAutoRaise(true);
    aufklappen->setFocusPolicy(Qt::StrongFocus);
    auto *details = textLabel(text, QStringLiteral("load-error-details-text"), TextStyle::caption, flaeche,
                              Qt::AlignLeft | Qt::AlignTop);
    details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    details->setFocusPolicy(Qt::NoFocus);
    details->hide();
    connect(aufklappen, &QToolButton::toggled, details, [aufklappen, details](bool offen) {
        aufklappen->setArrowType(offen ? Qt::DownArrow : Qt::RightArrow);
        details->setVisible(offen);
    });
    spalte->addWidget(aufklappen);
    spalte->addWidget(details);

    m_retry = new QPushButton(l.actionRetry(), flaeche);
    m_retry->setObjectName(QStringLiteral("load-error-retry"));
    m_retry->setFocusPolicy(Qt::StrongFocus);
    fuelle(m_retry);
    setSymbol(m_retry, MaterialSymbol::refresh,
              AppAccent::byName(ProfileManager::instance().effectiveAccent()).onPrimary());
    connect(m_retry, &QPushButton::clicked, this, [retry = std::move(retry)] {
        if (retry)
            retry();
    });
    spalte->addSpacing(8);
    spalte->addWidget(m_retry, 0, Qt::AlignCenter);
    // A wrong or outdated access fails again at every start: the way to correct it is on the page. Another server's
    // failure is not the access's.
    if (anbieter && zugangAktion()) {
        auto *zugang = new QPushButton(l.setAccess(), flaeche);
        zugang->setObjectName(QStringLiteral("load-error-zugang"));
        zugang->setFocusPolicy(Qt::StrongFocus);
        setSymbol(zugang, MaterialSymbol::settings);
        connect(zugang, &QPushButton::clicked, this, [] {
            if (const std::function<void()> aktion = zugangAktion())
                aktion();
        });
        spalte->addWidget(zugang, 0, Qt::AlignCenter);
    }
    spalte->addStretch();
}

void LoadError::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_gezeigt)
        return;
    m_gezeigt = true;
    // Once after the first frame and once after the next, so that a screen that settles its own focus in its
    // first frame does not keep it.
    afterFrame(this, [this] {
        fokussiere();
        afterFrame(this, [this] { fokussiere(); });
    });
}

void LoadError::fokussiere()
{
    m_retry->setFocus(Qt::OtherFocusReason);
}

} // namespace tolvek
