/*
 * Shows the root of the settings as a list of rows, or a single card while the profile's access
 * asks for a PIN. `aufbauen` is the one place that makes the list: it reads profiles, settings and
 * texts afresh and replaces the old list whole, so whatever changes one of them calls it again. A
 * row starts a detached coroutine that opens a page, waits for it to close, rebuilds and puts the
 * focus back by the row's object name. `m_entsperrt` is set by `entsperren` and dropped by
 * `sperren` when the active section changes, which also closes pages above this one if access
 * still needs the PIN.
 */
#include "features/settings/settings_screen.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/profiles/profile.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/detached_task.h"
#include "features/settings/bild_rand_beschreibung.h"
#include "features/settings/bild_rand_screen.h"
#include "features/settings/lizenzen_screen.h"
#include "features/settings/profile_detail_screen.h"
#include "features/settings/profiles_settings_screen.h"
#include "features/settings/settings_row.h"
#include "features/settings/settings_symbole.h"
#include "features/settings/settings_ziele.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/hover_shade.h"
#include "features/shared/pin_dialog.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_content_area.h"
#include "features/shared/tv_focus_registry.h"
#include "features/support/support_abzeichen.h"
#include "l10n/app_localizations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

const QString kSettingsBereich = QStringLiteral("settings");
// Object name of whichever widget is the first entry. It replaces that widget's own name, so a
// lookup under the old name finds nothing and falls back to `m_erster`, the same widget.
const QString kSettingsErster = QStringLiteral("settings-first");
constexpr int kSettingsKartenRadius = 12;

QColor settingsGedaempft(qreal deckkraft)
{
    QColor farbe = AppAccent::textColor();
    farbe.setAlphaF(float(deckkraft));
    return farbe;
}

QLabel *settingsSymbol(MaterialSymbol symbol, int groesse, const QColor &farbe, QWidget *parent)
{
    auto *bild = new QLabel(parent);
    // The pixmap is fixed in colour and resolution here; a new accent or screen shows only once
    // the label is made again.
    bild->setPixmap(materialPixmap(symbol, groesse, farbe, parent->devicePixelRatioF()));
    bild->setAttribute(Qt::WA_TransparentForMouseEvents);
    return bild;
}

/// The locked view's one card: a lock, the title, the explanation wrapped below it and a chevron. OK or a click
/// presses it.
class SperrKarte final : public QAbstractButton
{
public:
    SperrKarte(const QString &titel, const QString &text, QWidget *parent) : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        auto *zeile = new QHBoxLayout(this);
        zeile->setContentsMargins(16, 14, 12, 14);
        zeile->setSpacing(16);
        zeile->addWidget(settingsSymbol(MaterialSymbol::lock, 28, AppAccent::textColor(), this), 0, Qt::AlignVCenter);
        auto *texte = new QVBoxLayout;
        texte->setSpacing(4);
        QLabel *kopf = textLabel(titel, QStringLiteral("settings-gesperrt-titel"), TextStyle::heading, this);
        QFont fett = kopf->font();
        fett.setWeight(QFont::DemiBold);
        kopf->setFont(fett);
        texte->addWidget(kopf);
        texte->addWidget(textLabel(text, QStringLiteral("settings-gesperrt-text"), TextStyle::body, this,
                                   Qt::AlignLeft | Qt::AlignVCenter, settingsGedaempft(0.7)));
        // The labels cover most of the card; a click on them has to reach the button below.
        for (QLabel *l : findChildren<QLabel *>())
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
        zeile->addLayout(texte, 1);
        zeile->addWidget(settingsSymbol(MaterialSymbol::chevronRight, 24, settingsGedaempft(0.6), this), 0,
                         Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter maler(this);
        maler.setRenderHint(QPainter::Antialiasing);
        maler.setPen(Qt::NoPen);
        // The accent is looked up at each paint, so a repaint is enough to follow a change of it.
        maler.setBrush(AppAccent::byName(ProfileManager::instance().effectiveAccent()).surface());
        maler.drawRoundedRect(QRectF(rect()), kSettingsKartenRadius, kSettingsKartenRadius);
        paintHover(maler, this, kSettingsKartenRadius);
    }
};

} // namespace

