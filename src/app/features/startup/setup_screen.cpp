#include "features/startup/setup_screen.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/config/branding.h"
#include "core/profiles/profile_manager.h"
#include "core/source/m3u_probe.h"
#include "core/utils/detached_task.h"
#include "core/xtream/zugang_probe.h"
#include "features/pairing/pair_pages.h"
#include "features/shared/after_frame.h"
#include "features/shared/box_nr_karte.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/http_warnung.h"
#include "features/shared/lade_ring.h"
#include "features/shared/material_symbol.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_text_field.h"
#include "features/startup/https_umstufung.h"
#include "features/startup/profile_picker_screen.h"
#include "features/startup/start_label.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "root/navigator.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <array>
#include <functional>
#include <utility>

namespace tolvek {

namespace {

constexpr int kSetupTitel = 26;
constexpr int kSetupAbstand = 16;
constexpr int kFeldAbstand = 10;
constexpr int kRingGroesse = 18;
constexpr int kSymbolGroesse = 20;

// A wrapped, left-aligned text of the setup column.
QLabel *setupText(const QString &name, int pixel, qreal deckkraft, QWidget *parent)
{
    QLabel *label = startLabel(name, pixel, deckkraft, parent);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    return label;
}

// The message under a field; hidden while the field is fine.
QLabel *fehlerZeile(const QString &name, QWidget *parent)
{
    QLabel *label = setupText(name, textPixelSize(TextStyle::caption), 1, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, AppAccent::errorColor());
    label->setPalette(palette);
    label->hide();
    return label;
}

// A framed note: a symbol beside a wrapped text.
QFrame *rahmenNotiz(const QString &name, std::optional<MaterialSymbol> symbol, QLabel *text, QWidget *parent)
{
    auto *rahmen = new QFrame(parent);
    rahmen->setObjectName(name);
    rahmen->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::card));
    auto *zeile = new QHBoxLayout(rahmen);
    zeile->setContentsMargins(12, 10, 12, 10);
    zeile->setSpacing(10);
    if (symbol) {
        auto *bild = new TextLabel(rahmen);
        bild->setPixmap(materialPixmap(*symbol, kSymbolGroesse, AppAccent::textColor(), rahmen->devicePixelRatioF()));
        zeile->addWidget(bild, 0, Qt::AlignTop);
    }
    text->setParent(rahmen);
    zeile->addWidget(text, 1);
    return rahmen;
}

// `abschicken`, when given, is what Return in the field does: the last field of each kind sends the form.
TvTextField *setupFeld(const QString &name, const QString &hint, QWidget *parent, bool verdeckt = false,
                       std::function<void()> abschicken = {})
{
    TvTextField::Optionen optionen;
    if (abschicken)
        optionen.onSubmitted = [abschicken = std::move(abschicken)](const QString &) { abschicken(); };
    optionen.hint = hint;
    optionen.outlineRadius = 10;
    optionen.obscureText = verdeckt;
    optionen.textInputAction = TvTextField::TextInputAction::done;
    auto *feld = new TvTextField(std::move(optionen), parent);
    feld->focusStop()->setObjectName(name);
    return feld;
}

void fehlerSetzen(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

// A field's message is about the text it was found for: it goes as soon as that text changes, however it changed.
void fehlerGehtMitFeld(TvTextField *feld, QLabel *fehler)
{
    QObject::connect(feld->editor(), &QLineEdit::textChanged, fehler, [fehler] { fehlerSetzen(fehler, {}); });
}

} // namespace

