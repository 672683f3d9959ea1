/*
 * Lists the playlists stored in AppSettings and runs switching, renaming, deleting and adding as
 * coroutines started from button clicks. An action asks in a dialog where it needs to, awaits the
 * settings call, then rebuilds the rows with aufbauen() and emits geaendert(); deleting the last
 * line opens the setup instead. The card can be destroyed while a coroutine waits, so each one
 * holds a QPointer to the card and leaves when it has become null. Lines are addressed by id, and
 * the row number travels along to place the focus afterwards.
 */
#include "features/settings/playlists_karte.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/config/source_kind.h"
#include "core/utils/detached_task.h"
#include "core/utils/mask.h"
#include "core/utils/server_url.h"
#include "features/settings/settings_row.h"
#include "features/settings/settings_symbole.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/auswahl_chip.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/material_symbol.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_text_field.h"
#include "features/startup/setup_screen.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "root/navigator.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>

namespace tolvek {

namespace {

constexpr qreal kKnopfEcke = 8;
// The row's text starts after its radio mark: the buttons below stand in to it.
constexpr int kTextEinzug = 56;
// Wide enough that a portal's address with its path stays readable in the add dialog.
constexpr int kNeuDialogBreite = 440;
// The answer that means yes, in the delete question as in the add dialog. It is compared with an
// optional, so a dialog that ends without an answer never counts as yes.
const QString kJa = QStringLiteral("ja");

} // namespace

// m_zeilen is created without a parent and gets one when it is added to the card's column. It
// stays for the card's whole life, while aufbauen() swaps the list widget inside it.
PlaylistsKarte::PlaylistsKarte(QWidget *parent) : QFrame(parent), m_zeilen(new QVBoxLayout)
{
    setObjectName(QStringLiteral("zugang-playlists"));
    setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::card));
    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(8, 12, 8, 12);
    spalte->setSpacing(4);
    auto *kopf = new QHBoxLayout;
    kopf->setContentsMargins(8, 0, 8, 0);
    kopf->setSpacing(10);
    auto *symbol = new TextLabel(this);
    symbol->setPixmap(materialPixmap(kSymbolPlaylist, 22, AppAccent::textColor(), devicePixelRatioF()));
    kopf->addWidget(symbol);
    kopf->addWidget(textLabel(L::of(parent).setPlaylists(), QStringLiteral("zugang-playlists-titel"),
                              TextStyle::heading, this),
                    1);
    spalte->addLayout(kopf);
    m_zeilen->setContentsMargins(0, 0, 0, 0);
    spalte->addLayout(m_zeilen);
    aufbauen();
}

QString PlaylistsKarte::untertitel(const PlaylistEintrag &entry)
{
    switch (sourceKindFrom(entry.value(QStringLiteral("kind")))) {
    case SourceKind::stalker:
        return QStringLiteral("Portal · ") + entry.value(QStringLiteral("host"));
    case SourceKind::ard:
        return QStringLiteral("ARD Mediathek");
    case SourceKind::m3u:
        // A list's address often carries the account in its query: shown, and in every picture, without it.
        return QStringLiteral("M3U · ") + maskiereZugangsdaten(entry.value(QStringLiteral("url")), false);
    case SourceKind::xtream:
        // An xtream line needs more than its kind to choose a subtitle, so it goes on to the
        // checks below; the other kinds listed here have returned.
        break;
    }
    if (entry.value(QStringLiteral("hidden")) == QStringLiteral("1"))
        return QStringLiteral("Versiegelt · ") + entry.value(QStringLiteral("user"));
    const QString adresse = AppSettings::adresseFuerKunde(entry);
    // Without an address to show, the user name still tells the lines apart.
    return adresse.isEmpty() ? entry.value(QStringLiteral("user")) : adresse;
}