// `zurueck` may be empty, as when nothing lies behind this page; the arrow is then hidden. The
// base class's own click handler stays connected and pops only while this page is the top route.
SettingsScreen::SettingsScreen(std::function<void()> zurueck, QWidget *parent)
    : SettingsPage(QStringLiteral("settings-root"), parent), m_zurueck(std::move(zurueck))
{
    QToolButton *zurueckKnopf = backButton();
    zurueckKnopf->setVisible(bool(m_zurueck));
    if (m_zurueck)
        connect(zurueckKnopf, &QToolButton::clicked, this, [this] { m_zurueck(); });

    QVBoxLayout *spalte = nullptr;
    QWidget *flaeche = scrollingColumn(spalte);
    m_spalte = spalte;
    m_inhalt = new TvContentArea(kSettingsBereich, flaeche, this);
    m_inhalt->installEventFilter(this);
    body()->addWidget(m_inhalt);

    // A change of section ends an unlock, while a new profile revision just rebuilds and leaves
    // `m_entsperrt` as it is.
    connect(&activeSection(), &ObservableSignal::changed, this, [this] { sperren(); });
    connect(&ProfileManager::instance().leisteRevision, &ObservableSignal::changed, this, [this] { aufbauen(); });
    aufbauen();
}

SettingsScreen::~SettingsScreen()
{
    TvFocusRegistry::unregisterCategory(kSettingsBereich, FocusNode(m_erster.data()));
}