SetupScreen::SetupScreen(QWidget *parent) : QWidget(parent), m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("SetupScreen"));
    // The screen holds the focus until an arrow key picks the first control: no field opens by itself.
    setFocusPolicy(Qt::StrongFocus);
    setSkipTraversal(this);

    const AppSettings &settings = AppSettings::instance();
    const Branding &branding = Branding::instance();
    const bool fest = branding.lockDomain;

    m_scroll->setObjectName(QStringLiteral("setup-scroll"));
    // The arrow keys move the focus, never the scroll area: it scrolls to the focus.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->installEventFilter(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    aussen->addWidget(m_scroll);

    // In the scroll area from the start: the parts find the message catalogue while they are built.
    auto *flaeche = new QWidget;
    m_scroll->setWidget(flaeche);
    auto *mitte = new QHBoxLayout(flaeche);
    mitte->setContentsMargins(kSetupAbstand, 2 * kSetupAbstand, kSetupAbstand, 2 * kSetupAbstand);
    auto *spalteWidget = new QWidget(flaeche);
    spalteWidget->setObjectName(QStringLiteral("setup-spalte"));
    spalteWidget->setMaximumWidth(kSpalteMax);
    spalteWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    mitte->addStretch(0);
    mitte->addWidget(spalteWidget, 1);
    mitte->addStretch(0);
    auto *spalte = new QVBoxLayout(spalteWidget);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(kSetupAbstand);

    m_titel = setupText(QStringLiteral("setup-titel"), kSetupTitel, 1, spalteWidget);
    QFont titelSchrift = m_titel->font();
    titelSchrift.setWeight(QFont::DemiBold);
    if (const std::optional<QString> familie = branding.fontFamily())
        titelSchrift.setFamily(*familie);
    m_titel->setFont(titelSchrift);
    spalte->addWidget(m_titel);
    spalte->addWidget(new BoxNrKarte(spalteWidget));
    m_intro = setupText(QStringLiteral("setup-intro"), textPixelSize(TextStyle::body), 0.85, spalteWidget);
    spalte->addWidget(m_intro);
    m_quellen = setupText(QStringLiteral("setup-quellen-text"), textPixelSize(TextStyle::caption), 0.85, nullptr);
    spalte->addWidget(rahmenNotiz(QStringLiteral("setup-quellen"), std::nullopt, m_quellen, spalteWidget));

    // The kind selector: checkable buttons managed here, so that the arrow keys move between them and on out of
    // the row instead of changing the kind.
    m_artWahl = new QWidget(spalteWidget);
    m_artWahl->setObjectName(QStringLiteral("setup-art"));
    auto *artZeile = new QHBoxLayout(m_artWahl);
    artZeile->setContentsMargins(0, 0, 0, 0);
    artZeile->setSpacing(8);
    const std::array<std::pair<SourceKind, QString>, 3> arten{{{SourceKind::xtream, QStringLiteral("xtream")},
                                                               {SourceKind::m3u, QStringLiteral("m3u")},
                                                               {SourceKind::stalker, QStringLiteral("mac")}}};
    const std::array<QString, 3> artNamen{QStringLiteral("Xtream"), QStringLiteral("M3U"), QStringLiteral("MAC")};
    for (std::size_t i = 0; i < arten.size(); ++i) {
        auto *knopf = new QPushButton(artNamen[i], m_artWahl);
        knopf->setObjectName(QStringLiteral("setup-art-") + arten[i].second);
        knopf->setCheckable(true);
        knopf->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::outlinedButton));
        const SourceKind art = arten[i].first;
        connect(knopf, &QPushButton::clicked, this, [this, art] { artWaehlen(art); });
        // A checkable button would move the focus along the Tab order on an arrow key: Down would walk the row.
        knopf->installEventFilter(this);
        artZeile->addWidget(knopf, 1);
        m_artKnoepfe.append(knopf);
    }
    // The chosen kind is filled with the accent, as a segmented button shows its selection; focused, it is framed
    // in white like the main button, since a frame in the accent would vanish on its face.
    const AppAccent akzent = AppAccent::byName(ProfileManager::instance().effectiveAccent());
    m_artWahl->setStyleSheet(
        QStringLiteral("QPushButton:checked { background-color: %1; color: %2; border-color: %1; }"
                       " QPushButton:checked:focus { background-color: %3; border: 3px solid white; }")
            .arg(akzent.primary().name(), akzent.background().name(), akzent.primary().lighter(118).name()));
    m_artWahl->setVisible(!fest);
    spalte->addWidget(m_artWahl);

    // Every field exists once and keeps its text; the kind only decides which are shown.
    auto *felder = new QWidget(spalteWidget);
    felder->setObjectName(QStringLiteral("setup-felder"));
    auto *feldSpalte = new QVBoxLayout(felder);
    feldSpalte->setContentsMargins(0, 0, 0, 0);
    feldSpalte->setSpacing(kFeldAbstand);

    const auto abschicken = [this] { formularAbschicken(); };
    m_m3u = setupFeld(QStringLiteral("setup-m3u"), QStringLiteral("http://server.example/liste.m3u"), felder, false,
                      abschicken);
    m_m3uFehler = fehlerZeile(QStringLiteral("setup-m3u-fehler"), felder);
    feldSpalte->addWidget(m_m3u);
    feldSpalte->addWidget(m_m3uFehler);

    m_versiegeltText = setupText(QStringLiteral("setup-versiegelt-text"), textPixelSize(TextStyle::body), 1, nullptr);
    m_versiegelt = rahmenNotiz(QStringLiteral("setup-versiegelt"), MaterialSymbol::lock, m_versiegeltText, felder);
    feldSpalte->addWidget(m_versiegelt);

    m_server = setupFeld(QStringLiteral("setup-server"), QStringLiteral("http://server.example:80"), felder);
    m_serverFehler = fehlerZeile(QStringLiteral("setup-server-fehler"), felder);
    m_httpWarnung = new HttpWarnung(m_server, QStringLiteral("setup-http-warnung"), felder);
    feldSpalte->addWidget(m_server);
    feldSpalte->addWidget(m_serverFehler);
    feldSpalte->addWidget(m_httpWarnung);

    m_mac = setupFeld(QStringLiteral("setup-mac"), QStringLiteral("00:1A:79:12:34:56"), felder, false, abschicken);
    m_mac->setLabel(QStringLiteral("MAC-Adresse"));
    m_macFehler = fehlerZeile(QStringLiteral("setup-mac-fehler"), felder);
    feldSpalte->addWidget(m_mac);
    feldSpalte->addWidget(m_macFehler);

    m_user = setupFeld(QStringLiteral("setup-user"), {}, felder);
    m_userFehler = fehlerZeile(QStringLiteral("setup-user-fehler"), felder);
    feldSpalte->addWidget(m_user);
    feldSpalte->addWidget(m_userFehler);

    m_passwortZeile = new QWidget(felder);
    {
        auto *zeile = new QHBoxLayout(m_passwortZeile);
        zeile->setContentsMargins(0, 0, 0, 0);
        m_password = setupFeld(QStringLiteral("setup-passwort"), {}, m_passwortZeile, true, abschicken);
        zeile->addWidget(m_password, 1);
        m_auge = new QPushButton(m_passwortZeile);
        m_auge->setObjectName(QStringLiteral("setup-passwort-zeigen"));
        connect(m_auge, &QPushButton::clicked, this, [this] { passwortUmschalten(); });
        zeile->addWidget(m_auge, 0, Qt::AlignBottom);
    }
    m_passwortFehler = fehlerZeile(QStringLiteral("setup-passwort-fehler"), felder);
    feldSpalte->addWidget(m_passwortZeile);
    feldSpalte->addWidget(m_passwortFehler);
    spalte->addWidget(felder);
    for (const auto &[feld, fehler] :
         {std::pair{m_m3u, m_m3uFehler}, std::pair{m_server, m_serverFehler}, std::pair{m_mac, m_macFehler},
          std::pair{m_user, m_userFehler}, std::pair{m_password, m_passwortFehler}})
        fehlerGehtMitFeld(feld, fehler);

    m_weiter = new QPushButton(spalteWidget);
    m_weiter->setObjectName(QStringLiteral("setup-weiter"));
    m_weiter->setLayoutDirection(Qt::RightToLeft); // the arrow after the text
    fuelle(m_weiter);
    m_weiterRing = new LadeRing(m_weiter);
    m_weiterRing->setFixedSize(kRingGroesse, kRingGroesse);
    m_weiterRing->hide();
    connect(m_weiter, &QPushButton::clicked, this, [this] { startDetached(weiter()); });
    spalte->addWidget(m_weiter);

    m_koppeln = new QPushButton(spalteWidget);
    m_koppeln->setObjectName(QStringLiteral("setup-koppeln"));
    m_koppeln->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::outlinedButton));
    m_koppeln->setIcon(materialIcon(MaterialSymbol::qrCode, AppAccent::textColor()));
    m_koppeln->setVisible(!fest);
    connect(m_koppeln, &QPushButton::clicked, this, [this] { startDetached(koppeln()); });
    spalte->addWidget(m_koppeln);

    m_ohneZugang = new QPushButton(spalteWidget);
    m_ohneZugang->setObjectName(QStringLiteral("setup-ohne-zugang"));
    m_ohneZugang->setFlat(true);
    connect(m_ohneZugang, &QPushButton::clicked, this, [this] { startDetached(ohneZugangWeiter()); });
    spalte->addWidget(m_ohneZugang);
    m_ohneZugangHinweis =
        setupText(QStringLiteral("setup-ohne-zugang-hinweis"), textPixelSize(TextStyle::caption), 0.6, spalteWidget);
    m_lokalHinweis =
        setupText(QStringLiteral("setup-lokal-hinweis"), textPixelSize(TextStyle::caption), 0.6, spalteWidget);
    spalte->addSpacing(-kSetupAbstand / 2);
    spalte->addWidget(m_ohneZugangHinweis);
    spalte->addWidget(m_lokalHinweis);
    spalte->addStretch(1);

    // The stored access prefills the Xtream fields (for a stored portal: its address and MAC), unless the line is
    // sealed: a sealed address must not show when the user picks another kind.
    if (!settings.lineVerborgen()) {
        m_server->setText(settings.xtreamHost);
        m_user->setText(settings.xtreamUsername.text());
        m_password->setText(settings.xtreamPassword.text());
    }
    retranslate();
    augeZeigen();
    setBeschaeftigt(false);
    artWaehlen(SourceKind::xtream);
}

