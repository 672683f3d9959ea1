/*
 * Builds the settings page for the active line's access and stores what is entered there. The
 * constructor lays out the lasting cards once, while formularBauen makes the Xtream part anew
 * whenever the stored line, its sealing or the language may have changed. In that part a null
 * pointer in m_hosts, m_user or m_speichern means that the field is not on show, and the other
 * methods go by that. A save runs from pruefen through a trial sign-in to AppSettings and the
 * sync, and then asks for the account again. The modes live in m_modi outside the form, so a
 * rebuild does not lose them. Every wait that is followed by a use of members is guarded by a
 * QPointer, because the page can be closed meanwhile.
 */
#include "features/settings/access_settings_screen.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/config/branding.h"
#include "core/sync/sync_service.h"
#include "core/utils/detached_task.h"
#include "core/utils/server_url.h"
#include "core/xtream/adress_anzeige.h"
#include "core/xtream/xtream_client.h"
#include "core/xtream/zugang_probe.h"
#include "features/pairing/pair_pages.h"
#include "features/pairing/pair_send_screen.h"
#include "features/settings/adress_modus_wahl.h"
#include "features/settings/filmdaten_karte.h"
#include "features/settings/konto_karte.h"
#include "features/settings/playlists_karte.h"
#include "features/settings/settings_row.h"
#include "features/shared/after_frame.h"
#include "features/shared/box_nr_karte.h"
#include "features/shared/focus_ring.h"
#include "features/shared/http_warnung.h"
#include "features/shared/lade_ring.h"
#include "features/shared/material_symbol.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_content_area.h"
#include "features/shared/tv_text_field.h"
#include "features/startup/setup_pruefung.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "root/navigator.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace tolvek {

namespace {

// Sizes in pixels: the head symbols of the cards, the ring in the save button, and the corner of
// the focus ring round the box number card.
constexpr int kKartenSymbol = 22;
constexpr int kRingGroesse = 18;
constexpr qreal kKartenEcke = 12;
// Greyed examples for the address fields, indexed by slot, so there must be one for each of the
// three slots. They are hints only and never become a field's text.
const std::array<QString, 3> kHinweise{QStringLiteral("http://server.example:80"),
                                       QStringLiteral("http://server2.example:80"),
                                       QStringLiteral("http://server3.example:80")};

MaterialSymbol slotSymbol(int i)
{
    // The server and route symbols of the bundled set: the list for the main address, the globe for the others.
    return i == 0 ? MaterialSymbol::list : MaterialSymbol::globe;
}

QString slotTitel(const L &t, int i)
{
    switch (i) {
    case 0:
        return t.ersatzHaupt();
    case 1:
        return t.ersatzFeld2();
    default:
        return t.ersatzFeld3();
    }
}

// The card look hangs on the dynamic theme property, not on a widget class; a frame made without
// it stays a plain QFrame.
QFrame *karte(const QString &name, QWidget *parent)
{
    auto *rahmen = new QFrame(parent);
    rahmen->setObjectName(name);
    rahmen->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::card));
    return rahmen;
}

// The pixmap is drawn once, at the pixel ratio the parent has now, so `parent` must not be null.
// Its colour is fixed at that moment too.
QLabel *symbolBild(MaterialSymbol symbol, QWidget *parent, int groesse = kKartenSymbol)
{
    auto *bild = new TextLabel(parent);
    bild->setPixmap(materialPixmap(symbol, groesse, AppAccent::textColor(), parent->devicePixelRatioF()));
    return bild;
}

/// The card of address slot `i`, named `<prefix><i>`, with the slot's symbol and `titel` ("<prefix>titel-<i>") in
/// its head row.
QFrame *slotKarte(const QString &prefix, int i, const QString &titel, QWidget *parent, QVBoxLayout *&spalte,
                  QHBoxLayout *&kopf)
{
    const QString nr = QString::number(i);
    QFrame *box = karte(prefix + nr, parent);
    // Both layouts are handed back through the reference parameters, since the callers go on
    // adding to them: fields and chips to the column, a lock to the head row. They belong to the
    // card and must not be deleted by the caller.
    spalte = new QVBoxLayout(box);
    spalte->setContentsMargins(16, 12, 16, 12);
    spalte->setSpacing(6);
    kopf = new QHBoxLayout;
    kopf->setSpacing(10);
    kopf->addWidget(symbolBild(slotSymbol(i), box));
    // The title takes the stretch, which pushes anything added to the head row later, such as the
    // lock of a fixed box, to the far end.
    kopf->addWidget(textLabel(titel, prefix + QStringLiteral("titel-") + nr, TextStyle::heading, box), 1);
    spalte->addLayout(kopf);
    return box;
}

