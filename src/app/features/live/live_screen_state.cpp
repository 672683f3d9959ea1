#include "features/live/live_screen_state.h"

#include "core/config/app_settings.h"
#include "core/config/category_order_store.h"
#include "core/diagnostics/memory_janitor.h"
#include "core/metadata/new_items_tracker.h"
#include "core/profiles/adult_filter.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/detached_task.h"
#include "core/xtream/xtream_client.h"
#include "features/live/epg_guide_screen.h"
#include "features/live/sport_guide_screen.h"
#include "features/live/varianten_index.h"
#include "features/shared/start_ansicht.h"
#include "root/navigator.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace tolvek {

namespace {

const QString kLiveBereich = QStringLiteral("live");

// From this many channels on, the rows of a view are made on a worker.
constexpr qsizetype kZeilenNebenherAb = 5'000;

bool istKind()
{
    return ProfileManager::instance().active().isKids;
}

QCoro::Task<> hinweisErledigen()
{
    co_await AppSettings::instance().favoritenHinweisErledigt();
}

bool inSpalte(const QList<VodCategory> &spalte, const QString &id)
{
    return std::any_of(spalte.cbegin(), spalte.cend(), [&id](const VodCategory &c) { return c.id == id; });
}

// The live categories a kids profile may see; none for other profiles.
std::optional<QSet<QString>> kinderSatz(const Profile &profil)
{
    return profil.isKids ? std::optional(profil.allowedFor(kLiveBereich)) : std::nullopt;
}

// What the grouping of a load depends on besides its channels: the kids set and the hidden categories.
LiveFilter basisFilter()
{
    LiveFilter f;
    f.kidsAllowed = kinderSatz(ProfileManager::instance().active());
    f.hidden = CategoryOrderStore::instance().hiddenFor(kLiveBereich);
    return f;
}

// A load's preparation with the variants index its keys came from (none without grouping), which the player uses.
struct Vorbereitet
{
    LiveRows::Vorarbeit vorarbeit;
    std::shared_ptr<const VariantenIndex> index;
};

// `schluessel` are the channels' group keys on their way, none without grouping.
QCoro::Task<Vorbereitet> vorbereiten(QList<LiveChannel> alle, LiveFilter filter,
                                     std::optional<QFuture<TextReihe>> schluessel)
{
    Vorbereitet fertig;
    TextReihe keys;
    std::optional<QCoro::Task<std::shared_ptr<const VariantenIndex>>> indexieren;
    if (schluessel) {
        // The grouping needs only the keys: the index the player looks variants up in is made beside it.
        keys = co_await *schluessel;
        // One turn of the event loop first: a first view made ahead from the same keys queues its work before
        // this, so that a small pool makes it first.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        indexieren.emplace(VariantenIndex::fuer(alle, keys));
    }
    const QFuture<LiveRows::Vorarbeit> gruppieren = LiveRows::vorbereiten(std::move(alle), filter, std::move(keys));
    fertig.vorarbeit = co_await gruppieren;
    if (indexieren)
        fertig.index = co_await std::move(*indexieren);
    co_return fertig;
}

QSet<qint64> idsVon(const QList<LiveChannel> &alle)
{
    QSet<qint64> ids;
    ids.reserve(alle.size());
    for (const LiveChannel &channel : alle)
        ids.insert(channel.streamId());
    return ids;
}

// Tells the tracker of new channels which channels a load brought; a long list's id set is made on a worker.
QCoro::Task<> senderMelden(QList<LiveChannel> alle, QString konto)
{
    QSet<qint64> ids;
    if (alle.size() <= VariantenIndex::kSofortBis) {
        ids = idsVon(alle);
    } else {
        const QFuture<QSet<qint64>> machen = QtConcurrent::run([alle = std::move(alle)] { return idsVon(alle); });
        ids = co_await machen;
    }
    // Made before the await: the compiler destroys temporaries of an await expression twice.
    QCoro::Task<> melden = NewItemsTracker::instance().syncLive(std::move(ids), std::move(konto));
    co_await std::move(melden);
}

} // namespace