SetupScreen::~SetupScreen() = default;

void SetupScreen::artWaehlen(SourceKind art)
{
    if (Branding::instance().lockDomain)
        art = SourceKind::xtream;
    m_art = art;
    const std::array<SourceKind, 3> reihe{SourceKind::xtream, SourceKind::m3u, SourceKind::stalker};
    for (qsizetype i = 0; i < m_artKnoepfe.size(); ++i)
        m_artKnoepfe[i]->setChecked(reihe[std::size_t(i)] == art);
    felderZeigen();
}

void SetupScreen::felderZeigen()
{
    const bool fest = Branding::instance().lockDomain;
    const bool versiegelt = m_art == SourceKind::xtream && AppSettings::instance().lineVerborgen();
    const bool xtream = m_art == SourceKind::xtream && !versiegelt;
    const bool stalker = m_art == SourceKind::stalker;
    m_m3u->setVisible(m_art == SourceKind::m3u);
    m_versiegelt->setVisible(versiegelt);
    m_server->setVisible((xtream || stalker) && !fest);
    m_mac->setVisible(stalker);
    m_user->setVisible(xtream);
    m_passwortZeile->setVisible(xtream);
    // Messages belong to the fields of the kind they were found for.
    for (QLabel *fehler : {m_serverFehler, m_macFehler, m_userFehler, m_passwortFehler, m_m3uFehler})
        fehlerSetzen(fehler, {});
    m_httpWarnung->folgen();
}

