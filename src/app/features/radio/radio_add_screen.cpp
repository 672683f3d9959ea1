/*
 * Lays out a category column, a search field and a stack of result pages around a RadioAddState,
 * which does the loading. Input goes to the state, and its geaendert signal comes back to
 * aufbauen(), which picks the stack page and refills the list. A revision of the user's own
 * stations leads to the same method, so the marks follow additions made elsewhere. Adding runs in
 * detached coroutines that copy what they need before they wait and check afterwards that the page
 * still exists.
 */
#include "features/radio/radio_add_screen.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/radio/my_radio_stations.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "features/radio/radio_add_state.h"
#include "features/shared/seiten_leiste.h"
#include "features/radio/radio_ordnung.h"
#include "features/radio/radio_station_list.h"
#include "features/radio/radio_station_model.h"
#include "features/radio/radio_symbole.h"
#include "features/shared/after_frame.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/category_sidebar.h"
#include "features/shared/focus_wrap.h"
#include "features/shared/lade_ring.h"
#include "features/shared/load_error.h"
#include "features/shared/seiten_tasten.h"
#include "features/shared/text_label.h"
#include "features/shared/trenn_linie.h"
#include "features/shared/tv_content_area.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tolvek {

namespace {

const QString kBereich = QStringLiteral("radio-add");
// The answer the dialog's main button gives; alleUebernehmen() goes on for this value alone.
const QString kUebernehmen = QStringLiteral("uebernehmen");
constexpr int kSpalteBreite = 230;
constexpr qint64 kHinweisMs = 2000;

// Collects the station ids of the active profile as a set, which aufbauen() passes to the model
// with the directory's stations. It is built anew on each refill, so it follows a change of
// profile or list.
QSet<QString> eigeneIds()
{
    QSet<QString> ids;
    for (const RadioStation &station : MyRadioStations::instance().fuerProfil(ProfileManager::instance().activeId()))
        ids.insert(station.stationuuid);
    return ids;
}

} // namespace

RadioAddScreen::RadioAddScreen(QWidget *parent) : RadioAddScreen(Scheduler::system(), Clock::system(), parent) {}

RadioAddScreen::RadioAddScreen(Scheduler &scheduler, Clock &clock, QWidget *parent)
    : QWidget(parent), m_state(new RadioAddState(scheduler, this))
{
    setObjectName(QStringLiteral("radio-add-screen"));
    setAutoFillBackground(true);
    const L l = L::of(this);
    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);
    const SeitenLeiste leiste = seitenLeiste(this, QStringLiteral("radio-add"), true);
    leiste.titel->setText(l.radioAddStation());
    spalte->addWidget(leiste.leiste);

    auto *koerper = new QHBoxLayout;
    koerper->setContentsMargins(0, 0, 0, 0);
    koerper->setSpacing(0);
    // These first inputs carry no categories; spalteSetzen() replaces them at the end of the
    // constructor, when the field its handler uses exists.
    CategorySidebarInputs eingaben;
    eingaben.area = kBereich;
    eingaben.withAll = false;
    m_spalte = new CategorySidebar(std::move(eingaben), this, &scheduler, &clock);
    m_spalte->setFixedWidth(kSpalteBreite);
    koerper->addWidget(m_spalte);
    koerper->addWidget(trennLinie(Qt::Vertical, this));

    auto *inhalt = new QWidget(this);
    auto *inhaltSpalte = new QVBoxLayout(inhalt);
    inhaltSpalte->setContentsMargins(12, 8, 12, 0);
    inhaltSpalte->setSpacing(8);
    TvTextField::Optionen such;
    such.hint = l.radioSearchDirectory();
    such.outlineRadius = 12;
    m_suche = new TvTextField(std::move(such), inhalt, clock, scheduler);
    m_suche->focusStop()->setObjectName(QStringLiteral("radio-add-suche"));
    m_suche->editor()->addAction(materialIcon(MaterialSymbol::search, AppAccent::textColor()),
                                 QLineEdit::LeadingPosition);
    // QLineEdit reports textChanged for text set by code as well as for typing, so clearing the
    // field also reaches the state. The order in the category handler below depends on this.
    connect(m_suche->editor(), &QLineEdit::textChanged, m_state, &RadioAddState::textGeaendert);
    inhaltSpalte->addWidget(m_suche);

    // Holds four pages for loading, failure, an empty answer and results; aufbauen() decides which
    // one is current.
    m_stapel = new QStackedWidget(inhalt);
    m_laedt = new QWidget(m_stapel);
    auto *ring = new QVBoxLayout(m_laedt);
    ring->addWidget(new LadeRing(m_laedt), 0, Qt::AlignCenter);
    m_stapel->addWidget(m_laedt);
    m_fehlerPlatz = new QWidget(m_stapel);
    auto *fehlerLage = new QVBoxLayout(m_fehlerPlatz);
    fehlerLage->setContentsMargins(0, 0, 0, 0);
    m_stapel->addWidget(m_fehlerPlatz);
    m_nichts =
        textLabel(l.radioNothingHere(), QStringLiteral("radio-add-nichts"), TextStyle::body, m_stapel, Qt::AlignCenter);
    m_stapel->addWidget(m_nichts);

    m_ergebnisse = new QWidget(m_stapel);
    auto *ergebnisSpalte = new QVBoxLayout(m_ergebnisse);
    ergebnisSpalte->setContentsMargins(0, 0, 0, 0);
    ergebnisSpalte->setSpacing(4);
    auto *kopf = new QHBoxLayout;
    m_anzahl = textLabel({}, QStringLiteral("radio-add-anzahl"), TextStyle::body, m_ergebnisse);
    kopf->addWidget(m_anzahl, 1);
    m_alle = new QPushButton(l.radioTakeAll(), m_ergebnisse);
    m_alle->setObjectName(QStringLiteral("radio-add-alle"));
    m_alle->setIcon(materialIcon(kSymbolAdd, AppAccent::textColor()));
    connect(m_alle, &QPushButton::clicked, this, [this] { startDetached(alleUebernehmen()); });
    kopf->addWidget(m_alle);
    ergebnisSpalte->addLayout(kopf);
    m_liste = new RadioStationList(RadioStationList::Art::verzeichnis, m_ergebnisse);
    auto *wrap = new FocusWrap(m_liste, nullptr, clock);
    wrap->setScrollArea(m_liste);
    ergebnisSpalte->addWidget(wrap, 1);
    connect(m_liste, &RadioStationList::gewaehlt, this, [this](int row) { startDetached(hinzufuegen(row)); });
    m_stapel->addWidget(m_ergebnisse);
    inhaltSpalte->addWidget(m_stapel, 1);
    koerper->addWidget(new TvContentArea(kBereich, inhalt, this), 1);
    spalte->addLayout(koerper, 1);

    connect(m_state, &RadioAddState::geaendert, this, &RadioAddScreen::aufbauen);
    connect(&MyRadioStations::instance().revision, &ObservableSignal::changed, this, &RadioAddScreen::aufbauen);
    spalteSetzen();
    // Nothing has been loaded yet, and the state starts as loading, so this first call shows the
    // ring.
    aufbauen();
}