LiveQuelle LiveQuelle::vomAnbieter()
{
    auto client = std::make_shared<XtreamClient>(AppSettings::instance().xtreamConfig());
    return {[client] { return client->getLiveStreams(); }, [client] { return client->getLiveCategories(); }};
}

LiveScreenState::LiveScreenState(LiveQuelle quelle, QObject *parent) : QObject(parent), m_quelle(std::move(quelle))
{
    connect(&StartAnsicht::signal(), &ObservableSignal::changed, this, &LiveScreenState::wieBeimStart);
}

LiveScreenState::~LiveScreenState() = default;

QHash<QString, LiveAnsicht> &LiveScreenState::sitzung()
{
    static QHash<QString, LiveAnsicht> ansichten;
    return ansichten;
}

QString LiveScreenState::sitzungsSchluessel()
{
    return ProfileManager::instance().active().id + QLatin1Char('|') + AppSettings::instance().activePlaylistId;
}

QCoro::Task<> LiveScreenState::load(QString neueSenderName)
{
    const quint64 nr = ++m_ladungen;
    m_neueSenderName = neueSenderName;
    m_stand = Stand::laedt;
    // Rows still on their way belong to the last load.
    ++m_zeilenLauf;
    m_zeilenUnterwegs = false;
    m_zeilenDa = false;
    m_vorabKeys.reset();
    emit geaendert();
    QPointer<LiveScreenState> self(this);
    // Both requests run at once; the channels are awaited first.
    QCoro::Task<ProviderResult<QList<LiveChannel>>> kanaeleHolen = m_quelle.channels();
    QCoro::Task<ProviderResult<QList<VodCategory>>> kategorienHolen = m_quelle.categories();
    const ProviderResult<QList<LiveChannel>> kanaele = co_await std::move(kanaeleHolen);
    if (!self || nr != m_ladungen)
        co_return;
    std::optional<ProviderError> fehler = kanaele.error;
    // A long list is prepared on worker threads while the screen still shows that it loads: its search texts and,
    // in bundle mode, its grouping by quality with the keys its variants index makes there. That needs only the
    // channels, the kids set and the hidden categories, so it runs while the categories are on their way (the
    // provider gate lets their request go a while after the channels').
    std::optional<QCoro::Task<Vorbereitet>> vorarbeit;
    std::optional<QFuture<TextReihe>> schluessel;
    if (!fehler && kanaele.value.size() > VariantenIndex::kSofortBis) {
        if (AppSettings::instance().bundleChannels)
            schluessel = VariantenIndex::schluesselMachen(kanaele.value);
        vorarbeit.emplace(vorbereiten(kanaele.value, basisFilter(), schluessel));
    }
    ProviderResult<QList<VodCategory>> kategorien;
    if (!fehler) {
        kategorien = co_await std::move(kategorienHolen);
        if (!self || nr != m_ladungen)
            co_return;
        fehler = kategorien.error;
    }
    if (fehler) {
        // Nothing else changes: the last view stays for a later reload.
        m_stand = Stand::fehler;
        m_fehler = ladeFehlerAus(*fehler);
        emit geaendert();
        emit ladungFertig();
        co_return;
    }

    m_spalte = CategoryOrderStore::instance().apply(kLiveBereich, kategorien.value);
    NewItemsTracker &tracker = NewItemsTracker::instance();
    const QStringList adult = AdultFilter::adultCategoryIds(kategorien.value);
    m_adultIds = QSet<QString>(adult.cbegin(), adult.cend());
    m_rows.neu(kanaele.value);
    const Profile profil = ProfileManager::instance().active();
    m_kidsAllowed = kinderSatz(profil);
    if (m_kidsAllowed) {
        m_spalte.removeIf(
            [this](const VodCategory &c) { return !m_kidsAllowed->contains(c.id) || AdultFilter::isAdultCategory(c); });
    }
    // What the tracker knew before this load's sync.
    const int neu = tracker.neueSenderAnzahl();
    if (neu > 0 && !profil.isKids)
        m_spalte.prepend(VodCategory{kNeueSenderId, neueSenderName, neu, false});
    if (!m_ansichtWiederhergestellt) {
        if (!ansichtWiederherstellen())
            startAnsicht();
        ansichtMerken();
        m_ansichtWiederhergestellt = true;
    }
    favoritenHinweisPruefen(kanaele.value);
    // A long list's first view of one category or of the favourites need not wait for the whole grouping: once
    // the keys are there, its own bundles are grouped ahead (`LiveRows::vorab`), and the rows of the whole grouping
    // replace them when it is done. They are the same rows, so the list keeps its place.
    if (schluessel && kanaele.value.size() >= kZeilenNebenherAb && LiveRows::vorabMoeglich(filter())) {
        QFuture<TextReihe> keys = *schluessel;
        m_vorabKeys = co_await keys;
        if (!self || nr != m_ladungen)
            co_return;
        m_stand = Stand::geladen;
        neuBerechnen();
        emit geaendert();
    }
    // After the keys a first view made ahead waits for: a long list's id set and merge would take threads from them.
    startDetached(senderMelden(kanaele.value, NewItemsTracker::accountKey(AppSettings::instance())));
    if (vorarbeit) {
        Vorbereitet fertig = co_await std::move(*vorarbeit);
        if (!self || nr != m_ladungen)
            co_return;
        m_vorabKeys.reset();
        // Made for other kids or hidden sets (changed meanwhile), its bundles are made anew when asked for.
        m_rows.uebernehmen(std::move(fertig.vorarbeit));
        // Kept, so that the index is not made a second time for the player.
        if (fertig.index)
            m_variantenIndex = std::move(fertig.index);
    }
    m_stand = Stand::geladen;
    neuBerechnen();
    emit geaendert();
    emit ladungFertig();
    startDetached(variantenVorhalten(allChannels()));
}