void SetupScreen::passwortUmschalten()
{
    m_passwortSichtbar = !m_passwortSichtbar;
    augeZeigen();
}

void SetupScreen::augeZeigen()
{
    m_password->editor()->setEchoMode(m_passwortSichtbar ? QLineEdit::Normal : QLineEdit::Password);
    m_auge->setToolTip(m_passwortSichtbar ? QStringLiteral("Passwort verbergen") : QStringLiteral("Passwort anzeigen"));
    m_auge->setIcon(materialIcon(m_passwortSichtbar ? MaterialSymbol::visibilityOff : MaterialSymbol::visibility,
                                 AppAccent::textColor()));
}

void SetupScreen::setBeschaeftigt(bool an)
{
    m_beschaeftigt = an;
    m_weiterRing->setVisible(an);
    if (an)
        m_weiterRing->move(m_weiter->width() - kRingGroesse - 14, (m_weiter->height() - kRingGroesse) / 2);
    m_weiter->setIcon(an ? QIcon() : materialIcon(MaterialSymbol::arrowForward, AppAccent::textColor()));
    m_weiter->setEnabled(!an);
    m_koppeln->setEnabled(!an);
    m_ohneZugang->setEnabled(!an);
}

SetupEingaben SetupScreen::eingaben() const
{
    SetupEingaben e;
    e.art = m_art;
    e.server = m_server->text();
    e.user = m_user->text();
    e.password = m_password->text();
    e.m3u = m_m3u->text();
    e.mac = m_mac->text();
    e.lockDomain = Branding::instance().lockDomain;
    e.lineVerborgen = AppSettings::instance().lineVerborgen();
    return e;
}