// Builds a complete new list widget and only then retires the old one, so both exist for a moment.
// The order at the end matters: show the new list, move the focus into it, hide the old one.
// Without fokus, as in the constructor, the focus is left alone.
void PlaylistsKarte::aufbauen(std::optional<qsizetype> fokus)
{
    const L t = L::of(this);
    const AppSettings &einst = AppSettings::instance();
    auto *liste = new QWidget(this);
    auto *spalte = new QVBoxLayout(liste);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(2);
    for (qsizetype i = 0; i < einst.playlists.size(); ++i) {
        // This refers into the settings' own list, which can change before a button is pressed.
        // The click handlers below therefore capture copies of id, name and position, not the
        // entry.
        const PlaylistEintrag &entry = einst.playlists[i];
        const QString id = entry.value(QStringLiteral("id"));
        // The position becomes part of the object names, such as playlist-0 for the first row. The
        // focus step at the end finds its row by that name, so both places must build it the same
        // way.
        const QString nr = QString::number(i);
        auto *zeile = new SettingsRow(SettingsRow::Art::radio, QStringLiteral("playlist-") + nr, liste);
        const QString name = entry.value(QStringLiteral("name"));
        // The placeholder is for display only: the rename handler captures the stored name, so the
        // dialog for an unnamed line starts with an empty field.
        zeile->setText(name.isEmpty() ? t.setPlaylistUntitled() : name);
        zeile->setZeile(untertitel(entry));
        zeile->setAn(id == einst.activePlaylistId);
        connect(zeile, &SettingsRow::clicked, this, [this, id, i] { startDetached(wechseln(id, i)); });
        spalte->addWidget(new FocusRing(zeile, liste));

        auto *knoepfe = new QHBoxLayout;
        knoepfe->setContentsMargins(kTextEinzug, 0, 0, 4);
        // Fixed German text, as the rename dialog's.
        auto *umbenennen = new QPushButton(QStringLiteral("Umbenennen"), liste);
        umbenennen->setObjectName(QStringLiteral("playlist-umbenennen-") + nr);
        umbenennen->setFlat(true);
        umbenennen->setIcon(materialIcon(kSymbolEdit, AppAccent::textColor()));
        // The button variable hides the method of the same name, hence the explicit this-> in the
        // handler; the delete button below needs it too.
        connect(umbenennen, &QPushButton::clicked, this,
                [this, id, name, i] { startDetached(this->umbenennen(id, name, i)); });
        knoepfe->addWidget(new FocusRing(umbenennen, liste, kKnopfEcke));
        auto *loeschen = new QPushButton(t.actionDelete(), liste);
        loeschen->setObjectName(QStringLiteral("playlist-loeschen-") + nr);
        loeschen->setFlat(true);
        loeschen->setIcon(materialIcon(MaterialSymbol::deleteBin, AppAccent::textColor()));
        setOnlyFromItsRow(loeschen);
        connect(loeschen, &QPushButton::clicked, this, [this, id, i] { startDetached(this->loeschen(id, i)); });
        knoepfe->addWidget(new FocusRing(loeschen, liste, kKnopfEcke));
        knoepfe->addStretch(1);
        spalte->addLayout(knoepfe);
    }
    auto *neu = new QPushButton(t.setPlaylistNew(), liste);
    neu->setObjectName(QStringLiteral("playlist-neu"));
    neu->setFlat(true);
    neu->setIcon(materialIcon(kSymbolPlaylistNeu, AppAccent::textColor()));
    connect(neu, &QPushButton::clicked, this, [this] { startDetached(hinzufuegen()); });
    auto *neuZeile = new QHBoxLayout;
    neuZeile->addWidget(new FocusRing(neu, liste, kKnopfEcke));
    neuZeile->addStretch(1);
    spalte->addLayout(neuZeile);
    // Null on the first call, when there is no earlier list to hide.
    QWidget *alt = m_liste;
    m_liste = liste;
    m_zeilen->addWidget(liste);
    // A child added to a card already on screen starts out hidden. It is shown at once so that its
    // row can take the focus in the next step.
    liste->show();
    if (fokus) {
        // The focus goes back to the line acted on (or the one in its place) before the old rows go: hidden while
        // they hold it, they would send it on to the next field of the page and scroll the page there.
        const qsizetype anzahl = einst.playlists.size();
        // With three lines, deleting the last one passes 2 while two remain, so the focus goes to
        // playlist-1. Deleting the first passes 0 and lands on the line that moved up. An empty
        // list is handled apart, because std::clamp must not get an upper bound of -1 below its
        // lower bound of 0.
        const QString ziel =
            anzahl == 0 ? QStringLiteral("playlist-neu")
                        : QStringLiteral("playlist-") + QString::number(std::clamp(*fokus, qsizetype(0), anzahl - 1));
        // The search is limited to the new list: the old one is still a child of the card and has
        // rows with the same names.
        if (auto *w = liste->findChild<QWidget *>(ziel))
            w->setFocus(Qt::OtherFocusReason);
    }
    if (alt) {
        // The old rows may hold the one whose press got here: they go once the press is over.
        alt->hide();
        alt->deleteLater();
    }
}