QCoro::Task<> LiveScreenState::variantenVorhalten(QList<LiveChannel> alle)
{
    QPointer<LiveScreenState> self(this);
    std::shared_ptr<const VariantenIndex> index = co_await VariantenIndex::fuer(alle);
    // A later load brought another list; its own index is on the way.
    if (self && alle.constData() == allChannels().constData())
        m_variantenIndex = std::move(index);
}

void LiveScreenState::reload()
{
    startDetached(load(m_neueSenderName));
}

bool LiveScreenState::ansichtWiederherstellen()
{
    const auto it = sitzung().constFind(sitzungsSchluessel());
    if (it == sitzung().cend())
        return false;
    const LiveAnsicht ansicht = *it;
    if (ansicht.favArt == FavArt::ab18 && istKind())
        return false;
    const bool gefunden = !ansicht.kategorie || inSpalte(m_spalte, *ansicht.kategorie);
    if (!ansicht.favArt) {
        if (!gefunden)
            return false;
        m_kategorie = ansicht.kategorie;
        m_favArt.reset();
        return true;
    }
    m_favArt = ansicht.favArt;
    if (gefunden)
        m_kategorie = ansicht.kategorie;
    else
        startKategorie();
    return true;
}

void LiveScreenState::startAnsicht()
{
    if (!istKind() && !ProfileManager::instance().favoritesFor().isEmpty())
        m_favArt = FavArt::normal;
    startKategorie();
}

void LiveScreenState::startKategorie()
{
    const std::optional<QString> letzte = ProfileManager::instance().lastCategoryFor(kLiveBereich);
    if (letzte && *letzte != kNeueSenderId && inSpalte(m_spalte, *letzte)) {
        m_kategorie = letzte;
        return;
    }
    for (const VodCategory &c : std::as_const(m_spalte)) {
        if (c.id != kNeueSenderId) {
            m_kategorie = c.id;
            return;
        }
    }
}