// Starts hidden, and a hidden label takes no room in the layout, so a form without errors shows no
// gaps. fehlerSetzen brings the line up.
QLabel *fehlerZeile(const QString &name, QWidget *parent)
{
    QLabel *label = textLabel({}, name, TextStyle::caption, parent, Qt::AlignLeading | Qt::AlignVCenter,
                              AppAccent::errorColor());
    label->hide();
    return label;
}

// An empty text stands for "no error" and hides the line, so the same call both reports a mistake
// and clears the message of an earlier check.
void fehlerSetzen(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

// `abgeschickt` runs when the entry is confirmed; left empty, the field has no step of its own
// after that. The object name goes on the field's focus stop, not on the TvTextField, so a search
// by name finds the widget that takes the focus.
TvTextField *feld(const QString &name, const QString &label, const QString &hint, TvTextField::TextInputAction aktion,
                  QWidget *parent, bool verdeckt = false, std::function<void(const QString &)> abgeschickt = {})
{
    TvTextField::Optionen optionen;
    optionen.label = label;
    optionen.hint = hint;
    optionen.outlineRadius = 10;
    optionen.obscureText = verdeckt;
    optionen.textInputAction = aktion;
    optionen.onSubmitted = std::move(abgeschickt);
    auto *f = new TvTextField(std::move(optionen), parent);
    f->focusStop()->setObjectName(name);
    return f;
}

QPushButton *umrandet(const QString &name, MaterialSymbol symbol, QWidget *parent)
{
    auto *knopf = new QPushButton(parent);
    knopf->setObjectName(name);
    knopf->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::outlinedButton));
    knopf->setIcon(materialIcon(symbol, AppAccent::textColor()));
    return knopf;
}

QPushButton *gefuellt(const QString &name, QWidget *parent)
{
    auto *knopf = new QPushButton(parent);
    knopf->setObjectName(name);
    knopf->setProperty(kFilledProperty, true);
    return knopf;
}

// The modes are stored as their names, not as numbers; gespeicherteModi turns them back through
// adressModusVon. The order is the slot order and has to stay so, since the position is the only
// link to the address.
QStringList modusTexte(const QList<AdressModus> &modi)
{
    QStringList texte;
    for (const AdressModus modus : modi)
        texte << adressModusName(modus);
    return texte;
}

// Moves the focus from the field's stop to `nach` once it is back there: a closing on-screen keyboard returns it
// to the stop only after a frame or two.
void fokusWeiter(QPointer<QWidget> von, QPointer<QWidget> nach, int versuche = TvTextField::kWeiterVersuche)
{
    // Either widget can vanish between two frames, for instance when the form is rebuilt; the
    // QPointers are then null and the chain ends here.
    if (!von || !nach)
        return;
    if (QApplication::focusWidget() == von) {
        nach->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Each round waits one frame and counts down. With versuche at 2 the focus is looked at now,
    // after one frame and after two, and then the move is given up, so a focus that went elsewhere
    // for good is left alone.
    if (versuche > 0)
        afterFrame(von, [von, nach, versuche] { fokusWeiter(von, nach, versuche - 1); });
}

// Gives three modes however many are stored: value(i) yields an empty string past the end, so with
// one stored entry slots 1 and 2 get whatever adressModusVon makes of an empty name.
QList<AdressModus> gespeicherteModi()
{
    QList<AdressModus> modi;
    const QStringList &gespeichert = AppSettings::instance().xtreamModi;
    for (int i = 0; i < 3; ++i)
        modi << adressModusVon(gespeichert.value(i));
    return modi;
}

} // namespace