// The id is taken by value so that it lives in the coroutine's frame; a reference into the click
// handler could dangle after the first wait. The other actions take their arguments the same way.
QCoro::Task<> PlaylistsKarte::wechseln(QString id, qsizetype zeile)
{
    const QPointer<PlaylistsKarte> self(this);
    auto wechsel = AppSettings::instance().switchPlaylist(std::move(id));
    co_await wechsel;
    // The card may have gone during the wait, and then neither its members nor its signal may be
    // touched.
    if (!self)
        co_return;
    // The rebuild reads the active id from the settings again, which moves the radio mark.
    aufbauen(zeile);
    emit geaendert();
}

// Deletes the line at once while others remain, and asks first when it is the last. There are up
// to two waits, the question and the deletion, and the card is checked after each.
QCoro::Task<> PlaylistsKarte::loeschen(QString id, qsizetype zeile)
{
    const QPointer<PlaylistsKarte> self(this);
    // The last line goes only after a question: without it the application returns to the setup.
    if (AppSettings::instance().playlists.size() < 2) {
        const L t = L::of(this);
        auto *frage = new AntwortDialog(this, QStringLiteral("playlist-letzte-loeschen"));
        // The dialogs lie over the window: a page that goes away takes its open dialog along, unanswered.
        frage->closeWith(this);
        frage->setTitel(t.setPlaylistDeleteLastTitle());
        frage->inhalt()->addWidget(textLabel(t.setPlaylistDeleteLastBody(), QStringLiteral("playlist-letzte-text"),
                                             TextStyle::body, frage->tafel()));
        frage->addTextButton(t.actionCancel(), QStringLiteral("playlist-letzte-abbrechen"));
        frage->addMainButton(t.actionDelete(), QStringLiteral("playlist-letzte-ja"), kJa,
                             AntwortDialog::Folge::endgueltig);
        auto antwort = AntwortDialog::oeffneUndWarte(frage);
        const std::optional<QString> ja = co_await antwort;
        // Cancelling or closing leaves the line as it was: only kJa passes.
        if (!self || ja != kJa)
            co_return;
    }
    auto entfernen = AppSettings::instance().deletePlaylist(std::move(id));
    co_await entfernen;
    if (!self)
        co_return;
    // The lines are counted again here instead of relying on the check above, since the list may
    // have changed during the waits. When none is left, the rebuild and the signal are skipped, as
    // the setup replaces the page.
    if (AppSettings::instance().playlists.isEmpty()) {
        // As the question said: without a line the setup takes over, in place of every screen.
        Navigator::instance().replaceAll([](QWidget *parent) { return new SetupScreen(parent); });
        co_return;
    }
    // The row number now belongs to the line that followed the deleted one; aufbauen() lowers it
    // if the deleted line was at the end.
    aufbauen(zeile);
    emit geaendert();
}

// Both submitting the field and pressing the main button answer the dialog with the field's text,
// so the code after the wait has one path for the two.
QCoro::Task<> PlaylistsKarte::umbenennen(QString id, QString name, qsizetype zeile)
{
    const QPointer<PlaylistsKarte> self(this);
    const L t = L::of(this);
    auto *dialog = new AntwortDialog(this, QStringLiteral("playlist-umbenennen"));
    dialog->closeWith(this);
    dialog->setTitel(QStringLiteral("Wiedergabeliste umbenennen"));
    TvTextField::Optionen optionen;
    optionen.label = QStringLiteral("Name");
    optionen.hint = QStringLiteral("z. B. Haupt-Line, Zweitanbieter");
    optionen.outlineRadius = 10;
    optionen.autofocus = true;
    optionen.keyboardType = Qt::ImhPreferUppercase;
    optionen.textInputAction = TvTextField::TextInputAction::done;
    optionen.onSubmitted = [dialog](const QString &text) { dialog->waehle(text); };
    auto *feld = new TvTextField(std::move(optionen), dialog->tafel());
    feld->focusStop()->setObjectName(QStringLiteral("playlist-umbenennen-feld"));
    feld->setText(name);
    // With the old name selected, typing replaces it and a cursor key keeps it for editing.
    feld->editor()->selectAll();
    dialog->inhalt()->addWidget(feld);
    dialog->addTextButton(t.actionCancel(), QStringLiteral("playlist-umbenennen-abbrechen"));
    FokusKnopf *speichern = dialog->addMainButton(t.actionSave(), QStringLiteral("playlist-umbenennen-speichern"), {});
    // The main button answers whatever the field holds when it is pressed.
    speichern->setOnPress([dialog, feld] { dialog->waehle(feld->text()); });
    auto antwort = AntwortDialog::oeffneUndWarte(dialog);
    const std::optional<QString> neu = co_await antwort;
    // An empty text is still an answer and passes this check; only a dialog without an answer
    // stops here. Whether the name will do is left to renamePlaylist().
    if (!self || !neu)
        co_return;
    auto speichernAufgabe = AppSettings::instance().renamePlaylist(std::move(id), *neu);
    const bool umbenannt = co_await speichernAufgabe;
    if (!self)
        co_return;
    // A refused name leaves the stored line alone, so a message is enough: no rebuild and no
    // signal.
    if (!umbenannt) {
        Messenger::instance().zeigen(L::of(this).setNameEmpty());
        co_return;
    }
    aufbauen(zeile);
    emit geaendert();
}

