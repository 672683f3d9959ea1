/*
 * Shows one profile and lets the user change it, delete it or switch to it. The page keeps the
 * profile's id and looks the live object up again when it is needed, since a sync may replace it.
 * The constructor builds the rows once; retranslate sets their fixed texts, and aktualisieren
 * fills in values and shows or hides blocks. An action runs as a detached coroutine: it may ask
 * for a PIN, wait for a dialog, read the profile afresh, save and call aktualisieren. After a wait
 * it tests a QPointer, as the page may have closed.
 */
#include "features/settings/profile_detail_screen.h"

#include "core/config/app_settings.h"
#include "core/config/app_texte.h"
#include "core/config/app_theme.h"
#include "core/config/locale_controller.h"
#include "core/profiles/profil_einstellungen.h"
#include "core/profiles/profile.h"
#include "core/profiles/profile_manager.h"
#include "core/sync/sync_service.h"
#include "core/utils/detached_task.h"
#include "features/settings/bereiche_screen.h"
#include "features/settings/categories_settings_screen.h"
#include "features/settings/kategorien_lader.h"
#include "features/settings/kids_categories_screen.h"
#include "features/settings/profil_blaetter.h"
#include "features/settings/settings_row.h"
#include "features/settings/sport_auswahl_screen.h"
#include "features/settings/start_settings_screen.h"
#include "features/settings/tmdb_settings_screen.h"
#include "features/shared/focus_ring.h"
#include "features/shared/pin_dialog.h"
#include "features/shared/profile_avatars.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kProfilDetailAvatar = 42;
constexpr qint64 kProfilDetailHinweisMs = 3000;
const QString kProfilDetailTrenner = QStringLiteral("  \u00B7  ");

// The three sections of the allowed categories, in the order of their rows.
constexpr const char *kProfilDetailSektionen[] = {"live", "vod", "series"};

// The default covers index 2, the series; the order must match kProfilDetailSektionen.
QString profilDetailSektionTitel(const L &t, int section)
{
    switch (section) {
    case 0:
        return t.navLive();
    case 1:
        return t.navMovies();
    default:
        return t.navSeries();
    }
}

// A key without a translation is shown as it is, so an unknown sport still appears in the row.
QString profilDetailSportName(const L &t, const QString &key)
{
    if (key == QLatin1String("fussball"))
        return t.sportFussball();
    if (key == QLatin1String("handball"))
        return t.sportHandball();
    if (key == QLatin1String("darts"))
        return t.sportDarts();
    if (key == QLatin1String("basketball"))
        return t.sportBasketball();
    if (key == QLatin1String("formel1"))
        return t.sportFormel1();
    if (key == QLatin1String("eishockey"))
        return t.sportEishockey();
    return key;
}

// A divider with `abstand` logical pixels above and below it.
QWidget *profilDetailTrennung(QWidget *parent, int abstand)
{
    auto *block = new QWidget(parent);
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, abstand, 0, abstand);
    layout->addWidget(settingsDivider(block));
    return block;
}

// The number itself carries no meaning here; changing it notifies the listeners of `revision`,
// this page among them.
void profilDetailRevisionErhoehen()
{
    Observable<int> &revision = AppSettings::instance().revision;
    revision.set(revision.value() + 1);
}

} // namespace