AccessSettingsScreen::AccessSettingsScreen(QWidget *parent, Clock *clock)
    : SettingsPage(QStringLiteral("zugang"), parent), m_clock(clock), m_modi(gespeicherteModi())
{
    // Lets a click on the bare page take the focus, and so end the editing of a field, without
    // making the page a stop of the Tab order.
    setFocusPolicy(Qt::ClickFocus);
    QVBoxLayout *spalte = nullptr;
    QWidget *flaeche = scrollingColumn(spalte);
    spalte->setSpacing(12);
    body()->addWidget(new TvContentArea(QStringLiteral("zugang"), flaeche, this));
    // The layout's parent is the widget inside the scroll area. All cards need it as their parent
    // in order to scroll along.
    QWidget *inhalt = spalte->parentWidget();
    // With a locked domain the list of lines and both pairing buttons are not made at all.
    // m_listen, m_pairEmpfangen and m_pairSenden then stay null, which is why their users test
    // them first.
    const bool gesperrt = Branding::instance().lockDomain;

    auto *box = new BoxNrKarte(inhalt);
    // A stop of the remote, so that the card at the top can be scrolled back into view.
    box->setFocusPolicy(Qt::StrongFocus);
    spalte->addWidget(new FocusRing(box, inhalt, kKartenEcke));
    if (!gesperrt) {
        m_listen = new PlaylistsKarte(inhalt);
        // Another line may have become the active one, so the form, the modes and the account are
        // all read again. What was typed but not saved is dropped here.
        connect(m_listen, &PlaylistsKarte::geaendert, this, [this] { fillFromActive(); });
        spalte->addWidget(m_listen);
    }
    m_konto = new KontoKarte(inhalt, clock);
    spalte->addWidget(m_konto);

    // A layout of its own holds the place of the Xtream form. formularBauen can then swap the form
    // without knowing its index among the cards.
    m_formularPlatz = new QVBoxLayout;
    m_formularPlatz->setContentsMargins(0, 0, 0, 0);
    spalte->addLayout(m_formularPlatz);
    spalte->addSpacing(8);
    spalte->addWidget(settingsDivider(inhalt));
    spalte->addSpacing(8);

    QFrame *anzeige = karte(QStringLiteral("zugang-anzeige"), inhalt);
    auto *anzeigeSpalte = new QVBoxLayout(anzeige);
    anzeigeSpalte->setContentsMargins(16, 12, 16, 12);
    anzeigeSpalte->setSpacing(10);
    auto *anzeigeKopf = new QHBoxLayout;
    anzeigeKopf->setSpacing(10);
    anzeigeKopf->addWidget(symbolBild(MaterialSymbol::face, anzeige));
    m_anzeigeTitel = textLabel({}, QStringLiteral("zugang-anzeige-titel"), TextStyle::heading, anzeige);
    anzeigeKopf->addWidget(m_anzeigeTitel, 1);
    anzeigeSpalte->addLayout(anzeigeKopf);
    const L t = L::of(this);
    const AppSettings &einst = AppSettings::instance();
    m_anzeigeName = feld(QStringLiteral("zugang-anzeige-name"), t.setDisplayNameLabel(), t.setDisplayNameHint(),
                         TvTextField::TextInputAction::next, anzeige);
    m_anzeigeName->setText(einst.anzeigeName);
    anzeigeSpalte->addWidget(m_anzeigeName);
    m_logoUrl = feld(QStringLiteral("zugang-anzeige-logo"), t.setLogoUrlLabel(), t.setLogoUrlHint(),
                     TvTextField::TextInputAction::done, anzeige);
    m_logoUrl->setText(einst.anzeigeLogoUrl);
    anzeigeSpalte->addWidget(m_logoUrl);
    m_anzeigeSpeichern = gefuellt(QStringLiteral("zugang-anzeige-speichern"), anzeige);
    connect(m_anzeigeSpeichern, &QPushButton::clicked, this, [this] { startDetached(anzeigeSpeichern()); });
    anzeigeSpalte->addWidget(m_anzeigeSpeichern, 0, Qt::AlignLeading);
    spalte->addWidget(anzeige);

    spalte->addWidget(new FilmdatenKarte(inhalt, clock));

    if (!gesperrt) {
        spalte->addSpacing(8);
        spalte->addWidget(settingsDivider(inhalt));
        spalte->addSpacing(8);
        m_pairEmpfangen = umrandet(QStringLiteral("zugang-pair-empfangen"), MaterialSymbol::qrCode, inhalt);
        connect(m_pairEmpfangen, &QPushButton::clicked, this, [this] { startDetached(pairEmpfangen()); });
        spalte->addWidget(m_pairEmpfangen);
        m_pairSenden = umrandet(QStringLiteral("zugang-pair-senden"), MaterialSymbol::systemUpdate, inhalt);
        connect(m_pairSenden, &QPushButton::clicked, this, [this] { startDetached(pairSenden()); });
        spalte->addWidget(m_pairSenden);
    }
    QColor gedaempft = AppAccent::textColor();
    gedaempft.setAlphaF(0.6f);
    m_lokalHinweis = textLabel({}, QStringLiteral("zugang-lokal-hinweis"), TextStyle::caption, inhalt,
                               Qt::AlignLeading | Qt::AlignVCenter, gedaempft);
    spalte->addWidget(m_lokalHinweis);
    spalte->addStretch(1);

    // The order counts: texteSetzen writes to labels made above, and formularBauen and loadAccount
    // both use m_konto, so nothing here may move ahead of the cards.
    texteSetzen();
    formularBauen(gespeicherteEingaben());
    loadAccount();
    focusWithFirstFrame(box);
}