bool SetupScreen::formularPruefen()
{
    const SetupPruefung p = pruefeSetup(eingaben());
    const L l = L::of(this);
    fehlerSetzen(m_serverFehler, setupFehlerText(l, p.server));
    fehlerSetzen(m_macFehler, setupFehlerText(l, p.mac));
    fehlerSetzen(m_userFehler, setupFehlerText(l, p.user));
    fehlerSetzen(m_passwortFehler, setupFehlerText(l, p.password));
    fehlerSetzen(m_m3uFehler, setupFehlerText(l, p.m3u));
    return p.ok();
}

QCoro::Task<> SetupScreen::weiter()
{
    if (m_beschaeftigt || !formularPruefen())
        co_return;
    // The verdict on the last try is over: it would still stand over the next screen when this one goes through.
    Messenger::instance().schliessen();
    // The screen takes the focus back from the field, which closes the on-screen keyboard.
    setFocus(Qt::OtherFocusReason);
    setBeschaeftigt(true);
    const QPointer<SetupScreen> self = this;
    const SetupEingaben e = eingaben();
    AppSettings &settings = AppSettings::instance();
    const Branding &branding = Branding::instance();

    if (e.art == SourceKind::xtream && e.lineVerborgen) {
        zumProfilwaehler();
        co_return;
    }
    if (e.art == SourceKind::m3u) {
        // An address that answers no playlist would fail at every start: it is not stored.
        const bool playlist = co_await M3uProbe::antwortetPlaylist(e.m3u);
        if (!self)
            co_return;
        if (!playlist) {
            nichtAngenommen(L::of(this).m3uNichtErreichbar(), m_m3u);
            co_return;
        }
        const bool gespeichert = co_await settings.saveM3u(e.m3u);
        if (self)
            nachDemSpeichern(gespeichert);
        co_return;
    }
    if (e.art == SourceKind::stalker) {
        const QString portal = co_await httpsWennMoeglich(e.server);
        if (!self)
            co_return;
        const bool gespeichert = co_await settings.saveStalker(e.mac, portal);
        if (self)
            nachDemSpeichern(gespeichert);
        co_return;
    }

    QString server = branding.hiddenDomain;
    if (!branding.lockDomain) {
        server = co_await httpsWennMoeglich(e.server);
        if (!self)
            co_return;
    }
    // The probe checks exactly what is stored afterwards.
    const QString user = e.user.trimmed();
    const QString password = e.password.trimmed();
    const ZugangBefund befund = co_await ZugangProbe::pruefe(server, password, user);
    if (!self)
        co_return;
    if (befund != ZugangBefund::gut) {
        const L l = L::of(this);
        QString text = l.zugangNichtErreichbar();
        if (befund == ZugangBefund::adresseUnlesbar)
            text = l.setServerUrlUnlesbar();
        else if (befund == ZugangBefund::abgelehnt)
            text = l.zugangAbgelehnt();
        nichtAngenommen(text, befund == ZugangBefund::abgelehnt ? m_password : m_server);
        co_return;
    }
    AccessOptions optionen;
    if (branding.lockDomain) {
        optionen.hosts = branding.hiddenDomains;
        optionen.anzeige = branding.domainShow;
    }
    const bool gespeichert = co_await settings.saveAccess(server, password, user, std::move(optionen));
    if (self)
        nachDemSpeichern(gespeichert);
}

void SetupScreen::nichtAngenommen(const QString &text, TvTextField *korrigieren)
{
    setBeschaeftigt(false);
    Messenger::instance().zeigen(text, kHinweisMs);
    // The field to correct takes the focus back, not the first control at the top of the column.
    if (korrigieren->isVisible()) {
        korrigieren->focusStop()->setFocus(Qt::OtherFocusReason);
        m_scroll->ensureWidgetVisible(korrigieren);
    }
}