// Builds every row up front and puts those that may not apply into containers that are shown or
// hidden as a whole. The order matters towards the end: rows first, then the connections and
// retranslate, because aktualisieren uses the rows without null checks.
ProfileDetailScreen::ProfileDetailScreen(std::shared_ptr<Profile> profile, QWidget *parent)
    : SettingsPage(QStringLiteral("profile-detail"), parent), m_id(profile ? profile->id : QString())
{
    // The page itself must be able to hold the focus, as it does on opening; keyPressEvent then
    // hands it to a row.
    setFocusPolicy(Qt::ClickFocus);
    QVBoxLayout *spalte = nullptr;
    body()->addWidget(scrollingColumn(spalte));
    spalte->setContentsMargins(16, 16, 16, 16);
    spalte->setSpacing(0);
    const auto zeile = [this](QVBoxLayout *ziel, SettingsRow::Art art, const QString &name,
                              std::optional<MaterialSymbol> symbol) {
        // The ring becomes the row's parent; aktualisieren hides a single row through
        // parentWidget(), so that its ring goes with it.
        auto *row = new SettingsRow(art, name, this, symbol);
        ziel->addWidget(new FocusRing(row, this));
        return row;
    };
    const auto block = [this, spalte] {
        auto *w = new QWidget(this);
        auto *layout = new QVBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        spalte->addWidget(w);
        return std::pair{w, layout};
    };
    // Turns a coroutine method into a click handler: a slot cannot wait, so the coroutine is
    // started detached.
    const auto starte = [this](QCoro::Task<> (ProfileDetailScreen::*aktion)()) {
        return [this, aktion] { startDetached((this->*aktion)()); };
    };

    m_avatarZeile = new QHBoxLayout;
    m_avatarZeile->setContentsMargins(0, 0, 0, 16);
    spalte->addLayout(m_avatarZeile);

    // Has no click handler, as it merely states that the profile is active; aktualisieren shows
    // either this row or m_wechseln.
    m_aktiv = zeile(spalte, SettingsRow::Art::schlicht, QStringLiteral("profil-aktiv"), MaterialSymbol::check);
    m_aktiv->setFarben(QColor(0x4c, 0xaf, 0x50), std::nullopt);
    m_wechseln = zeile(spalte, SettingsRow::Art::schlicht, QStringLiteral("profil-wechseln"), MaterialSymbol::face);
    connect(m_wechseln, &SettingsRow::clicked, this, starte(&ProfileDetailScreen::aktivieren));
    spalte->addWidget(profilDetailTrennung(this, 8));

    m_name = zeile(spalte, SettingsRow::Art::schlicht, QStringLiteral("profil-name"), MaterialSymbol::mood);
    connect(m_name, &SettingsRow::clicked, this, starte(&ProfileDetailScreen::umbenennen));
    m_bild =
        zeile(spalte, SettingsRow::Art::schlicht, QStringLiteral("profil-bild"), MaterialSymbol::faceRetouchingNatural);
    connect(m_bild, &SettingsRow::clicked, this, starte(&ProfileDetailScreen::avatarWaehlen));
    m_design = zeile(spalte, SettingsRow::Art::schlicht, QStringLiteral("profil-design"), MaterialSymbol::autoAwesome);
    connect(m_design, &SettingsRow::clicked, this, starte(&ProfileDetailScreen::designWaehlen));
    m_optik = zeile(spalte, SettingsRow::Art::schlicht, QStringLiteral("profil-optik"), MaterialSymbol::apps);
    connect(m_optik, &SettingsRow::clicked, this, starte(&ProfileDetailScreen::optikWaehlen));
    m_sprache = zeile(spalte, SettingsRow::Art::schlicht, QStringLiteral("profil-sprache"), MaterialSymbol::globe);
    connect(m_sprache, &SettingsRow::clicked, this, starte(&ProfileDetailScreen::spracheWaehlen));
    m_startseite = zeile(spalte, SettingsRow::Art::schalter, QStringLiteral("profil-startseite"), MaterialSymbol::home);
    connect(m_startseite, &SettingsRow::clicked, this, starte(&ProfileDetailScreen::startseiteSetzen));

    {
        auto [w, layout] = block();
        m_einstBlock = w;
        layout->addWidget(profilDetailTrennung(w, 12));
        m_sport = zeile(layout, SettingsRow::Art::weiter, QStringLiteral("profil-sport"), MaterialSymbol::sportsSoccer);
        connect(m_sport, &SettingsRow::clicked, this, [this] {
            // The sub-page works on the same settings object as this page, so sportText shows on
            // return whatever was changed there. The block is hidden until m_einst is loaded, so
            // the pointer is set by the time of a click.
            Navigator::Route route = [einst = m_einst](QWidget *parent) {
                return new SportAuswahlScreen(einst, parent);
            };
            startDetached(unterseite(std::move(route), m_sport));
        });
        m_bereiche = zeile(layout, SettingsRow::Art::weiter, QStringLiteral("profil-bereiche"), MaterialSymbol::list);
        connect(m_bereiche, &SettingsRow::clicked, this, [this] {
            Navigator::Route route = [einst = m_einst](QWidget *parent) { return new BereicheScreen(einst, parent); };
            startDetached(unterseite(std::move(route), m_bereiche));
        });
        m_kategorien =
            zeile(layout, SettingsRow::Art::weiter, QStringLiteral("profil-kategorien"), MaterialSymbol::filterAlt);
        connect(m_kategorien, &SettingsRow::clicked, this, [this] {
            Navigator::Route route = [](QWidget *parent) { return new CategoriesSettingsScreen(parent); };
            startDetached(unterseite(std::move(route), m_kategorien));
        });
        layout->addWidget(profilDetailTrennung(w, 12));
        m_einstBlock->hide();
    }
    {
        auto [w, layout] = block();
        m_startConfigBlock = w;
        layout->setContentsMargins(24, 0, 0, 0);
        m_startConfig = zeile(layout, SettingsRow::Art::weiter, QStringLiteral("profil-start-einrichten"),
                              MaterialSymbol::settings);
        connect(m_startConfig, &SettingsRow::clicked, this, [this] {
            // Looked up at the click, so the sub-page gets the object that is live then and not
            // the one the page opened with.
            std::shared_ptr<Profile> p = profil();
            if (!p)
                return;
            Navigator::Route route = [p](QWidget *parent) { return new StartSettingsScreen(p, parent); };
            startDetached(unterseite(std::move(route), m_startConfig));
        });
    }
    m_kids = zeile(spalte, SettingsRow::Art::schalter, QStringLiteral("profil-kids"), MaterialSymbol::childCare);
    connect(m_kids, &SettingsRow::clicked, this, starte(&ProfileDetailScreen::kidsSetzen));

    {
        auto [w, layout] = block();
        m_kidsBlock = w;
        m_tmdbKarte = new QFrame(w);
        m_tmdbKarte->setObjectName(QStringLiteral("profil-tmdb-karte"));
        m_tmdbKarte->setAttribute(Qt::WA_StyledBackground);
        QColor fehler = AppAccent::errorColor();
        // The selector names the card, so that the labels and the row inside do not take on the
        // tinted background.
        m_tmdbKarte->setStyleSheet(
            QStringLiteral("QFrame#profil-tmdb-karte { background-color: rgba(%1, %2, %3, 46); border-radius: 12px; }")
                .arg(fehler.red())
                .arg(fehler.green())
                .arg(fehler.blue()));
        auto *karte = new QVBoxLayout(m_tmdbKarte);
        karte->setContentsMargins(16, 14, 8, 8);
        karte->setSpacing(8);
        auto *kopf = new QHBoxLayout;
        kopf->setSpacing(10);
        auto *warnung = new TextLabel(m_tmdbKarte);
        warnung->setPixmap(materialPixmap(MaterialSymbol::warning, 22, fehler, devicePixelRatioF()));
        kopf->addWidget(warnung);
        m_tmdbTitel = textLabel(QString(), QStringLiteral("profil-tmdb-titel"), TextStyle::heading, m_tmdbKarte);
        QFont fett = m_tmdbTitel->font();
        fett.setBold(true);
        m_tmdbTitel->setFont(fett);
        m_tmdbTitel->setWordWrap(true);
        kopf->addWidget(m_tmdbTitel, 1);
        karte->addLayout(kopf);
        m_tmdbText = textLabel(QString(), QStringLiteral("profil-tmdb-text"), TextStyle::body, m_tmdbKarte);
        m_tmdbText->setWordWrap(true);
        m_tmdbText->setContentsMargins(0, 0, 8, 0);
        karte->addWidget(m_tmdbText);
        m_tmdbKnopf = zeile(karte, SettingsRow::Art::weiter, QStringLiteral("profil-tmdb-knopf"), MaterialSymbol::lock);
        connect(m_tmdbKnopf, &SettingsRow::clicked, this, [this] {
            Navigator::Route route = [](QWidget *parent) { return new TmdbSettingsScreen(parent); };
            // The focus returns to the kids switch and not to this button, because the whole card
            // is hidden once a key is configured.
            startDetached(unterseite(std::move(route), m_kids));
        });
        auto *kartenRand = new QWidget(w);
        auto *rand = new QVBoxLayout(kartenRand);
        rand->setContentsMargins(0, 8, 0, 8);
        rand->addWidget(m_tmdbKarte);
        layout->addWidget(kartenRand);
        layout->addWidget(profilDetailTrennung(w, 8));
        m_fsk = zeile(layout, SettingsRow::Art::schlicht, QStringLiteral("profil-fsk"), MaterialSymbol::shield);
        connect(m_fsk, &SettingsRow::clicked, this, starte(&ProfileDetailScreen::fskWaehlen));
        // The index of a row in m_erlaubt is also its section, on which retranslate and
        // kidsKategorienOeffnen rely: 0 live, 1 vod, 2 series.
        for (int section = 0; section < 3; ++section) {
            SettingsRow *row = zeile(layout, SettingsRow::Art::weiter,
                                     QStringLiteral("profil-erlaubt-") + QLatin1String(kProfilDetailSektionen[section]),
                                     MaterialSymbol::visibility);
            connect(row, &SettingsRow::clicked, this, [this, section] { kidsKategorienOeffnen(section); });
            m_erlaubt << row;
        }
    }
    {
        auto [w, layout] = block();
        m_pinBlock = w;
        layout->addWidget(profilDetailTrennung(w, 8));
        m_pin = zeile(layout, SettingsRow::Art::schlicht, QStringLiteral("profil-pin"), MaterialSymbol::lock);
        connect(m_pin, &SettingsRow::clicked, this, starte(&ProfileDetailScreen::pinSetzen));
        m_pinWeg =
            zeile(layout, SettingsRow::Art::schlicht, QStringLiteral("profil-pin-weg"), MaterialSymbol::visibilityOff);
        connect(m_pinWeg, &SettingsRow::clicked, this, starte(&ProfileDetailScreen::pinEntfernen));
    }
    {
        auto [w, layout] = block();
        m_loeschBlock = w;
        layout->addWidget(profilDetailTrennung(w, 8));
        m_loeschen =
            zeile(layout, SettingsRow::Art::schlicht, QStringLiteral("profil-loeschen"), MaterialSymbol::deleteBin);
        m_loeschen->setFarben(AppAccent::errorColor(), AppAccent::errorColor());
        connect(m_loeschen, &SettingsRow::clicked, this, starte(&ProfileDetailScreen::loeschen));
    }
    spalte->addStretch(1);

    // A sync pull may change or remove the profile while the page is open; it raises both counters.
    connect(&AppSettings::instance().revision, &ObservableSignal::changed, this, &ProfileDetailScreen::aktualisieren);
    connect(&ProfileManager::instance().leisteRevision, &ObservableSignal::changed, this,
            &ProfileDetailScreen::aktualisieren);

    retranslate();
    // No row takes the focus by itself: the first arrow key chooses where it starts, and the page opens at its top,
    // the profile's picture in full view.
    focusWithFirstFrame(this);
    startDetached(einstLaden());
}