// Builds the new list completely before the old one goes, then hands over the entry for the remote
// and the focus. Without texts it returns early and leaves everything as it was; a language change
// tries again. It may be called at any time, also from within a row's press.
void SettingsScreen::aufbauen()
{
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    const L &t = *texte;
    const ProfileManager &profile = ProfileManager::instance();
    const QList<Profile> alle = profile.profiles();
    const Profile aktiv = profile.active();
    const EinstellungenZugang zugang = einstellungenZugang(aktiv, alle);
    // The unlock counts only where a PIN is asked for, so the flag can be stale without harm for
    // profiles with open access.
    m_gesperrt = zugang == EinstellungenZugang::nurMitPin && !m_entsperrt;
    setTitle(t.navSettings());
    backButton()->setToolTip(t.actionBack());

    // The row with the focus, to give it back to the same row of the new list.
    QString fokusZeile;
    // Has to be read before the old list is hidden below, because hiding a widget with the focus
    // moves the focus elsewhere. Only the name is kept, since the widget itself is about to go.
    if (QWidget *fokus = QApplication::focusWidget(); fokus && m_liste && m_liste->isAncestorOf(fokus))
        fokusZeile = fokus->objectName();

    auto *liste = new QWidget;
    auto *zeilen = new QVBoxLayout(liste);
    zeilen->setContentsMargins(0, 0, 0, 0);
    zeilen->setSpacing(4);
    QWidget *erster = nullptr;

    const auto zeile = [&](const QString &name, std::optional<MaterialSymbol> symbol, const QString &titel,
                           const QString &unterzeile) {
        auto *row = new SettingsRow(SettingsRow::Art::weiter, name, liste, symbol);
        row->setText(titel);
        row->setZeile(unterzeile);
        zeilen->addWidget(new FocusRing(row, liste));
        return row;
    };
    const auto ziel = [&](SettingsZiel z, std::optional<MaterialSymbol> symbol, const QString &titel,
                          const QString &unterzeile) {
        SettingsRow *row = zeile(QStringLiteral("settings-") + settingsZielName(z), symbol, titel, unterzeile);
        const QString name = row->objectName();
        // The name is captured as text, not the row: by the time the opened page closes, a rebuild
        // may have deleted the row.
        connect(row, &SettingsRow::clicked, this,
                [this, z, titel, name] { startDetached(oeffnen(settingsZielRoute(z, titel), name)); });
        return row;
    };

    if (m_gesperrt) {
        erster = sperrAnsicht(t, liste);
        zeilen->addWidget(new FocusRing(erster, liste, kSettingsKartenRadius));
    } else {
        // One warning card at most: the notice about open access goes before the one that lists
        // the profiles in `luecke`, joined as "A, B".
        const QList<Profile> luecke = kinderschutzLuecke(aktiv, alle);
        if (zugang == EinstellungenZugang::offenMitHinweis) {
            zeilen->addWidget(warnKarte(t.kinderschutzOffenText(), t.kinderschutzOffenTitel(), liste, erster));
        } else if (!luecke.isEmpty()) {
            QStringList namen;
            for (const Profile &p : luecke)
                namen << p.name;
            zeilen->addWidget(warnKarte(t.kinderschutzLueckeText(namen.join(QStringLiteral(", "))),
                                        t.kinderschutzLueckeTitel(), liste, erster));
        }
        if (erster)
            zeilen->addSpacing(8);

        const AppSettings &einst = AppSettings::instance();
        SettingsRow *aufnahmen =
            ziel(SettingsZiel::aufnahmen, kSymbolFolder, t.navRecordings(),
                 einst.recordingsPath.value_or(t.setRecordingsDefaultPath(QStringLiteral("IPTV-Aufnahmen"))));
        // With a warning card, its PIN row is already the first entry; otherwise this row is.
        // Together with the locked card this leaves `erster` set on every path, which the code
        // below relies on.
        if (!erster)
            erster = aufnahmen;
        if (einst.tvMode) {
            SettingsRow *rand = zeile(QStringLiteral("settings-bildrand"), kSymbolCropFree, t.bildRandTitel(),
                                      bildRandBeschreibung(t, einst.bildRand.value()));
            connect(rand, &SettingsRow::clicked, this, [this] { startDetached(bildRandOeffnen()); });
        }
        // Fixed texts, not messages.
        ziel(SettingsZiel::extras, kSymbolInterests, t.setExtraContent(),
             einst.radio ? QStringLiteral("Radio") : QStringLiteral("alles aus"));
        ziel(SettingsZiel::hilfe, kSymbolHelp, t.hilfeTitle(), t.hilfeSettingsSubtitle());
        SettingsRow *zugaenge =
            ziel(SettingsZiel::zugaenge, std::nullopt, t.setLicensesAndAccess(), t.setLicensesAndAccessSubtitle());
        // The row was made without a symbol, because a symbol would be painted in the very place
        // this widget takes.
        zugaenge->setAnfang(new SupportAbzeichen(kSymbolVpnKey));
        SettingsRow *lizenzen = zeile(QStringLiteral("settings-lizenzen"), kSymbolDescription, t.setOssLicenses(),
                                      t.setOssLicensesSubtitle());
        connect(lizenzen, &SettingsRow::clicked, this, [this] {
            startDetached(oeffnen([](QWidget *parent) { return new LizenzenScreen(parent); },
                                  QStringLiteral("settings-lizenzen")));
        });
        SettingsRow *profilZeile = zeile(QStringLiteral("settings-profile"), kSymbolPeople, t.profiles(),
                                         t.setProfilesSubtitle(aktiv.name, alle.size()));
        connect(profilZeile, &SettingsRow::clicked, this, [this] {
            startDetached(oeffnen([](QWidget *parent) { return new ProfilesSettingsScreen(parent); },
                                  QStringLiteral("settings-profile")));
        });
        ziel(SettingsZiel::support, kSymbolSupportAgent, t.supTitle(), t.setSupportGroupSubtitle());
        ziel(SettingsZiel::wiedergabe, kSymbolPlayCircle, t.setPlayback(), t.setPlaybackSubtitle());

        zeilen->addSpacing(16);
        const auto fussnote = [&](const QString &text, const QString &name) {
            QLabel *label = textLabel(text, name, TextStyle::caption, liste, Qt::AlignHCenter | Qt::AlignVCenter,
                                      settingsGedaempft(0.55));
            label->setContentsMargins(16, 6, 16, 6);
            zeilen->addWidget(label);
        };
        fussnote(t.quellenHinweis(), QStringLiteral("settings-quellen"));
        fussnote(t.setVersionFooter(LizenzenScreen::anwendungsName(t), QStringLiteral(TOLVEK_VERSION)),
                 QStringLiteral("settings-version"));
    }
    // Done after the rows are connected: the first row's handler still holds its former name, and
    // `oeffnen` reaches the row through its fallback to `m_erster`.
    erster->setObjectName(kSettingsErster);

    if (m_liste) {
        // The old list may hold the row whose press got here: it goes once the press is over.
        m_liste->hide();
        // Leaves the column at once, so the old list takes no space beside the new one and its
        // rows are no longer found below this page while the deletion waits for the event loop.
        m_liste->setParent(nullptr);
        m_liste->deleteLater();
    }
    m_liste = liste;
    m_spalte->addWidget(liste);
    m_erster = erster;
    TvFocusRegistry::registerCategory(kSettingsBereich, FocusNode(erster));
    // Runs only if the focus was inside the old list, so a rebuild in the background takes it from
    // nobody. A row that no longer exists, such as any but the first after locking, passes it to
    // the first entry.
    if (!fokusZeile.isEmpty()) {
        QWidget *wieder = liste->findChild<QWidget *>(fokusZeile);
        (wieder ? wieder : erster)->setFocus(Qt::OtherFocusReason);
    }
}