RadioAddScreen::~RadioAddScreen() = default;

void RadioAddScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it reappears. The flag limits loading and focusing to
    // the first one, so coming back keeps the results and the focus.
    if (m_geladen)
        return;
    m_geladen = true;
    startDetached(m_state->laden());
    // The callback runs after a frame, when the field may already be gone, hence the guarded
    // pointer.
    const QPointer<QWidget> suche(m_suche->focusStop());
    afterFrame(this, [suche] {
        if (suche)
            suche->setFocus(Qt::OtherFocusReason);
    });
}

void RadioAddScreen::keyPressEvent(QKeyEvent *event)
{
    // Ignoring a key that seitenTaste() did not take lets Qt offer it to the parent widget.
    if (!seitenTaste(this, event))
        event->ignore();
}

// Hands the column a complete new set of inputs, because the selected id is copied into them. The
// select handler therefore calls this again after a choice, or the column would keep the old id.
void RadioAddScreen::spalteSetzen()
{
    CategorySidebarInputs eingaben;
    eingaben.area = kBereich;
    eingaben.withAll = false;
    for (const RadioKategorie &kategorie : radioKategorien())
        eingaben.categories.append(VodCategory{kategorie.id, kategorie.label});
    eingaben.selectedId = m_state->kategorie();
    eingaben.onSelect = [this](const std::optional<QString> &id) {
        if (!id)
            return;
        // Clearing comes first because it may schedule a search through textChanged.
        // waehleKategorie() then raises the typing counter and makes that search void; in the
        // opposite order a second load would follow 600 ms later.
        m_suche->setText({});
        m_state->waehleKategorie(*id);
        spalteSetzen();
    };
    m_spalte->setInputs(std::move(eingaben));
}