ProfileDetailScreen::~ProfileDetailScreen() = default;

// Null once the profile is gone. A result should not be carried over a wait when it is to be
// changed: a sync may put another object in its place, and the change would go to one that is no
// longer live.
std::shared_ptr<Profile> ProfileDetailScreen::profil() const
{
    return ProfileManager::instance().liveProfile(m_id);
}

// Joins up to three parts: the sports, the countries of the chosen leagues, and the clubs after a
// star. Two sports, one country and one club give `A, B  ·  C  ·  ★ D`; the leagues themselves are
// not named. Without a sport the other two parts are not looked at.
QString ProfileDetailScreen::sportText(const L &texte, const ProfilEinstellungen &einst)
{
    if (einst.sportSportarten.isEmpty())
        return texte.profilSportNichts();
    QStringList sportarten;
    for (const QString &key : einst.sportSportarten)
        sportarten << profilDetailSportName(texte, key);
    QStringList teile{sportarten.join(QStringLiteral(", "))};
    if (!einst.sportLigen.isEmpty()) {
        QStringList laender;
        for (const auto &[land, ligen] : einst.sportLigen)
            laender << land;
        teile << laender.join(QStringLiteral(", "));
    }
    if (!einst.sportVereine.isEmpty())
        teile << QStringLiteral("\u2605 ") + einst.sportVereine.join(QStringLiteral(", "));
    return teile.join(kProfilDetailTrenner);
}