void SetupScreen::formularAbschicken()
{
    // On a television the keyboard's done key ends the field; the remote goes on to Next.
    if (!AppSettings::instance().tvMode)
        startDetached(weiter());
}

QCoro::Task<> SetupScreen::koppeln()
{
    if (m_beschaeftigt)
        co_return;
    const QPointer<SetupScreen> self = this;
    const bool empfangen = co_await PairPages::instance().empfangen(this, false);
    if (self && empfangen)
        zumProfilwaehler();
}

QCoro::Task<> SetupScreen::ohneZugangWeiter()
{
    if (m_beschaeftigt)
        co_return;
    const QPointer<SetupScreen> self = this;
    setBeschaeftigt(true);
    const bool gespeichert = co_await AppSettings::instance().setzeOhneZugang();
    if (self)
        nachDemSpeichern(gespeichert);
}

// A choice that did not reach the disk would be asked for again at the next start without a word: the screen
// stays and says so.
void SetupScreen::nachDemSpeichern(bool gespeichert)
{
    if (gespeichert) {
        zumProfilwaehler();
        return;
    }
    setBeschaeftigt(false);
    Messenger::instance().zeigen(L::of(this).zugangNichtGespeichert(), kHinweisMs);
}

void SetupScreen::zumProfilwaehler()
{
    if (!isVisible())
        return;
    Navigator::instance().replaceAll([](QWidget *parent) { return new ProfilePickerScreen(parent); });
}

bool SetupScreen::pfeil(int key)
{
    const std::optional<FocusDirection> richtung = directionOfKey(key);
    if (!richtung)
        return false;
    QWidget *fokus = QApplication::focusWidget();
    if (!fokus || !isAncestorOf(fokus) || !isTraversable(fokus)) {
        // Nothing of the column has the focus yet: the first control takes it.
        const QList<QWidget *> ziele = traversableDescendants(this);
        if (!ziele.isEmpty()) {
            ziele.first()->setFocus(Qt::OtherFocusReason);
            m_scroll->ensureWidgetVisible(ziele.first());
        }
    } else {
        moveFocusDirectional(this, *richtung);
    }
    return true;
}

bool SetupScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The scroll area would scroll on the arrow keys that bubble up from the column, and the kind buttons would
    // follow the Tab order; the keys move the focus by the screen's own rule instead.
    const bool pfeilZiel = watched == m_scroll || m_artKnoepfe.contains(qobject_cast<QPushButton *>(watched));
    if (pfeilZiel && event->type() == QEvent::KeyPress && pfeil(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QWidget::eventFilter(watched, event);
}

void SetupScreen::keyPressEvent(QKeyEvent *event)
{
    if (pfeil(event->key())) {
        event->accept();
        return;
    }
    // Opened over other pages (a load error's way to the account details), Back returns to them; at the first
    // start there is nothing to return to.
    const bool zurueck = event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back;
    if (zurueck && Navigator::instance().depth() > 1 && Navigator::instance().top() == this) {
        event->accept();
        Navigator::instance().pop();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SetupScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The screen itself takes the keys until the first arrow: no control is picked for the user, also not the one
    // the window's activation hands the focus to.
    if (!std::exchange(m_gezeigt, true))
        afterFrame(this, [this] { setFocus(Qt::OtherFocusReason); });
}

void SetupScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void SetupScreen::retranslate()
{
    const L l = L::of(this);
    m_titel->setText(l.shWelcomeTo(Branding::instance().appName));
    m_intro->setText(l.shSetupIntro());
    m_quellen->setText(l.quellenHinweis());
    m_versiegeltText->setText(l.setLineVersiegelt());
    m_m3u->setLabel(l.setM3uUrlLabel());
    m_server->setLabel(l.setFieldServerUrl());
    m_user->setLabel(l.setFieldUsername());
    m_password->setLabel(l.setbVpnPasswordLabel());
    m_weiter->setText(l.shNext());
    m_koppeln->setText(l.shPairWithPhone());
    m_ohneZugang->setText(l.shSetupSkip());
    m_ohneZugangHinweis->setText(l.shSetupSkipHint());
    m_lokalHinweis->setText(l.shCredentialsLocalHint());
}

} // namespace tolvek