// A locked domain or a sealed line fixes all three slots at once. The last test works slot by
// slot: if only slot 1 is shown under a name, slots 0 and 2 can still be edited.
bool AccessSettingsScreen::fest(int i) const
{
    const AppSettings &einst = AppSettings::instance();
    return Branding::instance().lockDomain || einst.lineVerborgen() || einst.anzeigeVon(i).art() != AnzeigeArt::adresse;
}

// value() gives an empty string for a slot without an address, so a line with a single address
// yields its host and two empty fields.
AccessSettingsScreen::Eingaben AccessSettingsScreen::gespeicherteEingaben() const
{
    const AppSettings &einst = AppSettings::instance();
    const QStringList alle = einst.alleAdressen();
    return {{einst.xtreamHost, alle.value(1), alle.value(2)},
            einst.xtreamUsername.text(),
            einst.xtreamPassword.text()};
}

void AccessSettingsScreen::formularBauen(const Eingaben &eingaben)
{
    const L t = L::of(this);
    // The account card sits straight in the scrolled column, so its parent is the right one for
    // the form as well. m_konto must therefore exist before the first build.
    QWidget *inhalt = m_konto->parentWidget();
    auto *formular = new QWidget(inhalt);
    formular->setObjectName(QStringLiteral("zugang-formular"));
    auto *spalte = new QVBoxLayout(formular);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(10);
    // Every pointer into the old form is cleared before the new one is made. Slots that are now
    // fixed, or the whole access of a sealed line, would otherwise leave pointers to widgets that
    // are about to be deleted.
    m_hosts = {};
    m_hostFehler = {};
    m_modusWahl = {};
    m_user = m_password = nullptr;
    m_userFehler = m_passwortFehler = nullptr;
    m_auge = m_speichern = nullptr;
    m_speichernRing = nullptr;

    // This branch makes no user, password or save button. Their pointers stay null, so save()
    // turns back at once and passwortZeigen does nothing.
    if (AppSettings::instance().lineVerborgen()) {
        QFrame *versiegelt = karte(QStringLiteral("zugang-versiegelt"), formular);
        auto *zeile = new QHBoxLayout(versiegelt);
        zeile->setContentsMargins(16, 12, 16, 12);
        zeile->setSpacing(10);
        zeile->addWidget(symbolBild(MaterialSymbol::lock, versiegelt), 0, Qt::AlignTop);
        zeile->addWidget(textLabel(t.setLineVersiegelt(), QStringLiteral("zugang-versiegelt-text"), TextStyle::body,
                                   versiegelt),
                         1);
        spalte->addWidget(versiegelt);
        for (int i = 0; i < 3; ++i) {
            if (QWidget *box = festeBox(i, formular))
                spalte->addWidget(box);
        }
    } else {
        QLabel *kopf = textLabel(t.setXtreamAccess(), QStringLiteral("zugang-xtream-titel"), TextStyle::heading,
                                 formular);
        QFont schrift = kopf->font();
        schrift.setWeight(QFont::DemiBold);
        kopf->setFont(schrift);
        spalte->addWidget(kopf);
        for (int i = 0; i < 3; ++i) {
            // festeBox may give null, and that slot then has no box. A slot that can be edited
            // gets its card even when empty, so that an address can be added.
            QWidget *box = fest(i) ? festeBox(i, formular) : adressKarte(i, eingaben.hosts[i], formular);
            if (box)
                spalte->addWidget(box);
        }
        m_user = feld(QStringLiteral("zugang-user"), t.setFieldUsername(), {}, TvTextField::TextInputAction::next,
                      formular);
        m_user->setText(eingaben.user);
        spalte->addWidget(m_user);
        m_userFehler = fehlerZeile(QStringLiteral("zugang-user-fehler"), formular);
        spalte->addWidget(m_userFehler);

        auto *passwortZeile = new QHBoxLayout;
        m_password = feld(QStringLiteral("zugang-passwort"), t.setbVpnPasswordLabel(), {},
                          TvTextField::TextInputAction::done, formular, true);
        m_password->setText(eingaben.password);
        passwortZeile->addWidget(m_password, 1);
        m_auge = new QPushButton(formular);
        m_auge->setObjectName(QStringLiteral("zugang-passwort-zeigen"));
        connect(m_auge, &QPushButton::clicked, this, [this] {
            m_passwortSichtbar = !m_passwortSichtbar;
            passwortZeigen();
        });
        passwortZeile->addWidget(m_auge, 0, Qt::AlignBottom);
        spalte->addLayout(passwortZeile);
        m_passwortFehler = fehlerZeile(QStringLiteral("zugang-passwort-fehler"), formular);
        spalte->addWidget(m_passwortFehler);
        // m_passwortSichtbar outlives the form, so the new field has to be brought into line with
        // it; it also gives the new button its icon and tooltip.
        passwortZeigen();

        m_speichern = gefuellt(QStringLiteral("zugang-speichern"), formular);
        m_speichern->setText(t.actionSave());
        m_speichern->setIcon(materialIcon(MaterialSymbol::check, AppAccent::textColor()));
        m_speichernRing = new LadeRing(m_speichern);
        m_speichernRing->setFixedSize(kRingGroesse, kRingGroesse);
        m_speichernRing->hide();
        connect(m_speichern, &QPushButton::clicked, this, [this] { startDetached(save()); });
        spalte->addWidget(m_speichern, 0, Qt::AlignLeading);
    }

    if (m_formular) {
        // The old part may hold the button whose press got here: it goes once the press is over.
        m_formular->hide();
        m_formular->deleteLater();
    }
    // Set only once the new form is complete, because changeEvent takes a non-null m_formular as
    // the sign that the page's labels exist.
    m_formular = formular;
    m_formularPlatz->addWidget(formular);
    formular->show();
    // The new mode rows know nothing of the modes chosen so far and get them from m_modi,
    // including choices not saved yet.
    modiZeigen();
}