// Any glass value other than `an` or `aus` reads as following the device, as does an empty accent.
QString ProfileDetailScreen::designText(const L &texte, const Profile &profile)
{
    const QString akzent =
        profile.accent.isEmpty() ? texte.setAccentLikeDevice() : AppAccent::byName(profile.accent).label();
    const QString glas = profile.glass == QLatin1String("an")    ? texte.setGlassOnShort()
                         : profile.glass == QLatin1String("aus") ? texte.setGlassOffShort()
                                                                 : texte.setGlassLikeDevice();
    return akzent + kProfilDetailTrenner + glas;
}

// Derives everything from the stored profile and settings, so it can run as often as wanted: after
// an action, on return from a sub-page or when one of the two counters rises.
void ProfileDetailScreen::aktualisieren()
{
    const std::shared_ptr<Profile> p = profil();
    // The profile was removed elsewhere, by a sync for instance, and the page has nothing left to
    // show.
    if (!p) {
        Navigator::instance().schliessen(this, false);
        return;
    }
    const L t = L::of(this);
    ProfileManager &store = ProfileManager::instance();
    setTitle(p->name);
    // The picture is rebuilt just when its index differs, since this method also runs for changes
    // that have nothing to do with it.
    if (p->avatarIndex != m_avatarIndex) {
        m_avatarIndex = p->avatarIndex;
        auto *neu = new ProfileAvatar(p->avatarIndex, kProfilDetailAvatar, this);
        neu->setObjectName(QStringLiteral("profil-avatar"));
        // The avatar takes a radius, so 42 gives a picture 84 wide and high.
        neu->setFixedSize(2 * kProfilDetailAvatar, 2 * kProfilDetailAvatar);
        if (m_avatar) {
            m_avatarZeile->replaceWidget(m_avatar, neu);
            delete m_avatar;
        } else {
            m_avatarZeile->addWidget(neu, 0, Qt::AlignHCenter);
        }
        m_avatar = neu;
    }
    const bool aktiv = store.activeId() == p->id;
    // The focus moves along when the row it stands on gives way to the other.
    const bool fokusWandert = (aktiv ? m_wechseln : m_aktiv)->hasFocus();
    // The focus had to be read before this point, as hiding a row takes the focus from it. After a
    // switch to this profile it passes from m_wechseln to m_aktiv.
    m_aktiv->parentWidget()->setVisible(aktiv);
    m_wechseln->parentWidget()->setVisible(!aktiv);
    if (fokusWandert)
        (aktiv ? m_aktiv : m_wechseln)->setFocus(Qt::OtherFocusReason);

    m_name->setZeile(p->name);
    m_design->setZeile(designText(t, *p));
    m_optik->setZeile(p->optik == QLatin1String("kacheln")     ? t.setLookTiles()
                      : p->optik == QLatin1String("klassisch") ? t.setLookClassic()
                                                               : t.setLookLikeDevice());
    m_sprache->setZeile(p->language.isEmpty() ? t.setLikeDevice() : LocaleController::labelFor(p->language));
    m_startseite->setAn(p->startseite);
    m_startseite->setZeile(p->startseite ? t.setStartPageOn() : t.setStartPageOff());

    m_einstBlock->setVisible(m_einst != nullptr);
    if (m_einst)
        m_sport->setZeile(sportText(t, *m_einst));
    m_startConfigBlock->setVisible(p->startseite);

    m_kids->setAn(p->isKids);
    // The kids block and the PIN block exclude each other: a kids profile shows its rating and
    // categories, another one its PIN rows.
    m_kidsBlock->setVisible(p->isKids);
    // Hides the wrapper, so that the margins around the card go too.
    m_tmdbKarte->parentWidget()->setVisible(!AppSettings::instance().tmdbKeyConfigured());
    m_fsk->setZeile(t.setbFskValue(p->maxFsk));
    m_pinBlock->setVisible(!p->isKids);
    m_pin->setText(p->hatPin() ? t.setbChangePin() : t.setbSetPin());
    m_pin->setZeile(p->hatPin() ? t.profilePinProtected() : t.setbNoPinHint());
    m_pinWeg->parentWidget()->setVisible(p->hatPin());
    // The last profile cannot be deleted from here: the row needs at least two.
    m_loeschBlock->setVisible(store.profiles().size() >= 2);
}