// Builds one dialog with the fields of all three kinds and shows those that fit the chosen kind.
// The kind and the typed values sit in shared objects, because the handlers write them while this
// coroutine waits and it reads them after the dialog has answered.
QCoro::Task<> PlaylistsKarte::hinzufuegen()
{
    const QPointer<PlaylistsKarte> self(this);
    const L t = L::of(this);
    auto *dialog = new AntwortDialog(this, QStringLiteral("playlist-neu-dialog"));
    dialog->closeWith(this);
    dialog->setTitel(t.setPlaylistNew());
    dialog->setContentWidth(kNeuDialogBreite);
    dialog->inhalt()->setSpacing(10);
    // What the text fields have in common; single fields then add their own focus, change handler
    // or hidden input.
    const auto optionen = [](const QString &label, const QString &hint) {
        TvTextField::Optionen o;
        o.label = label;
        o.hint = hint;
        o.outlineRadius = 10;
        o.textInputAction = TvTextField::TextInputAction::next;
        return o;
    };
    const auto feld = [dialog](const QString &name, TvTextField::Optionen o) {
        auto *f = new TvTextField(std::move(o), dialog->tafel());
        f->focusStop()->setObjectName(name);
        return f;
    };
    auto *arten = new QHBoxLayout;
    // Chips are appended in this order, so chips[i] belongs to artNamen[i]; zeigen() and the click
    // handlers rely on the matching positions. SourceKind::ard is not offered here.
    const std::array<std::pair<SourceKind, QString>, 3> artNamen{{{SourceKind::xtream, QStringLiteral("Xtream")},
                                                                  {SourceKind::m3u, QStringLiteral("M3U")},
                                                                  {SourceKind::stalker, QStringLiteral("MAC")}}};
    QList<AuswahlChip *> chips;
    for (const auto &[art, name] : artNamen) {
        auto *chip = new AuswahlChip(name, QStringLiteral("playlist-neu-") + sourceKindName(art), dialog->tafel());
        chips << chip;
        arten->addWidget(new FocusRing(chip, dialog->tafel()));
    }
    arten->addStretch(1);
    dialog->inhalt()->addLayout(arten);
    // The dialog opens on the first field to fill, not on its main button.
    TvTextField::Optionen erstes = optionen(t.setFieldName(), {});
    erstes.autofocus = true;
    TvTextField *name = feld(QStringLiteral("playlist-neu-name"), std::move(erstes));
    TvTextField *m3u = feld(QStringLiteral("playlist-neu-m3u"),
                            optionen(t.setM3uUrlLabel(), QStringLiteral("http://server.example/liste.m3u")));
    QLabel *serverFehler = textLabel({}, QStringLiteral("playlist-neu-server-fehler"), TextStyle::caption,
                                     dialog->tafel(), Qt::AlignLeading | Qt::AlignVCenter, AppAccent::errorColor());
    serverFehler->hide();
    // The address error speaks of the address that was checked: an edited one has not been checked yet.
    TvTextField::Optionen adresse = optionen({}, QStringLiteral("http://server.example:80"));
    adresse.onChanged = [serverFehler](const QString &) { serverFehler->hide(); };
    // The server and user fields get their labels from zeigen(), because the wording depends on
    // the kind.
    TvTextField *server = feld(QStringLiteral("playlist-neu-server"), std::move(adresse));
    // One field for the user name and the portal's MAC address: what is typed stays when the kind changes.
    TvTextField *user = feld(QStringLiteral("playlist-neu-user"), optionen({}, {}));
    TvTextField::Optionen geheim = optionen(t.setbVpnPasswordLabel(), {});
    geheim.obscureText = true;
    TvTextField *password = feld(QStringLiteral("playlist-neu-passwort"), std::move(geheim));
    for (QWidget *w : std::initializer_list<QWidget *>{name, m3u, server, serverFehler, user, password})
        dialog->inhalt()->addWidget(w);
    // The lambdas capture by copy, and copying the shared pointer lets them all see the same kind.
    // A plain SourceKind would leave each lambda with its own value, stuck at xtream.
    auto art = std::make_shared<SourceKind>(SourceKind::xtream);
    // Brings chips, labels and visibility in line with the kind. For xtream the server, user and
    // password fields show, for stalker the server and user, for m3u only the list address; the
    // name field always stays. Hidden fields keep their text.
    const auto zeigen = [=] {
        for (std::size_t i = 0; i < artNamen.size(); ++i)
            chips[qsizetype(i)]->setGewaehlt(artNamen[i].first == *art);
        m3u->setVisible(*art == SourceKind::m3u);
        server->setVisible(*art != SourceKind::m3u);
        server->setLabel(*art == SourceKind::stalker ? QStringLiteral("Portal-Adresse") : t.setFieldServerUrl());
        user->setLabel(*art == SourceKind::stalker ? QStringLiteral("MAC-Adresse") : t.setFieldUsername());
        user->setVisible(*art != SourceKind::m3u);
        password->setVisible(*art == SourceKind::xtream);
        // A change of kind also drops an address error, since the address may now mean something
        // else or not be needed.
        serverFehler->hide();
    };
    for (std::size_t i = 0; i < artNamen.size(); ++i) {
        const SourceKind gewaehlt = artNamen[i].first;
        // The dialog is the connection's context, so the handler ends with it and cannot reach
        // fields that have been destroyed.
        connect(chips[qsizetype(i)], &AuswahlChip::clicked, dialog, [=] {
            *art = gewaehlt;
            zeigen();
        });
    }
    // Needed once before the dialog opens: until then no chip is marked and the fields of every
    // kind would show together.
    zeigen();
    dialog->addTextButton(t.actionCancel(), QStringLiteral("playlist-neu-abbrechen"));
    FokusKnopf *hinzu = dialog->addMainButton(t.setActionAdd(), QStringLiteral("playlist-neu-hinzufuegen"), kJa);
    // The dialog goes with its answer: what was typed is kept here.
    auto werte = std::make_shared<QStringList>();
    // An address that cannot be read keeps the dialog and everything typed in it.
    hinzu->setOnPress([=] {
        // With m3u the server field is hidden and may be empty, so checking it would block the
        // dialog over a field nobody can see. Returning without waehle() keeps the dialog open.
        if (*art != SourceKind::m3u && !istServerUrlGueltig(server->text())) {
            serverFehler->setText(t.setServerUrlUnlesbar());
            serverFehler->show();
            return;
        }
        *werte = {server->text(), name->text(), password->text(), m3u->text(), user->text()};
        // The answer comes after the values are stored, because the coroutine reads them once it
        // resumes.
        dialog->waehle(kJa);
    });
    auto antwort = AntwortDialog::oeffneUndWarte(dialog);
    const std::optional<QString> ja = co_await antwort;
    // The press handler stores five values at once, in the order server, name, password, list
    // address, user. A size of 5 shows that it ran, and the at(0) to at(4) calls below depend on
    // that order.
    if (!self || ja != kJa || werte->size() != 5)
        co_return;
    // Every typed field goes with the line, whatever its kind.
    auto neu = AppSettings::instance().addSourcePlaylist(werte->at(0), *art, werte->at(1), werte->at(2), werte->at(3),
                                                         werte->at(4));
    co_await neu;
    if (!self)
        co_return;
    // The added line is the last one.
    aufbauen(AppSettings::instance().playlists.size() - 1);
    // Sent after the rebuild, as in the other actions, so a listener finds the card's rows already
    // up to date.
    emit geaendert();
}

} // namespace tolvek