QWidget *SettingsScreen::sperrAnsicht(const L &texte, QWidget *parent)
{
    auto *karte = new SperrKarte(texte.kinderschutzGesperrtTitel(), texte.kinderschutzGesperrtText(), parent);
    connect(karte, &QAbstractButton::clicked, this, [this] { startDetached(entsperren()); });
    return karte;
}

// Besides returning the card, it sets `eintrag` to the PIN row, which the caller takes as the
// first entry of the list.
QWidget *SettingsScreen::warnKarte(const QString &text, const QString &titel, QWidget *parent, QWidget *&eintrag)
{
    auto *karte = new QFrame(parent);
    karte->setObjectName(QStringLiteral("settings-warnkarte"));
    karte->setAttribute(Qt::WA_StyledBackground);
    const QColor fehler = AppAccent::errorColor();
    // The selector names the card because `QLabel` is a `QFrame` too; without it the labels inside
    // would get the tinted background as well.
    karte->setStyleSheet(QStringLiteral("QFrame#settings-warnkarte { background-color: rgba(%1, %2, %3, 46); "
                                        "border-radius: %4px; }")
                             .arg(fehler.red())
                             .arg(fehler.green())
                             .arg(fehler.blue())
                             .arg(kSettingsKartenRadius));
    auto *spalte = new QVBoxLayout(karte);
    spalte->setContentsMargins(16, 14, 8, 8);
    spalte->setSpacing(8);
    auto *kopf = new QHBoxLayout;
    kopf->setSpacing(10);
    kopf->addWidget(settingsSymbol(kSymbolWarningAmber, 24, fehler, karte), 0, Qt::AlignTop);
    QLabel *titelLabel = textLabel(titel, QStringLiteral("settings-warnkarte-titel"), TextStyle::heading, karte);
    QFont fett = titelLabel->font();
    fett.setBold(true);
    titelLabel->setFont(fett);
    kopf->addWidget(titelLabel, 1);
    spalte->addLayout(kopf);
    QLabel *textLabelDerKarte = textLabel(text, QStringLiteral("settings-warnkarte-text"), TextStyle::body, karte);
    // The symbol's 24 plus the spacing of 10 put the text flush below the title.
    textLabelDerKarte->setContentsMargins(34, 0, 8, 0);
    spalte->addWidget(textLabelDerKarte);

    const std::optional<L> t = L::tryOf(this);
    auto *pin = new SettingsRow(SettingsRow::Art::weiter, kSettingsErster, karte, kSymbolPin);
    pin->setText(t ? t->kinderschutzPinVergeben() : QString());
    // `pinZiel` runs at the press, not when the card is built, so it sees the profiles as they are
    // then. If the card is gone on return, the same name finds whatever is first now.
    connect(pin, &SettingsRow::clicked, this, [this] { startDetached(oeffnen(pinZiel(), QString(kSettingsErster))); });
    spalte->addWidget(new FocusRing(pin, karte));
    eintrag = pin;
    return karte;
}

// Exactly one profile in `offen` leads straight to its detail page. With none, with several, or
// when no live profile is found for the id, the profile list opens. The route holds the shared
// pointer, so the profile lives at least as long as the route does.
Navigator::Route SettingsScreen::pinZiel() const
{
    const QList<Profile> offen = offeneErwachsene(ProfileManager::instance().profiles());
    if (offen.size() == 1) {
        std::shared_ptr<Profile> profil = ProfileManager::instance().liveProfile(offen.first().id);
        if (profil)
            return [profil](QWidget *parent) { return new ProfileDetailScreen(profil, parent); };
    }
    return [](QWidget *parent) { return new ProfilesSettingsScreen(parent); };
}