void ProfileDetailScreen::keyPressEvent(QKeyEvent *event)
{
    // While the page itself holds the focus, any arrow starts at the top row.
    const int k = event->key();
    // Once a row has the focus, hasFocus() is false for the page and the arrows go to the base
    // class. isVisibleTo asks whether the row is hidden within the page, whether or not the page
    // is on screen.
    if (hasFocus() && (k == Qt::Key_Down || k == Qt::Key_Up || k == Qt::Key_Left || k == Qt::Key_Right)) {
        (m_aktiv->isVisibleTo(this) ? m_aktiv : m_wechseln)->setFocus(Qt::OtherFocusReason);
        event->accept();
        return;
    }
    SettingsPage::keyPressEvent(event);
}

void ProfileDetailScreen::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

// Sets the texts that depend on the language alone, then calls aktualisieren, because the lines
// with values are translated too.
void ProfileDetailScreen::retranslate()
{
    const L t = L::of(this);
    m_aktiv->setText(t.setbActiveProfile());
    m_wechseln->setText(t.setbSwitchToProfile());
    m_name->setText(t.setbRenameProfile());
    m_bild->setText(t.setbPickClipart());
    m_design->setText(t.setDesign());
    m_optik->setText(t.setLook());
    m_sprache->setText(t.language());
    m_startseite->setText(t.setShowStartPage());
    m_sport->setText(t.sportAuswahlTitel());
    m_bereiche->setText(t.bereicheTitel());
    m_bereiche->setZeile(t.bereicheUntertitel());
    m_kategorien->setText(t.unterkategorienTitel());
    m_kategorien->setZeile(t.setCategoriesSubtitle());
    m_startConfig->setText(t.setStartConfig());
    m_startConfig->setZeile(t.setStartConfigSub());
    m_kids->setText(t.profileKids());
    m_kids->setZeile(t.setbKidsProfileHintLong());
    m_tmdbTitel->setText(t.setbKidsTmdbTitel());
    m_tmdbText->setText(t.setbKidsTmdbText());
    m_tmdbKnopf->setText(t.setbKidsTmdbKnopf());
    m_fsk->setText(t.setbMaxFsk());
    for (int section = 0; section < m_erlaubt.size(); ++section)
        m_erlaubt[section]->setText(t.setbAllowedCategories(profilDetailSektionTitel(t, section)));
    m_pinWeg->setText(t.setbRemovePin());
    m_loeschen->setText(t.setbDeleteProfile());
    aktualisieren();
}