QWidget *AccessSettingsScreen::festeBox(int i, QWidget *parent)
{
    const AppSettings &einst = AppSettings::instance();
    const QStringList alle = einst.alleAdressen();
    const AdressAnzeige anzeige = einst.anzeigeVon(i);
    // The size is tested before alle[i] is read further down. With two stored addresses, slot 2
    // ends here and gets no box.
    if (i >= alle.size() || anzeige.art() == AnzeigeArt::aus)
        return nullptr;
    const QString nr = QString::number(i);
    QVBoxLayout *spalte = nullptr;
    QHBoxLayout *kopf = nullptr;
    QFrame *box = slotKarte(QStringLiteral("zugang-fest-"), i,
                            anzeige.art() == AnzeigeArt::name ? anzeige.name() : slotTitel(L::of(this), i), parent,
                            spalte, kopf);
    kopf->addWidget(symbolBild(MaterialSymbol::lock, box, 16));
    // The address itself is written out only if the line is not sealed and the slot is set to show
    // it; otherwise the title alone stands for it.
    if (anzeige.art() == AnzeigeArt::adresse && !einst.lineVerborgen()) {
        TextLabel *adresse = textLabel(alle[i], QStringLiteral("zugang-fest-adresse-") + nr, TextStyle::body, box);
        adresse->setKeepsOwnDirection(true);
        spalte->addWidget(adresse);
    }
    // One address alone gives no choice.
    if (alle.size() >= 2)
        spalte->addWidget(modusWahl(i, einst.lineVerborgen(), box));
    return box;
}

QWidget *AccessSettingsScreen::adressKarte(int i, const QString &text, QWidget *parent)
{
    const L t = L::of(this);
    const QString nr = QString::number(i);
    QVBoxLayout *spalte = nullptr;
    QHBoxLayout *kopf = nullptr;
    QFrame *box = slotKarte(QStringLiteral("zugang-adresse-"), i, slotTitel(t, i), parent, spalte, kopf);
    if (i == 0) {
        QColor gedaempft = AppAccent::textColor();
        gedaempft.setAlphaF(0.7f);
        spalte->addWidget(textLabel(t.ersatzHinweis(), QStringLiteral("zugang-ersatz-hinweis"), TextStyle::caption, box,
                                    Qt::AlignLeading | Qt::AlignVCenter, gedaempft));
    }
    // Confirming an address goes on to the next text field: the mode chips below it are chosen by the arrows.
    const auto weiter = [this, i](const QString &) {
        // m_hosts and m_user are read when the entry is confirmed, not when this card is built, as
        // the later fields do not exist yet at that point. From slot 0 with slot 1 fixed,
        // m_hosts[1] is null and the focus goes to slot 2; with no address field left it goes to
        // the user name.
        QWidget *nach = m_user ? m_user->focusStop() : nullptr;
        for (std::size_t j = std::size_t(i) + 1; j < m_hosts.size(); ++j) {
            if (m_hosts[j]) {
                nach = m_hosts[j]->focusStop();
                break;
            }
        }
        if (const TvTextField *von = m_hosts[std::size_t(i)])
            fokusWeiter(von->focusStop(), nach);
    };
    TvTextField *eingabe =
        i == 2 ? feld(QStringLiteral("zugang-host-") + nr, t.setFieldServerUrl(), kHinweise[std::size_t(i)],
                      TvTextField::TextInputAction::done, box)
               : feld(QStringLiteral("zugang-host-") + nr, t.setFieldServerUrl(), kHinweise[std::size_t(i)],
                      TvTextField::TextInputAction::next, box, false, weiter);
    eingabe->setText(text);
    spalte->addWidget(eingabe);
    // Entering the field and its error line here is what makes the slot count as editable for
    // pruefen, adressenAusFeldern and changeEvent.
    m_hosts[std::size_t(i)] = eingabe;
    m_hostFehler[std::size_t(i)] = fehlerZeile(QStringLiteral("zugang-host-") + nr + QStringLiteral("-fehler"), box);
    spalte->addWidget(m_hostFehler[std::size_t(i)]);
    spalte->addWidget(new HttpWarnung(eingabe, QStringLiteral("zugang-http-warnung-") + nr, box));
    spalte->addWidget(modusWahl(i, false, box));
    return box;
}