// Both parameters are taken by value: the caller's objects are gone once the coroutine is
// suspended, and `zeile` is needed after the wait.
QCoro::Task<> SettingsScreen::oeffnen(Navigator::Route route, QString zeile)
{
    const QPointer<SettingsScreen> self(this);
    co_await Navigator::instance().pushUndWarten(std::move(route));
    // The screen can be destroyed while the other page is open; from here on no member may be
    // touched unless `self` still holds.
    if (!self)
        co_return;
    // The page just closed may have changed what the rows show, such as the recordings path or the
    // profile name.
    aufbauen();
    // A hidden screen must not pull the focus away from the page that is visible.
    if (!isVisible() || !m_liste)
        co_return;
    QWidget *wieder = m_liste->findChild<QWidget *>(zeile);
    (wieder ? wieder : m_erster.data())->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> SettingsScreen::bildRandOeffnen()
{
    const QPointer<SettingsScreen> self(this);
    co_await BildRandScreen::oeffnen();
    if (!self)
        co_return;
    aufbauen();
    if (!isVisible() || !m_liste)
        co_return;
    // The row exists only in TV mode and while unlocked; if it is missing, the focus stays where
    // it is.
    if (QWidget *rand = m_liste->findChild<QWidget *>(QStringLiteral("settings-bildrand")))
        rand->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> SettingsScreen::entsperren()
{
    const QPointer<SettingsScreen> self(this);
    const bool frei = co_await verifyAdultPin(this, pinWaechter(ProfileManager::instance().profiles()));
    // `self` is tested first, as the dialog can outlast the screen. A PIN that was not confirmed
    // leaves the card in place.
    if (!self || !frei)
        co_return;
    // Has to come before `aufbauen`, which derives `m_gesperrt` from it.
    m_entsperrt = true;
    aufbauen();
    if (AppSettings::instance().tvMode)
        TvFocusRegistry::fokusAuf(FocusNode(m_erster.data()), QStringLiteral("Einstellungen offen"));
}

// Does nothing unless a PIN had unlocked the screen, so ordinary changes of section cost no
// rebuild. Otherwise it locks the list first and then closes what was opened from it, so that
// nothing unlocked is left on top.
void SettingsScreen::sperren()
{
    if (!m_entsperrt)
        return;
    m_entsperrt = false;
    aufbauen();
    const EinstellungenZugang zugang =
        einstellungenZugang(ProfileManager::instance().active(), ProfileManager::instance().profiles());
    Navigator &navigator = Navigator::instance();
    QWidget *route = m_route.data();
    QWidget *oben = navigator.top();
    // Pages are closed only if access needs the PIN, and only if this screen's route is known, is
    // covered by another one and shares its parent, meaning both lie on the same stack.
    if (zugang != EinstellungenZugang::nurMitPin || !route || !oben || route == oben ||
        route->parentWidget() != oben->parentWidget())
        return;
    // Every page above the root goes; the first route of the stack always stays.
    for (int i = navigator.depth(); i > 1 && navigator.top() != route; --i)
        navigator.pop();
}

// Climbs from this screen to the ancestor that is a sibling of the top route. Pushed as a page of
// its own, the screen finds itself; embedded in a shell, it finds the shell's route. Null if the
// stack is empty or no ancestor shares that parent.
QWidget *SettingsScreen::eigeneRoute() const
{
    const QWidget *oben = Navigator::instance().top();
    if (!oben)
        return nullptr;
    for (QWidget *w = const_cast<SettingsScreen *>(this); w; w = w->parentWidget())
        if (w->parentWidget() == oben->parentWidget())
            return w;
    return nullptr;
}

void SettingsScreen::showEvent(QShowEvent *event)
{
    SettingsPage::showEvent(event);
    // Remembered while shown, for `sperren` to use later. A failed lookup keeps the earlier value.
    if (QWidget *route = eigeneRoute())
        m_route = route;
}

void SettingsScreen::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    // The rows hold finished strings, so a new language needs new rows.
    if (event->type() == QEvent::LanguageChange)
        aufbauen();
}

void SettingsScreen::keyPressEvent(QKeyEvent *event)
{
    // In the home shell the shell answers Back.
    if ((event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) && Navigator::instance().top() != this) {
        // An ignored key event goes on to the parent widget, which is how it gets to the shell.
        event->ignore();
        return;
    }
    SettingsPage::keyPressEvent(event);
}

bool SettingsScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The rows are the area's category entry as well as its content: an arrow-left that no row takes goes to the
    // rail, not back onto the first row.
    if (watched == m_inhalt && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Left) {
        // A neighbour to the left within the content comes first; the rail gets the focus only
        // when there is none, and only if a hook for it is set.
        if (!moveFocusDirectional(nullptr, FocusDirection::left)) {
            if (const TvFocusRegistry::RailHook &rail = TvFocusRegistry::showAndFocusRail())
                rail(false);
        }
        // The key ends here even if nothing took the focus, otherwise the area would handle it and
        // jump back to its category entry.
        event->accept();
        return true;
    }
    return SettingsPage::eventFilter(watched, event);
}

} // namespace tolvek