void LiveScreenState::ansichtMerken()
{
    sitzung().insert(sitzungsSchluessel(), LiveAnsicht{m_favArt, m_kategorie});
}

void LiveScreenState::setCategory(std::optional<QString> id)
{
    emit nachOben();
    m_kategorie = std::move(id);
    m_favArt.reset();
    vorschauAus();
    neuBerechnen();
    emit geaendert();
    MemoryJanitor::instance().entlaste(QStringLiteral("Kategoriewechsel Live-TV"));
    ProfileManager::instance().saveLastCategory(kLiveBereich, m_kategorie);
    ansichtMerken();
}

void LiveScreenState::waehleFavoriten(FavArt art)
{
    emit nachOben();
    m_favArt = art;
    vorschauAus();
    neuBerechnen();
    emit geaendert();
    ansichtMerken();
}

void LiveScreenState::setQuery(const QString &text)
{
    m_query = text.trimmed();
    vorschauAus();
    neuBerechnen();
    emit geaendert();
}

void LiveScreenState::favoritenGeaendert()
{
    neuBerechnen();
    emit geaendert();
}

QCoro::Task<> LiveScreenState::openGuide()
{
    if (m_shown.isEmpty())
        co_return;
    const QList<LiveChannel> channels = m_shown.channels();
    // Made before the await: the compiler destroys temporaries of an await expression twice.
    QCoro::Task<> offen =
        ueberdecken([channels](QWidget *parent) { return new EpgGuideScreen(channels, std::nullopt, parent); });
    co_await std::move(offen);
}

QCoro::Task<> LiveScreenState::ueberdecken(std::function<QWidget *(QWidget *)> route)
{
    QPointer<LiveScreenState> self(this);
    const bool warAktiv = m_vorschauAktiv;
    if (warAktiv)
        setVorschau(m_vorschauKanal, m_vorschauVariante, false);
    QCoro::Task<bool> geschlossen = Navigator::instance().pushUndWarten(std::move(route));
    co_await std::move(geschlossen);
    // Back on the list the preview plays again, unless something else stopped it meanwhile.
    if (self && warAktiv && !m_vorschauAktiv && m_vorschauKanal)
        setVorschau(m_vorschauKanal, m_vorschauVariante, true);
}

QCoro::Task<> LiveScreenState::openSport()
{
    QPointer<LiveScreenState> self(this);
    if (m_stand == Stand::laedt) {
        co_await qCoro(this, &LiveScreenState::ladungFertig);
        if (!self)
            co_return;
    }
    if (m_stand != Stand::geladen)
        co_return;
    QCoro::Task<> offen =
        ueberdecken([channels = allChannels()](QWidget *parent) { return new SportGuideScreen(channels, parent); });
    co_await std::move(offen);
}

void LiveScreenState::wieBeimStart()
{
    if (!m_ansichtWiederhergestellt || istKind() || ProfileManager::instance().favoritesFor().isEmpty() ||
        m_favArt == FavArt::normal)
        return;
    waehleFavoriten(FavArt::normal);
}

void LiveScreenState::favoritenHinweisPruefen(const QList<LiveChannel> &channels)
{
    AppSettings &settings = AppSettings::instance();
    if (settings.favoritenHinweisFuer.isEmpty() || settings.favoritenHinweisFuer != settings.activePlaylistId)
        return;
    const QList<qint64> favs = ProfileManager::instance().favoritesFor();
    if (favs.isEmpty()) {
        startDetached(hinweisErledigen());
        return;
    }
    QSet<qint64> ids;
    ids.reserve(channels.size());
    for (const LiveChannel &channel : channels)
        ids.insert(channel.streamId());
    const auto present = std::count_if(favs.cbegin(), favs.cend(), [&ids](qint64 id) { return ids.contains(id); });
    emit favoritenHinweis(int(favs.size()), int(present));
}