QWidget *AccessSettingsScreen::modusWahl(int i, bool sofortSpeichern, QWidget *parent)
{
    auto *wahl = new AdressModusWahl(QStringLiteral("zugang-modus-") + QString::number(i), parent);
    connect(wahl, &AdressModusWahl::gewaehlt, this,
            [this, i, sofortSpeichern](AdressModus modus) { modusWaehlen(i, modus, sofortSpeichern); });
    // Kept by slot so that modiZeigen can reach the row. A row only reports a choice; it shows the
    // new mode after modusWaehlen has worked it out.
    m_modusWahl[std::size_t(i)] = wahl;
    return wahl;
}

// With `sofortSpeichern` the choice is stored at once, as on a sealed line, whose form has no save
// button. Otherwise it waits in m_modi until save() stores it with the addresses.
void AccessSettingsScreen::modusWaehlen(int i, AdressModus modus, bool sofortSpeichern)
{
    // The result replaces the whole list, so all rows are set again below and not just row `i`.
    // Filling up to three keeps one mode for each slot.
    m_modi = AdressWahl::modiNachWahl(m_modi, i, modus);
    while (m_modi.size() < 3)
        m_modi << AdressModus::automatisch;
    modiZeigen();
    // The lambda captures nothing and takes the list as a parameter, because a coroutine keeps its
    // parameters but not the captures of a lambda object that is gone after this statement.
    if (sofortSpeichern)
        startDetached([](QStringList texte) -> QCoro::Task<> {
            co_await AppSettings::instance().saveAdressModi(std::move(texte));
        }(modusTexte(m_modi)));
}

void AccessSettingsScreen::modiZeigen()
{
    for (std::size_t i = 0; i < m_modusWahl.size(); ++i) {
        if (m_modusWahl[i])
            m_modusWahl[i]->setModus(m_modi.value(qsizetype(i), AdressModus::automatisch));
    }
}

void AccessSettingsScreen::fillFromActive()
{
    // The modes must be read before the form is built, since formularBauen ends by showing m_modi
    // on the new rows.
    m_modi = gespeicherteModi();
    formularBauen(gespeicherteEingaben());
    loadAccount();
}

void AccessSettingsScreen::loadAccount()
{
    // Counted up even when there is no host to ask, so an answer still under way for the former
    // line is dropped. If request 1 is open and a save starts request 2, the answer to 1 finds
    // m_kontoAnfrage at 2 and is not shown.
    const int anfrage = ++m_kontoAnfrage;
    if (AppSettings::instance().xtreamHost.isEmpty()) {
        m_konto->zeigen(std::nullopt);
        return;
    }
    m_konto->warten();
    startDetached(kontoHolen(anfrage));
}

QCoro::Task<> AccessSettingsScreen::kontoHolen(int anfrage)
{
    const QPointer<AccessSettingsScreen> self(this);
    // The client is a local of the coroutine and so lives until the answer is in, even if the page
    // does not.
    const XtreamClient client(AppSettings::instance().xtreamConfig());
    auto abruf = client.getAccountInfo();
    const ProviderResult<XtreamAccount> antwort = co_await abruf;
    // A newer question (another line, a new save) has taken this one's place.
    if (!self || anfrage != m_kontoAnfrage)
        co_return;
    // A failed request is shown the same way as a line without a host: the card gets no account.
    m_konto->zeigen(antwort.ok() ? std::optional(antwort.value) : std::nullopt);
}