// Loads the profile's settings once; the block for sport, areas and categories appears when they
// arrive.
QCoro::Task<> ProfileDetailScreen::einstLaden()
{
    const QPointer<ProfileDetailScreen> self(this);
    ProfilEinstellungen einst = co_await ProfilEinstellungen::laden(m_id);
    if (!self)
        co_return;
    m_einst = std::make_shared<ProfilEinstellungen>(std::move(einst));
    aktualisieren();
}

// Gives the live profile after its PIN check, or null when the profile is gone, the check was not
// passed or the page closed meanwhile. Callers stop on null without having to tell these cases
// apart.
QCoro::Task<std::shared_ptr<Profile>> ProfileDetailScreen::profilNachPin()
{
    const QPointer<ProfileDetailScreen> self(this);
    const std::shared_ptr<Profile> p = profil();
    if (!p)
        co_return std::shared_ptr<Profile>();
    // `p` is held here during the dialog, so the object stays alive even if a sync replaces it in
    // the manager.
    const bool frei = co_await verifyProfilePin(this, *p);
    if (!frei || !self)
        co_return std::shared_ptr<Profile>();
    // The PIN dialog waited: a sync may have replaced or removed the profile meanwhile.
    co_return profil();
}

QCoro::Task<> ProfileDetailScreen::aktivieren()
{
    const QPointer<ProfileDetailScreen> self(this);
    const std::shared_ptr<Profile> p = co_await profilNachPin();
    if (!self || !p)
        co_return;
    // A copy in the coroutine's frame, which lives on if the page is deleted during the switch;
    // m_id would go with the page.
    const QString id = m_id;
    co_await ProfileManager::instance().switchTo(id);
    if (self)
        aktualisieren();
}

// Takes up to three steps: the profile's own PIN, the name dialog, then the PIN of every other
// profile that already bears the new name. Nothing is changed until all have passed.
QCoro::Task<> ProfileDetailScreen::umbenennen()
{
    const QPointer<ProfileDetailScreen> self(this);
    std::shared_ptr<Profile> p = co_await profilNachPin();
    if (!self || !p)
        co_return;
    AntwortDialog *dialog = namensDialog(this, p->name);
    const std::optional<QString> antwort = co_await AntwortDialog::oeffneUndWarte(dialog);
    // An empty name is treated like a dismissed dialog, so that a blank entry keeps the old name.
    if (!self || !antwort || antwort->isEmpty())
        co_return;
    const QString neu = *antwort;
    // Profiles of one name are joined at the next start: taking another profile's name needs its PIN too.
    p = profil();
    if (!p)
        co_return;
    const QList<Profile> andere = gleichnamigeProfile(*p, neu, ProfileManager::instance().profiles());
    // Two other profiles of that name mean two PIN checks, and one refusal ends the whole
    // renaming.
    for (const Profile &anderes : andere) {
        const bool auchFrei = co_await verifyProfilePin(this, anderes);
        if (!auchFrei || !self)
            co_return;
    }
    // The live object of now: a pull during the dialogs may have replaced the one read before.
    p = profil();
    if (!p)
        co_return;
    p->name = neu;
    co_await ProfileManager::instance().saveProfiles(p);
    if (self)
        aktualisieren();
}

// The picker is given the present index; the profile is read again after it, since the change has
// to go into the live object.
QCoro::Task<> ProfileDetailScreen::avatarWaehlen()
{
    const QPointer<ProfileDetailScreen> self(this);
    std::shared_ptr<Profile> p = profil();
    if (!p)
        co_return;
    const std::optional<int> index = co_await showAvatarPicker(this, p->avatarIndex);
    if (!self || !index)
        co_return;
    p = profil();
    if (!p)
        co_return;
    p->avatarIndex = *index;
    co_await ProfileManager::instance().saveProfiles(p);
    if (self)
        aktualisieren();
}

// False when the profile is gone, otherwise the manager's answer. Nothing of the page is used
// after the wait here, but the callers do use it and so test `self` themselves.
QCoro::Task<bool> ProfileDetailScreen::lookSpeichern(ProfileLook look)
{
    if (!profil())
        co_return false;
    const QString id = m_id;
    co_return co_await ProfileManager::instance().saveProfileLook(id, std::move(look));
}

void ProfileDetailScreen::hinweisNaechsterStart()
{
    Messenger::instance().zeigen(L::of(this).setAppliesNextAppStart(), kProfilDetailHinweisMs);
}