// Brings the page in line with the state and can be called at any time. Loading and failure return
// early and leave the list's rows as they are, hidden behind another stack page.
void RadioAddScreen::aufbauen()
{
    const L l = L::of(this);
    switch (m_state->stand()) {
    case RadioAddState::Stand::laedt:
        m_stapel->setCurrentWidget(m_laedt);
        return;
    case RadioAddState::Stand::fehler: {
        // Removes the view of an earlier failure, which would otherwise stay beside the new one.
        // deleteLater() keeps it alive until control returns to the event loop, as its retry
        // handler may still be running.
        for (QWidget *alt : m_fehlerPlatz->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            alt->deleteLater();
        // The view names the directory's host, not the provider's, and gives no advice about the provider's access.
        auto *fehler = new LoadError(
            LadeFehler{l.radioDirectoryUnreachable(m_state->fehler()), std::nullopt, m_state->fehlerHost(), true},
            [state = QPointer<RadioAddState>(m_state)] {
                if (state)
                    startDetached(state->laden());
            },
            m_fehlerPlatz);
        m_fehlerPlatz->layout()->addWidget(fehler);
        m_stapel->setCurrentWidget(m_fehlerPlatz);
        return;
    }
    case RadioAddState::Stand::fertig:
        break;
    }
    const QList<RadioStation> &stations = m_state->stations();
    if (stations.isEmpty()) {
        m_stapel->setCurrentWidget(m_nichts);
        return;
    }
    // Read before the rows are replaced, since new rows can drop the current index. The position
    // is restored by number, not by station: row 7 is set again if the new list has at least 8
    // rows, otherwise it is left alone.
    const int zeile = m_liste->currentIndex().row();
    m_liste->stations()->setZeilen(stations, {}, {}, eigeneIds());
    if (zeile >= 0 && zeile < m_liste->stations()->rowCount())
        m_liste->setCurrentIndex(m_liste->stations()->index(zeile));
    m_anzahl->setText(l.radioStationCount(int(stations.size())));
    m_stapel->setCurrentWidget(m_ergebnisse);
}

QCoro::Task<> RadioAddScreen::hinzufuegen(int row)
{
    const QList<RadioStation> &stations = m_liste->stations()->stations();
    if (row < 0 || row >= stations.size())
        co_return;
    // Copied, because the reference points into the model, which aufbauen() may refill while the
    // addition is awaited.
    const RadioStation station = stations[row];
    const QString profil = ProfileManager::instance().activeId();
    // Choosing a station that is already in the list ends here without a message. The "already in
    // list" text below is for an addition that reports nothing new in spite of this check.
    if (MyRadioStations::instance().enthaelt(profil, station.stationuuid))
        co_return;
    QPointer<RadioAddScreen> self(this);
    QCoro::Task<bool> adding = MyRadioStations::instance().hinzufuegen(profil, station, m_state->zielGruppe());
    const bool neu = co_await std::move(adding);
    if (!self)
        co_return;
    aufbauen();
    const L l = L::of(this);
    Messenger::instance().schliessen();
    Messenger::instance().zeigen(neu ? l.radioAddedOne(station.name) : l.radioAlreadyInList(station.name), kHinweisMs);
}

QCoro::Task<> RadioAddScreen::alleUebernehmen()
{
    // Stations and group are copied together before the dialog opens. A search that finishes
    // behind it can replace the state's answer, yet the number in the title, the stations added
    // and their group still belong together.
    const QList<RadioStation> stations = m_state->stations();
    const QString gruppe = m_state->zielGruppe();
    if (stations.isEmpty())
        co_return;
    QPointer<RadioAddScreen> self(this);
    auto *dialog = new AntwortDialog(this, QStringLiteral("radio-alle"));
    const L l = L::of(dialog);
    dialog->setTitel(l.radioTakeAllTitle(int(stations.size())));
    dialog->inhalt()->addWidget(
        textLabel(l.radioTakeAllBody(), QStringLiteral("radio-alle-text"), TextStyle::body, dialog->tafel()));
    dialog->addTextButton(l.actionCancel(), QStringLiteral("radio-alle-abbrechen"));
    dialog->addMainButton(l.radioTakeOver(), QStringLiteral("radio-alle-los"), kUebernehmen);
    dialog->closeWith(this);
    const std::optional<QString> antwort = co_await AntwortDialog::oeffneUndWarte(dialog);
    // An empty optional is unequal to the string, so closing the dialog without an answer ends
    // here just like any answer other than the main button's.
    if (!self || antwort != kUebernehmen)
        co_return;
    QCoro::Task<int> adding =
        MyRadioStations::instance().uebernehmen(ProfileManager::instance().activeId(), stations, gruppe);
    const int anzahl = co_await std::move(adding);
    if (!self)
        co_return;
    aufbauen();
    const L texte = L::of(this);
    Messenger::instance().schliessen();
    // A count of 0 means that nothing was added, which is reported as all stations being in the
    // list already.
    Messenger::instance().zeigen(anzahl > 0 ? texte.radioTakenOver(anzahl, gruppe) : texte.radioAllAlreadyInList());
}

} // namespace tolvek