// Always gives three entries, with empty strings for unused slots, so the positions match those of
// the modes and first() can be taken without a test.
QStringList AccessSettingsScreen::adressenAusFeldern() const
{
    const QStringList alle = AppSettings::instance().alleAdressen();
    QStringList adressen;
    for (int i = 0; i < 3; ++i) {
        const TvTextField *eingabe = m_hosts[std::size_t(i)];
        adressen << (eingabe ? eingabe->text() : alle.value(i));
    }
    return adressen;
}

// Needs the editable form: m_user and m_password are used without a test, and save() calls this
// only when m_speichern exists. No check stops the next one, so all wrong fields show their
// message in one go.
bool AccessSettingsScreen::pruefen()
{
    const L t = L::of(this);
    SetupEingaben eingaben;
    eingaben.art = SourceKind::xtream;
    // Slot 0's field is checked only where the form shows it.
    eingaben.lockDomain = !m_hosts[0];
    eingaben.server = m_hosts[0] ? m_hosts[0]->text() : QString();
    eingaben.user = m_user->text();
    eingaben.password = m_password->text();
    const SetupPruefung befund = pruefeSetup(eingaben);
    bool ok = befund.ok();
    if (m_hostFehler[0])
        fehlerSetzen(m_hostFehler[0], setupFehlerText(t, befund.server));
    // The extra addresses may stay empty; what is typed there must be readable.
    for (std::size_t i = 1; i < m_hosts.size(); ++i) {
        if (!m_hosts[i])
            continue;
        const QString text = m_hosts[i]->text().trimmed();
        const bool lesbar = text.isEmpty() || istServerUrlGueltig(text);
        fehlerSetzen(m_hostFehler[i], lesbar ? QString() : t.setServerUrlUnlesbar());
        // Joined on only after the message is set, so an earlier mistake does not keep this slot's
        // line from being refreshed.
        ok = ok && lesbar;
    }
    fehlerSetzen(m_userFehler, setupFehlerText(t, befund.user));
    fehlerSetzen(m_passwortFehler, setupFehlerText(t, befund.password));
    return ok;
}

QCoro::Task<> AccessSettingsScreen::save()
{
    // The order matters: a second press during a save ends at the first test, and a missing form
    // at the second, before pruefen would touch its fields.
    if (m_speichert || !m_speichern || !pruefen())
        co_return;
    const QPointer<AccessSettingsScreen> self(this);
    setSpeichert(true);
    // The fields are read before the first wait. A change of language or line during the check
    // replaces them, and the values stored later must be the ones that were checked.
    const QStringList adressen = adressenAusFeldern();
    // What is checked is what will be stored: saving trims user name and password.
    const QString user = m_user->text().trimmed();
    const QString password = m_password->text().trimmed();
    auto probe = ZugangProbe::pruefe(adressen.first(), password, user);
    const ZugangBefund befund = co_await probe;
    if (!self)
        co_return;
    if (befund != ZugangBefund::gut) {
        // Nothing has been stored at this point. The button is freed again and the typed values
        // stay, so the user can correct them and retry.
        setSpeichert(false);
        const L t = L::of(this);
        QString text = t.zugangNichtErreichbar();
        if (befund == ZugangBefund::adresseUnlesbar)
            text = t.setServerUrlUnlesbar();
        else if (befund == ZugangBefund::abgelehnt)
            text = t.zugangAbgelehnt();
        Messenger::instance().zeigen(text, kFehlschlagMs);
        co_return;
    }

    const AppSettings &einst = AppSettings::instance();
    AccessOptions optionen;
    optionen.hosts = adressen;
    optionen.modi = modusTexte(m_modi);
    QStringList anzeigen;
    // The form does not edit how the addresses are shown, so the present settings go along in raw
    // form. They are read before a new line is added below, while the old one is still active.
    for (int i = 0; i < 3; ++i)
        anzeigen << einst.anzeigeVon(i).roh();
    optionen.anzeige = anzeigen;
    // The form edits Xtream access data: a playlist or portal line keeps its own, and the access becomes a line
    // of its own, the active one, which then takes the addresses and their modes.
    if (einst.sourceKind != SourceKind::xtream && !einst.activePlaylistId.isEmpty()) {
        auto neu = AppSettings::instance().addSourcePlaylist(adressen.first(), SourceKind::xtream, {}, password, {},
                                                             user);
        co_await neu;
    }
    // From here to the next test of `self` only locals and the singletons are used, so the storing
    // and the sync need no page and can finish after it has been closed.
    auto speichern = AppSettings::instance().saveAccess(adressen.first(), password, user, std::move(optionen));
    co_await speichern;
    auto holen = SyncService::instance().pullAfterSetup();
    co_await holen;
    if (!self)
        co_return;
    setSpeichert(false);
    if (m_listen)
        m_listen->aufbauen();
    loadAccount();
    Messenger::instance().zeigen(L::of(this).setSavedReloading());
}