void LiveScreenState::favoritenHinweisBeantwortet(bool leeren)
{
    startDetached(hinweisErledigen());
    if (!leeren)
        return;
    ProfileManager::instance().senderFavoritenLeeren();
    favoritenGeaendert();
}

int LiveScreenState::favoritenAnzahl(FavArt art) const
{
    const QList<qint64> favs = ProfileManager::instance().favoritesFor();
    return int(favoriten(allChannels(), art, QSet<qint64>(favs.cbegin(), favs.cend()), m_adultIds).size());
}

void LiveScreenState::setVorschau(std::optional<LiveChannel> kanal, std::optional<LiveChannel> variante, bool aktiv)
{
    m_vorschauKanal = std::move(kanal);
    m_vorschauVariante = std::move(variante);
    m_vorschauAktiv = aktiv;
    emit geaendert();
}

void LiveScreenState::vorschauAus()
{
    m_vorschauAktiv = false;
    m_vorschauKanal.reset();
    m_vorschauVariante.reset();
}

LiveFilter LiveScreenState::filter() const
{
    LiveFilter f;
    f.kidsAllowed = m_kidsAllowed;
    f.kategorie = m_kategorie;
    f.favArt = m_favArt;
    f.query = m_query;
    f.hidden = CategoryOrderStore::instance().hiddenFor(kLiveBereich);
    f.adultCategoryIds = m_adultIds;
    const QList<qint64> favs = ProfileManager::instance().favoritesFor();
    f.favoriten = QSet<qint64>(favs.cbegin(), favs.cend());
    return f;
}

void LiveScreenState::neuBerechnen()
{
    const quint64 lauf = ++m_zeilenLauf;
    m_zeilenUnterwegs = false;
    if (m_stand != Stand::geladen) {
        m_shown = {};
        return;
    }
    const LiveFilter f = filter();
    const bool buendeln = AppSettings::instance().bundleChannels;
    if (m_vorabKeys && buendeln) {
        // The load is still being grouped: a view of one category or of the favourites is made ahead; any other
        // comes with the grouping, and the rows shown stay meanwhile.
        m_zeilenUnterwegs = true;
        if (LiveRows::vorabMoeglich(f))
            startDetached(zeilenNebenher(lauf, m_rows.vorab(f, *m_vorabKeys)));
        return;
    }
    // The new channels' view reads the tracker, which lives on this thread.
    if (m_rows.all().size() < kZeilenNebenherAb || f.current() == kNeueSenderId) {
        m_shown = m_rows.rows(f, buendeln);
        m_zeilenDa = true;
        return;
    }
    m_zeilenUnterwegs = true;
    startDetached(zeilenNebenher(lauf, m_rows.auftrag(f, buendeln)));
}

QCoro::Task<> LiveScreenState::zeilenNebenher(quint64 lauf, LiveRows::Auftrag auftrag)
{
    QPointer<LiveScreenState> self(this);
    QFuture<LiveRows::Auftrag> fertig = QtConcurrent::run([auftrag = std::move(auftrag)]() mutable {
        auftrag.rechnen();
        return std::move(auftrag);
    });
    co_await fertig;
    if (!self || lauf != m_zeilenLauf)
        co_return;
    // Taken through the event loop, also when the worker was done before the await: never inside the change that
    // asked for it.
    QMetaObject::invokeMethod(
        this, [this, lauf, erledigt = fertig.takeResult()]() mutable { zeilenAnnehmen(lauf, std::move(erledigt)); },
        Qt::QueuedConnection);
}

void LiveScreenState::zeilenAnnehmen(quint64 lauf, LiveRows::Auftrag erledigt)
{
    // A newer change of the view made this answer stale.
    if (lauf != m_zeilenLauf)
        return;
    m_shown = m_rows.annehmen(std::move(erledigt));
    m_zeilenUnterwegs = false;
    m_zeilenDa = true;
    emit geaendert();
}

} // namespace tolvek