QCoro::Task<> ProfileDetailScreen::designWaehlen()
{
    const std::shared_ptr<Profile> p = profil();
    if (!p)
        co_return;
    const QPointer<ProfileDetailScreen> self(this);
    // Each pick is saved on its own while the sheet stays open; the sheet then shows the saved state.
    auto blattZeiger = std::make_shared<QPointer<DesignBlatt>>();
    // The callback is made before the sheet exists, so it gets a holder that is filled right
    // after. The QPointer in it turns null when the sheet is deleted, while a save may still be
    // running.
    auto *blatt = new DesignBlatt(this, [self, blattZeiger](ProfileLook look) {
        if (self)
            startDetached(self->designSetzen(std::move(look), *blattZeiger));
    });
    *blattZeiger = blatt;
    // The sheet would open with nothing marked without this call.
    blatt->zeigen(*p);
    // The answer is not used, as each pick has been handed on by then.
    co_await AntwortDialog::oeffneUndWarte(blatt);
}

// Marks what the profile holds after the save, not what was picked: if the save changed nothing,
// the old mark stays.
QCoro::Task<> ProfileDetailScreen::designSetzen(ProfileLook look, QPointer<DesignBlatt> blatt)
{
    const QPointer<ProfileDetailScreen> self(this);
    co_await lookSpeichern(std::move(look));
    if (!self)
        co_return;
    if (const std::shared_ptr<Profile> p = profil(); p && blatt)
        blatt->zeigen(*p);
    aktualisieren();
}

QCoro::Task<> ProfileDetailScreen::optikWaehlen()
{
    const QPointer<ProfileDetailScreen> self(this);
    const std::shared_ptr<Profile> p = profil();
    if (!p)
        co_return;
    const L t = L::of(this);
    // The values must be the ones aktualisieren compares with to show the row's line.
    const QList<WahlBlatt::Wahl> wahlen{
        {QString(), t.setLookLikeDevice(), MaterialSymbol::settings},
        {QStringLiteral("klassisch"), t.setLookClassic(), MaterialSymbol::list},
        {QStringLiteral("kacheln"), t.setLookTiles(), MaterialSymbol::apps},
    };
    auto *blatt = new WahlBlatt(this, QStringLiteral("optik-blatt"), t.setLookHint(), wahlen, p->optik);
    const std::optional<QString> wert = co_await AntwortDialog::oeffneUndWarte(blatt);
    // No value means the sheet was dismissed. An empty one is a real answer, the first row, and
    // sets the look back to the device's.
    if (!self || !wert)
        co_return;
    ProfileLook look{.optik = *wert};
    co_await lookSpeichern(std::move(look));
    if (!self)
        co_return;
    aktualisieren();
    hinweisNaechsterStart();
}

QCoro::Task<> ProfileDetailScreen::spracheWaehlen()
{
    const QPointer<ProfileDetailScreen> self(this);
    const std::shared_ptr<Profile> p = profil();
    if (!p)
        co_return;
    QList<WahlBlatt::Wahl> wahlen{{QString(), L::of(this).setLikeDevice(), MaterialSymbol::settings}};
    // These rows carry no symbol, and their value is the language code that is stored in the
    // profile.
    for (const QString &code : LocaleController::pickerLanguages())
        wahlen.append({code, LocaleController::labelFor(code), std::nullopt});
    auto *blatt = new WahlBlatt(this, QStringLiteral("sprach-blatt"), QString(), wahlen, p->language);
    const std::optional<QString> wert = co_await AntwortDialog::oeffneUndWarte(blatt);
    if (!self || !wert)
        co_return;
    ProfileLook look{.language = *wert};
    co_await lookSpeichern(std::move(look));
    if (self)
        aktualisieren();
}

QCoro::Task<> ProfileDetailScreen::startseiteSetzen()
{
    const QPointer<ProfileDetailScreen> self(this);
    const std::shared_ptr<Profile> p = profil();
    if (!p)
        co_return;
    // The new value is the opposite of the stored one and not of what the switch shows;
    // aktualisieren sets the switch afterwards.
    ProfileLook look{.startseite = !p->startseite};
    co_await lookSpeichern(std::move(look));
    if (!self)
        co_return;
    aktualisieren();
    hinweisNaechsterStart();
}

QCoro::Task<> ProfileDetailScreen::kidsSetzen()
{
    const QPointer<ProfileDetailScreen> self(this);
    std::shared_ptr<Profile> p = profil();
    if (!p)
        co_return;
    // The direction is fixed before the PIN dialog: with isKids true, `kids` becomes false and the
    // check runs, and it stays false even if a sync has changed the profile meanwhile.
    const bool kids = !p->isKids;
    // Leaving the kids profile behind opens everything: only an adult may do that.
    if (!kids) {
        const QList<Profile> waechter = pinWaechter(ProfileManager::instance().profiles());
        const bool frei = co_await verifyAdultPin(this, waechter);
        if (!frei || !self)
            co_return;
    }
    p = profil();
    if (!p)
        co_return;
    p->isKids = kids;
    co_await ProfileManager::instance().saveProfiles(p);
    // Stands outside the test of `self`: the save is done, so the listeners hear of it even if the
    // page has closed.
    profilDetailRevisionErhoehen();
    if (self)
        aktualisieren();
}