void AccessSettingsScreen::setSpeichert(bool an)
{
    m_speichert = an;
    // The flag is set first because the form may have been rebuilt without a save button during
    // the wait; m_speichert must still be reset then.
    if (!m_speichern)
        return;
    m_speichernRing->setVisible(an);
    // The ring is no part of a layout and is placed by hand where the check icon was, centred in
    // height: in a button 48 high it starts at (48 - 18) / 2 = 15.
    if (an)
        m_speichernRing->move(14, (m_speichern->height() - kRingGroesse) / 2);
    m_speichern->setIcon(an ? QIcon() : materialIcon(MaterialSymbol::check, AppAccent::textColor()));
    m_speichern->setEnabled(!an);
}

QCoro::Task<> AccessSettingsScreen::anzeigeSpeichern()
{
    const QPointer<AccessSettingsScreen> self(this);
    // Both texts are taken before the first wait, so the logo address is still at hand if the page
    // closes while the name is being stored.
    const QString name = m_anzeigeName->text();
    const QString logo = m_logoUrl->text();
    auto nameSpeichern = AppSettings::instance().saveAnzeigeName(name);
    co_await nameSpeichern;
    auto logoSpeichern = AppSettings::instance().saveAnzeigeLogoUrl(logo);
    co_await logoSpeichern;
    if (self)
        Messenger::instance().zeigen(L::of(this).setSavedReloading());
}

QCoro::Task<> AccessSettingsScreen::pairEmpfangen()
{
    const QPointer<AccessSettingsScreen> self(this);
    auto empfang = PairPages::instance().empfangen(this, false);
    const bool empfangen = co_await empfang;
    // A pairing that was broken off changes nothing. After a successful one the list and the form
    // are read again from the settings, which replaces anything typed here.
    if (!self || !empfangen)
        co_return;
    if (m_listen)
        m_listen->aufbauen();
    fillFromActive();
}

QCoro::Task<> AccessSettingsScreen::pairSenden()
{
    // No member is used after the wait, so unlike the other tasks this one needs no QPointer to
    // the page.
    Navigator::Route seite = [](QWidget *parent) { return new PairSendScreen(parent); };
    auto gesendet = Navigator::instance().pushUndWarten(std::move(seite));
    co_await gesendet;
}

void AccessSettingsScreen::passwortZeigen()
{
    if (!m_password)
        return;
    m_password->editor()->setEchoMode(m_passwortSichtbar ? QLineEdit::Normal : QLineEdit::Password);
    // Fixed German texts, as on the setup screen.
    m_auge->setToolTip(m_passwortSichtbar ? QStringLiteral("Passwort verbergen") : QStringLiteral("Passwort anzeigen"));
    m_auge->setIcon(materialIcon(m_passwortSichtbar ? MaterialSymbol::visibilityOff : MaterialSymbol::visibility,
                                 AppAccent::textColor()));
}

void AccessSettingsScreen::texteSetzen()
{
    const L t = L::of(this);
    setTitle(t.setAccess());
    m_anzeigeTitel->setText(t.setDisplayCardTitle());
    m_anzeigeSpeichern->setText(t.actionSave());
    // Both pairing buttons are made in the same branch of the constructor, so testing one is
    // enough for the two.
    if (m_pairEmpfangen) {
        m_pairEmpfangen->setText(t.setPairReceive());
        m_pairSenden->setText(t.setPairSend());
    }
    m_lokalHinweis->setText(t.setAccessLocalHint());
}

void AccessSettingsScreen::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    // The event can arrive while the constructor is still at work; without m_formular the labels
    // that texteSetzen writes to may not exist yet.
    if (event->type() != QEvent::LanguageChange || !m_formular)
        return;
    texteSetzen();
    // The typed values stay; only the words change.
    Eingaben eingaben = gespeicherteEingaben();
    // Starting from the stored values fills the fixed slots, which have no field; each field on
    // show then puts its typed text over them. The copies must be made before formularBauen clears
    // the pointers.
    for (std::size_t i = 0; i < m_hosts.size(); ++i) {
        if (m_hosts[i])
            eingaben.hosts[i] = m_hosts[i]->text();
    }
    if (m_user) {
        eingaben.user = m_user->text();
        eingaben.password = m_password->text();
    }
    formularBauen(eingaben);
}

} // namespace tolvek