QCoro::Task<> ProfileDetailScreen::fskWaehlen()
{
    const QPointer<ProfileDetailScreen> self(this);
    std::shared_ptr<Profile> p = profil();
    if (!p)
        co_return;
    AntwortDialog *dialog = fskDialog(this, p->name, p->maxFsk);
    const std::optional<QString> antwort = co_await AntwortDialog::oeffneUndWarte(dialog);
    if (!self || !antwort)
        co_return;
    p = profil();
    if (!p)
        co_return;
    // The dialog answers digits taken from kFskStufen, `16` for 16, so the conversion cannot fail.
    p->maxFsk = antwort->toInt();
    co_await ProfileManager::instance().saveProfiles(p);
    profilDetailRevisionErhoehen();
    if (self)
        aktualisieren();
}

// Section 1 opens the page for `vod` under the movies title. The route holds the profile object,
// so it stays alive until the page is built.
void ProfileDetailScreen::kidsKategorienOeffnen(int section)
{
    std::shared_ptr<Profile> p = profil();
    if (!p)
        return;
    const QString key = QLatin1String(kProfilDetailSektionen[section]);
    const QString titel = profilDetailSektionTitel(L::of(this), section);
    Navigator::instance().push([p, key, titel](QWidget *parent) {
        return new KidsCategoriesScreen(p, key, titel, anbieterKategorien(key), parent);
    });
}

// The present PIN guards its own replacement, as profilNachPin runs before the new one is asked
// for.
QCoro::Task<> ProfileDetailScreen::pinSetzen()
{
    const QPointer<ProfileDetailScreen> self(this);
    std::shared_ptr<Profile> p = co_await profilNachPin();
    if (!self || !p)
        co_return;
    const QString titel = L::of(this).setbNewPinFor(p->name);
    const std::optional<QString> pin = co_await promptPin(this, titel, true);
    if (!self || !pin)
        co_return;
    p = profil();
    // setzePin may refuse the PIN; nothing is saved then.
    if (!p || !p->setzePin(*pin))
        co_return;
    co_await ProfileManager::instance().saveProfiles(p);
    if (self)
        aktualisieren();
}

// Removing goes through setzePin with an empty string, once profilNachPin has let the user
// through.
QCoro::Task<> ProfileDetailScreen::pinEntfernen()
{
    const QPointer<ProfileDetailScreen> self(this);
    std::shared_ptr<Profile> p = co_await profilNachPin();
    if (!self || !p || !p->setzePin(QString()))
        co_return;
    co_await ProfileManager::instance().saveProfiles(p);
    if (self)
        aktualisieren();
}

// Up to the confirmation a closed page ends the process; after it, both the deletion here and the
// one through the sync run to their end, and `self` is tested again just before the page is
// closed.
QCoro::Task<> ProfileDetailScreen::loeschen()
{
    const QPointer<ProfileDetailScreen> self(this);
    std::shared_ptr<Profile> p = co_await profilNachPin();
    if (!self || !p)
        co_return;
    AntwortDialog *frage = loeschFrage(this, p->name);
    const std::optional<QString> antwort = co_await AntwortDialog::oeffneUndWarte(frage);
    if (!self || antwort != QString::fromUtf16(kLoeschenJa))
        co_return;
    const QString id = m_id;
    co_await ProfileManager::instance().deleteProfile(id);
    const bool ueberall = co_await SyncService::instance().purgeProfile(id);
    // Uses AppTexte instead of L::of(this), since the page may be gone.
    if (!ueberall)
        Messenger::instance().zeigen(AppTexte::texte().setbDeleteEverywhereFailed());
    if (self)
        Navigator::instance().schliessen(this, true);
}

// Waits until the sub-page closes, then refreshes the rows, whose lines may depend on what was
// changed there.
QCoro::Task<> ProfileDetailScreen::unterseite(Navigator::Route route, QPointer<QWidget> zeile)
{
    const QPointer<ProfileDetailScreen> self(this);
    co_await Navigator::instance().pushUndWarten(std::move(route));
    if (!self)
        co_return;
    aktualisieren();
    // Tested after the refresh, which may have hidden the row; a hidden row must not be given the
    // focus.
    if (zeile && zeile->isVisible())
        zeile->setFocus(Qt::OtherFocusReason);
}

} // namespace tolvek
