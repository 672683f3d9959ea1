/*
 * Keeps the access in use, that is host, user, password, source kind and address lists, in step
 * with the saved lines, which carry their own copies of these values. Saving an access sets the
 * current fields, copies them into the active line or into a new one that becomes active, and then
 * writes. Switching goes the other way and loads a line into the current fields. Addresses, their
 * modes and their displays are parallel lists matched by position, each stored in a line as one
 * text with line breaks. After a change, adressenUebernehmen() passes addresses and modes to the
 * shared AdressWahl, whose current address xtreamConfig() prefers.
 */
#include "core/config/app_settings.h"

#include "core/utils/clock.h"
#include "core/utils/mask.h"
#include "core/utils/server_url.h"
#include "core/xtream/adress_anzeige.h"
#include "core/xtream/adress_wahl.h"

#include <QRegularExpression>

#include <algorithm>

// The access data and the saved lines of the settings store.

namespace tolvek {

namespace {

// The most addresses accepted for one access; further ones are ignored.
constexpr qsizetype kMaxAdressen = 3;
// Upper end of the daily limit, applied both when it is stored and when it is read.
constexpr int kMaxDownloads = 999;
// Stands in when there is no active line or its limit is not a number. A stored "0" is a number
// and stays 0.
constexpr int kDownloadsOhneAngabe = 10;

// Names of the fields in a saved line. They are also what existing lines were stored under, so
// changing one would cut those lines off from their values.
const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");
const QString kHost = QStringLiteral("host");
const QString kUser = QStringLiteral("user");
const QString kPass = QStringLiteral("pass");
const QString kKind = QStringLiteral("kind");
const QString kUrl = QStringLiteral("url");
// This and the next two hold one entry per text line, and entry i of each belongs to the same
// address.
const QString kHosts = QStringLiteral("hosts");
const QString kHostmode = QStringLiteral("hostmode");
const QString kHostshow = QStringLiteral("hostshow");
// Holds "1" for a hidden line and is removed for a visible one; any other text counts as visible.
const QString kHidden = QStringLiteral("hidden");
const QString kDlmax = QStringLiteral("dlmax");

// What the customer may see of an address: its name, or itself while it is shown plainly on a visible line.
QString fuerKunde(const AdressAnzeige &anzeige, bool lineHidden, const QString &address)
{
    // The name is tested first, so a named address still shows its name when `lineHidden` is set.
    if (anzeige.art() == AnzeigeArt::name)
        return anzeige.name();
    return anzeige.art() == AnzeigeArt::aus || lineHidden ? QString() : address;
}

// Limits to 0 up to 999, so -5 is stored as "0" and 5000 as "999".
QString dlmaxText(int n)
{
    return QString::number(std::clamp(n, 0, kMaxDownloads));
}

} // namespace

// Brings an older single access into a line, repairs the stored server addresses, settles the active line
// and takes its address lists. True when something that belongs in the file changed.
bool AppSettings::repairPlaylists()
{
    bool changed = false;
    // Only when there are no lines yet. The label is made while the list is still empty, so an
    // address without a recognisable host becomes "Meine Liste".
    if (playlists.isEmpty() && !xtreamHost.trimmed().isEmpty()) {
        PlaylistEintrag entry;
        entry.insert(kId, neueId());
        entry.insert(kName, hostLabel(xtreamHost));
        entry.insert(kHost, xtreamHost);
        entry.insert(kUser, xtreamUsername);
        entry.insert(kPass, xtreamPassword);
        activePlaylistId = entry.value(kId);
        playlists << entry;
        // The new id must reach the file, or every start until the next save would make another one.
        changed = true;
    }
    const QString host = repariereServerUrl(xtreamHost);
    // Compared before the assignment, which would wipe out the difference. A line created above
    // still holds the address as it was and goes through the loop below like the others.
    changed |= host != xtreamHost;
    xtreamHost = host;
    for (PlaylistEintrag &entry : playlists) {
        const QString stored = entry.value(kHost);
        if (stored.isEmpty())
            continue;
        // Replaced only when the address can be normalised and comes out different; one that
        // cannot be normalised stays as stored.
        if (const auto normalized = normalizeServerUrl(stored); normalized && *normalized != stored) {
            entry.insert(kHost, *normalized);
            changed = true;
        }
    }
    for (QString &address : xtreamHosts) {
        if (const auto normalized = normalizeServerUrl(address); normalized && *normalized != address) {
            address = *normalized;
            changed = true;
        }
    }
    // An active id that no line carries falls back to the first line. `changed` stays as it is,
    // since the same choice comes out again at the next start.
    if (!playlists.isEmpty() && !aktiverEintrag())
        activePlaylistId = playlists.first().value(kId);
    if (const PlaylistEintrag *active = aktiverEintrag()) {
        // Each of the three lists is taken only if the line has one; an empty field leaves the
        // list read from the top level in place.
        if (const QStringList hosts = adressenAusFeld(active->value(kHosts)); !hosts.isEmpty())
            xtreamHosts = hosts;
        if (const QStringList modes = adressenAusFeld(active->value(kHostmode)); !modes.isEmpty())
            xtreamModi = modes;
        if (const QStringList displays = adressenAusFeld(active->value(kHostshow)); !displays.isEmpty())
            xtreamAnzeige = displays;
    }
    // Comes last, so that AdressWahl gets the repaired addresses and the active line's lists.
    adressenUebernehmen();
    return changed;
}

void AppSettings::publishMaskSecrets() const
{
    // The host is passed besides the list because alleAdressen() leaves it out as soon as
    // xtreamHosts has an entry. The values are gathered at the time of the call.
    setMaskSecrets({xtreamUsername.text(), xtreamPassword.text(), xtreamHost, alleAdressen()});
}

// The addresses to try, in order and without blanks. The host serves only as a substitute when the
// list yields nothing, so the result is empty exactly when neither holds an address.
QStringList AppSettings::alleAdressen() const
{
    QStringList out;
    for (const QString &address : xtreamHosts) {
        const QString trimmed = address.trimmed();
        if (!trimmed.isEmpty())
            out << trimmed;
    }
    if (out.isEmpty() && !xtreamHost.trimmed().isEmpty())
        out << xtreamHost;
    return out;
}

XtreamConfig AppSettings::xtreamConfig() const
{
    // The address chosen by AdressWahl goes first and xtreamHost steps in while there is none; the
    // stored host itself is not changed.
    const QString aktuell = AdressWahl::instance().aktuell();
    return XtreamConfig{aktuell.isEmpty() ? xtreamHost : aktuell,
                        xtreamUsername.text(),
                        xtreamPassword.text(),
                        sourceKind,
                        m3uUrl.text(),
                        alleAdressen()};
}

// What has to be filled depends on the source: for m3u only its address, for a portal the host and
// the MAC kept in the user field, for ard nothing. Xtream leaves the switch for the strictest
// check, which also wants the password. Blank text counts as empty.
bool AppSettings::isConfigured() const
{
    const auto filled = [](const QString &text) { return !text.trimmed().isEmpty(); };
    switch (sourceKind) {
    case SourceKind::m3u:
        return filled(m3uUrl.text());
    case SourceKind::stalker:
        return filled(xtreamHost) && filled(xtreamUsername.text());
    case SourceKind::ard:
        return true;
    case SourceKind::xtream:
        break;
    }
    return filled(xtreamHost) && filled(xtreamUsername.text()) && filled(xtreamPassword.text());
}

// The pointer leads into `playlists` and must not be used after lines were added or removed. Null
// means that no line has the active id.
PlaylistEintrag *AppSettings::aktiverEintrag()
{
    for (PlaylistEintrag &entry : playlists) {
        if (entry.value(kId) == activePlaylistId)
            return &entry;
    }
    return nullptr;
}

const PlaylistEintrag *AppSettings::aktiverEintrag() const
{
    // The cast only shares the search above, which changes nothing, and the result goes out as
    // const again.
    return const_cast<AppSettings *>(this)->aktiverEintrag();
}

// The time in microseconds in base 36; moved on while a line already has it, because deleting a line removes
// every line with its id.
QString AppSettings::neueId() const
{
    // A set clock takes precedence over the system's.
    qint64 micros = (m_clock ? *m_clock : Clock::system()).nowMicros();
    const auto taken = [this](const QString &id) {
        return std::any_of(playlists.cbegin(), playlists.cend(),
                           [&id](const PlaylistEintrag &entry) { return entry.value(kId) == id; });
    };
    QString id = QString::number(micros, 36);
    // Counts up by one until the id is free: if "10" (36) is taken, "11" (37) is tried. Only lines
    // in `playlists` are checked, so a new line has to be added before another id is requested.
    while (taken(id))
        id = QString::number(++micros, 36);
    return id;
}

QString AppSettings::hostLabel(const QString &address) const
{
    // Captures what stands between the scheme and the first slash or colon, so port and path stay
    // out of the label.
    static const QRegularExpression host(QStringLiteral("^https?://([^/:]+)"));
    const QRegularExpressionMatch match = host.match(address);
    if (match.hasMatch())
        return match.captured(1);
    // Counts the line about to be added: with two lines present the next is "Liste 3". It
    // therefore has to be called before the new line is appended.
    return playlists.isEmpty() ? QStringLiteral("Meine Liste") : QStringLiteral("Liste %1").arg(playlists.size() + 1);
}

// Counterpart of adressenAusFeld(). Entries are trimmed and blank ones dropped, so a blank would
// shift the entries behind it to other positions.
QString AppSettings::adressenInsFeld(const QStringList &list)
{
    QStringList kept;
    for (const QString &entry : list) {
        if (const QString trimmed = entry.trimmed(); !trimmed.isEmpty())
            kept << trimmed;
    }
    return kept.join(QLatin1Char('\n'));
}

QStringList AppSettings::adressenAusFeld(const QString &text)
{
    QStringList out;
    // Splitting an empty text gives one empty part; the blank check drops it, so an empty or
    // missing field becomes an empty list.
    for (const QString &entry : text.split(QLatin1Char('\n'))) {
        if (const QString trimmed = entry.trimmed(); !trimmed.isEmpty())
            out << trimmed;
    }
    return out;
}

bool AppSettings::lineVerborgen() const
{
    // Without an active line nothing counts as hidden.
    const PlaylistEintrag *active = aktiverEintrag();
    return active && active->value(kHidden) == QStringLiteral("1");
}

AdressAnzeige AppSettings::anzeigeVon(qsizetype i) const
{
    // A position without a stored display falls back to klar(), so the display list may be shorter
    // than the address list.
    return i >= 0 && i < xtreamAnzeige.size() ? AdressAnzeige::von(xtreamAnzeige[i]) : AdressAnzeige::klar();
}

QString AppSettings::hauptAdresseFuerKunde() const
{
    // Display 0 belongs to the main address.
    return fuerKunde(anzeigeVon(0), lineVerborgen(), xtreamHost);
}

// Works on the fields of any line, active or not. A hidden line gives nothing at all here, not
// even the name of its address, unlike hauptAdresseFuerKunde().
QString AppSettings::adresseFuerKunde(const PlaylistEintrag &entry)
{
    if (entry.value(kHidden) == QStringLiteral("1"))
        return {};
    return fuerKunde(AdressAnzeige::von(adressenAusFeld(entry.value(kHostshow)).value(0)), false, entry.value(kHost));
}

// One address that is not shown as itself is enough, and one shown by name counts as covered too.
// Without any address only the line's hidden mark decides.
bool AppSettings::adressenVerdeckt() const
{
    if (lineVerborgen())
        return true;
    const qsizetype count = alleAdressen().size();
    for (qsizetype i = 0; i < count; ++i) {
        if (anzeigeVon(i).art() != AnzeigeArt::adresse)
            return true;
    }
    return false;
}

int AppSettings::downloadsProTag() const
{
    const PlaylistEintrag *active = aktiverEintrag();
    bool ok = false;
    // Read with 64 bits so that a number too large for an int is limited instead of rejected:
    // "3000000000" gives 999, "-1" gives 0, and "abc" fails to parse and gives 10.
    const qint64 n = active ? active->value(kDlmax).toLongLong(&ok) : 0;
    if (!ok)
        return kDownloadsOhneAngabe;
    return int(std::clamp<qint64>(n, 0, kMaxDownloads));
}

// Const because it changes the shared AdressWahl and not the settings. It has to follow every
// change of host, addresses or modes, or xtreamConfig() could go on with an address of the former
// access.
void AppSettings::adressenUebernehmen() const
{
    QList<AdressModus> modes;
    for (const QString &mode : xtreamModi)
        modes << adressModusVon(mode);
    AdressWahl::instance().uebernehmen(alleAdressen(), modes);
}

// Clears the lists in the settings and in the active line alike, because switchPlaylist() would
// otherwise bring the old ones back. Callers set or clear xtreamHost first: with the lists gone,
// it is the one address that can still be handed over.
void AppSettings::adresslistenLeeren()
{
    xtreamHosts.clear();
    xtreamModi.clear();
    xtreamAnzeige.clear();
    if (PlaylistEintrag *active = aktiverEintrag()) {
        active->remove(kHosts);
        active->remove(kHostmode);
        active->remove(kHostshow);
    }
    adressenUebernehmen();
}

QCoro::Task<bool> AppSettings::saveAccess(QString host, QString password, QString user, AccessOptions options)
{
    // Only entered text is trimmed and wrapped here; everything else happens in accessSpeichern().
    co_return co_await accessSpeichern(std::move(host), SealedValue(password.trimmed()), SealedValue(user.trimmed()),
                                       std::move(options));
}

// User name and password come as held, so that a value that could not be opened keeps its sealed text instead
// of being written back empty.
QCoro::Task<bool> AppSettings::accessSpeichern(QString host, SealedValue password, SealedValue user,
                                               AccessOptions options)
{
    // Read before the host is overwritten, since alleAdressen() may fall back to that very field.
    const QString before = alleAdressen().value(0);
    xtreamHost = repariereServerUrl(host);
    if (!options.hosts) {
        // Without a given list an unchanged first address keeps all three lists. A new one makes
        // them obsolete: it becomes the only address, and modes and displays are cleared unless
        // the caller brings its own.
        if (xtreamHost != before) {
            xtreamHosts = xtreamHost.isEmpty() ? QStringList() : QStringList{xtreamHost};
            if (!options.modi)
                xtreamModi.clear();
            if (!options.anzeige)
                xtreamAnzeige.clear();
        }
    } else {
        QStringList taken, modes, displays;
        const QStringList &given = *options.hosts;
        // `i` runs over the given list, so mode and display stay with their address when a blank
        // is skipped: addresses a, blank, b with modes x, y, z become a, b with x, z. The limit
        // counts accepted addresses, not examined ones.
        for (qsizetype i = 0; i < given.size() && taken.size() < kMaxAdressen; ++i) {
            if (given[i].trimmed().isEmpty())
                continue;
            // An address that cannot be normalised is kept as entered.
            taken << normalizeServerUrl(given[i]).value_or(given[i]);
            if (options.modi)
                modes << options.modi->value(i, QStringLiteral("auto"));
            if (options.anzeige)
                displays << options.anzeige->value(i, QStringLiteral("adresse"));
        }
        xtreamHosts = taken;
        // The compacted lists replace the given ones, so that the common step below stores entries
        // matching xtreamHosts by position.
        if (options.modi)
            options.modi = modes;
        if (options.anzeige)
            options.anzeige = displays;
    }
    if (options.modi)
        xtreamModi = *options.modi;
    if (options.anzeige)
        xtreamAnzeige = anzeigenRoh(*options.anzeige);
    // The parameters are the coroutine's own copies, so a caller may pass in these very members,
    // as festeAdressenDurchsetzen() does.
    xtreamUsername = std::move(user);
    xtreamPassword = std::move(password);
    sourceKind = SourceKind::xtream;
    m3uUrl = QString();

    const QString name = options.name.trimmed();
    // Copies the current fields into a line, so it may run only after all of them are set. User
    // and password go in as held values, not as opened text.
    const auto setAddresses = [this](PlaylistEintrag &entry) {
        entry.insert(kHost, xtreamHost);
        entry.insert(kUser, xtreamUsername);
        entry.insert(kPass, xtreamPassword);
        entry.insert(kHosts, adressenInsFeld(xtreamHosts));
        entry.insert(kHostmode, adressenInsFeld(xtreamModi));
        entry.insert(kHostshow, adressenInsFeld(xtreamAnzeige));
    };
    if (PlaylistEintrag *active = aktiverEintrag()) {
        setAddresses(*active);
        active->insert(kKind, sourceKindName(SourceKind::xtream));
        active->insert(kUrl, QString());
        // An empty name keeps the line's label, and a limit that is not given keeps the stored
        // one. The hidden mark is different: it is set or removed on every save, so a caller that
        // wants it kept has to pass it on.
        if (!name.isEmpty())
            active->insert(kName, name);
        if (options.hidden)
            active->insert(kHidden, QStringLiteral("1"));
        else
            active->remove(kHidden);
        if (options.dlMax)
            active->insert(kDlmax, dlmaxText(*options.dlMax));
    } else if (!xtreamHost.isEmpty()) {
        QString label = name;
        // A label made from the host would give away an address that is meant to be covered. So
        // the host is used only if the line is visible and the address shown plainly; otherwise
        // the display name is taken, then the user name, then "Line".
        if (label.isEmpty()) {
            const AdressAnzeige first = anzeigeVon(0);
            if (!options.hidden && first.art() == AnzeigeArt::adresse)
                label = hostLabel(xtreamHost);
            else if (first.art() == AnzeigeArt::name)
                label = first.name();
            else
                label = xtreamUsername.isEmpty() ? QStringLiteral("Line") : xtreamUsername.text();
        }
        PlaylistEintrag entry;
        entry.insert(kId, neueId());
        entry.insert(kName, label);
        setAddresses(entry);
        if (options.hidden)
            entry.insert(kHidden, QStringLiteral("1"));
        if (options.dlMax)
            entry.insert(kDlmax, dlmaxText(*options.dlMax));
        // The new line becomes the active one, so later saves change it instead of adding another.
        activePlaylistId = entry.value(kId);
        playlists << entry;
    }
    adressenUebernehmen();
    co_return co_await writeAndRaise();
}

QCoro::Task<bool> AppSettings::saveM3u(QString address)
{
    m3uUrl = address.trimmed();
    sourceKind = SourceKind::m3u;
    xtreamHost.clear();
    xtreamUsername = QString();
    xtreamPassword = QString();
    // Follows the clearing of xtreamHost, so that AdressWahl receives no address at all rather
    // than the former server.
    adresslistenLeeren();
    if (PlaylistEintrag *active = aktiverEintrag()) {
        active->insert(kKind, sourceKindName(SourceKind::m3u));
        active->insert(kUrl, m3uUrl);
        // The server fields are emptied in the line as well, or switching back to it would load
        // the old access again.
        for (const QString &key : {kHost, kUser, kPass})
            active->insert(key, QString());
    } else if (!m3uUrl.isEmpty()) {
        // A line is added only for an address that is not empty; an empty one changes just the
        // current fields.
        PlaylistEintrag entry;
        entry.insert(kId, neueId());
        entry.insert(kName, hostLabel(m3uUrl.text()));
        for (const QString &key : {kHost, kUser, kPass})
            entry.insert(key, QString());
        entry.insert(kKind, sourceKindName(SourceKind::m3u));
        entry.insert(kUrl, m3uUrl);
        activePlaylistId = entry.value(kId);
        playlists << entry;
    }
    co_return co_await writeAndRaise();
}

QCoro::Task<bool> AppSettings::saveStalker(QString mac, QString portal)
{
    QString host = portal.trimmed();
    // Removes all slashes at the end, not just one.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    xtreamHost = host;
    // The MAC lives in the user field and in capitals, the same form addSourcePlaylist() stores.
    xtreamUsername = mac.trimmed().toUpper();
    xtreamPassword = QString();
    sourceKind = SourceKind::stalker;
    m3uUrl = QString();
    // The host is already the portal here, so it is handed to AdressWahl as the only address.
    adresslistenLeeren();
    const auto setAccess = [this](PlaylistEintrag &entry) {
        entry.insert(kHost, xtreamHost);
        entry.insert(kUser, xtreamUsername);
        entry.insert(kPass, QString());
        entry.insert(kKind, sourceKindName(SourceKind::stalker));
        entry.insert(kUrl, QString());
    };
    if (PlaylistEintrag *active = aktiverEintrag()) {
        setAccess(*active);
    } else if (!xtreamHost.isEmpty()) {
        PlaylistEintrag entry;
        entry.insert(kId, neueId());
        entry.insert(kName, hostLabel(xtreamHost));
        setAccess(entry);
        activePlaylistId = entry.value(kId);
        playlists << entry;
    }
    co_return co_await writeAndRaise();
}

QCoro::Task<bool> AppSettings::addSourcePlaylist(QString host, SourceKind kind, QString name, QString password,
                                                 QString address, QString user)
{
    // Made before the line is appended, because hostLabel() numbers unnamed lines by the current
    // count.
    QString label = name.trimmed();
    if (label.isEmpty()) {
        if (kind == SourceKind::ard)
            label = QStringLiteral("ARD Mediathek");
        else
            label = hostLabel(kind == SourceKind::m3u ? address : host);
    }
    PlaylistEintrag entry;
    const QString id = neueId();
    entry.insert(kId, id);
    entry.insert(kName, label);
    entry.insert(kHost, repariereServerUrl(host));
    entry.insert(kUser, kind == SourceKind::stalker ? user.trimmed().toUpper() : user.trimmed());
    entry.insert(kPass, password.trimmed());
    entry.insert(kKind, sourceKindName(kind));
    entry.insert(kUrl, address.trimmed());
    // Has to be in the list before switchPlaylist() looks for its id. That call also makes the
    // line active and does the writing.
    playlists << entry;
    co_return co_await switchPlaylist(id);
}

QCoro::Task<bool> AppSettings::switchPlaylist(QString id)
{
    const auto found = std::find_if(playlists.cbegin(), playlists.cend(),
                                    [&id](const PlaylistEintrag &entry) { return entry.value(kId) == id; });
    // An unknown id is not a failure: nothing is changed or written, and the result is true.
    if (found == playlists.cend())
        co_return true;
    const PlaylistEintrag entry = *found;
    // Takes the held value as a whole, so text that could not be opened is not replaced by an
    // empty one. A field the line lacks gives an empty value.
    const auto held = [&entry](const QString &key) {
        const SealedValue *value = entry.field(key);
        return value ? *value : SealedValue();
    };
    activePlaylistId = id;
    xtreamHost = entry.value(kHost);
    xtreamUsername = held(kUser);
    xtreamPassword = held(kPass);
    xtreamHosts = adressenAusFeld(entry.value(kHosts));
    xtreamModi = adressenAusFeld(entry.value(kHostmode));
    xtreamAnzeige = adressenAusFeld(entry.value(kHostshow));
    sourceKind = sourceKindFrom(entry.value(kKind));
    m3uUrl = held(kUrl);
    adressenUebernehmen();
    // Runs after all access fields belong to the new line, so a callback that reads them finds the
    // new source and not the old one.
    for (const auto &drop : m_sourceCacheDrops)
        drop();
    // Marks the line for which the notice is pending; favoritenHinweisErledigt() clears it.
    favoritenHinweisFuer = id;
    co_return co_await writeAndRaise();
}

QCoro::Task<bool> AppSettings::renamePlaylist(QString id, QString name)
{
    const QString trimmed = name.trimmed();
    const auto found = std::find_if(playlists.begin(), playlists.end(),
                                    [&id](const PlaylistEintrag &entry) { return entry.value(kId) == id; });
    // A blank name or an unknown id gives false, and nothing is written.
    if (trimmed.isEmpty() || found == playlists.end())
        co_return false;
    found->insert(kName, trimmed);
    (void)co_await writeAndRaise();
    // True means that the name was taken over; the result of the write is not passed on.
    co_return true;
}

QCoro::Task<bool> AppSettings::deletePlaylist(QString id)
{
    // Takes out every line with this id. An unknown id removes none, and the settings are still
    // written at the end.
    const qsizetype removed =
        playlists.removeIf([&id](const PlaylistEintrag &entry) { return entry.value(kId) == id; });
    if (removed > 0 && id == activePlaylistId) {
        // The first remaining line takes over. switchPlaylist() loads its access and writes, so
        // nothing is left to do here.
        if (!playlists.isEmpty())
            co_return co_await switchPlaylist(playlists.first().value(kId));
        // Without a line nothing may keep playing from the deleted one's addresses, nor keep them in the file.
        activePlaylistId.clear();
        xtreamHost.clear();
        xtreamUsername = QString();
        xtreamPassword = QString();
        m3uUrl = QString();
        adresslistenLeeren();
    }
    co_return co_await writeAndRaise();
}

QCoro::Task<bool> AppSettings::alleLinienLoeschen()
{
    playlists.clear();
    activePlaylistId.clear();
    xtreamHost.clear();
    xtreamUsername = QString();
    xtreamPassword = QString();
    m3uUrl = QString();
    xtreamHosts.clear();
    xtreamModi.clear();
    xtreamAnzeige.clear();
    // With all fields empty this kind makes isConfigured() false; left at ard it would still
    // report a configured source.
    sourceKind = SourceKind::xtream;
    adressenUebernehmen();
    // Withdraws the choice made through setzeOhneZugang(), which would otherwise outlast the
    // lines.
    ohneZugang = false;
    co_return co_await writeAndRaise();
}

QCoro::Task<bool> AppSettings::saveAdressModi(QStringList modes)
{
    xtreamModi = modes;
    // The line needs the modes too, because switchPlaylist() and the next start take them from
    // there.
    if (PlaylistEintrag *active = aktiverEintrag())
        active->insert(kHostmode, adressenInsFeld(modes));
    adressenUebernehmen();
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::setDownloadsProTag(int n)
{
    PlaylistEintrag *active = aktiverEintrag();
    // The limit belongs to a line; without an active one there is nowhere to keep it, and the call
    // counts as done.
    if (!active)
        co_return true;
    active->insert(kDlmax, dlmaxText(n));
    // Read when a download starts; the lists stay as they are.
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::favoritenHinweisErledigt()
{
    // Nothing pending, so the file need not be written.
    if (favoritenHinweisFuer.isEmpty())
        co_return true;
    favoritenHinweisFuer.clear();
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::setzeOhneZugang()
{
    // This shortcut relies on the reset below: a set flag has to mean that it reached the file.
    if (ohneZugang)
        co_return true;
    ohneZugang = true;
    const bool geschrieben = co_await write();
    if (geschrieben)
        co_return true;
    // Not on disk: a second try must write again, not find the choice already made.
    ohneZugang = false;
    co_return false;
}

QCoro::Task<bool> AppSettings::festeAdressenDurchsetzen(QStringList addresses, QStringList displays)
{
    // The brand's addresses are server addresses of Xtream lines; a playlist or portal line keeps its own.
    if (sourceKind != SourceKind::xtream)
        co_return true;
    QStringList fixed;
    for (const QString &address : addresses.mid(0, kMaxAdressen)) {
        const QString trimmed = address.trimmed();
        if (!trimmed.isEmpty())
            fixed << normalizeServerUrl(trimmed).value_or(trimmed);
    }
    // Without a usable address nothing is enforced and the saved access stays.
    if (fixed.isEmpty())
        co_return true;
    QStringList shown;
    for (qsizetype i = 0; i < fixed.size(); ++i)
        shown << displays.value(i, QStringLiteral("adresse"));
    // Brought into the form accessSpeichern() stores before it is compared; raw texts could differ
    // on every call and cause a write each time.
    shown = anzeigenRoh(shown);

    const bool sameList = alleAdressen() == fixed;
    // Host, list and displays must all match to skip the save; a difference in the displays alone
    // is enough to write.
    if (sameList && xtreamHost == fixed.first() && xtreamAnzeige == shown)
        co_return true;
    AccessOptions options;
    // Only the addresses change: a hidden line stays hidden.
    options.hidden = lineVerborgen();
    options.hosts = fixed;
    options.anzeige = shown;
    // An empty list is not the same as none: accessSpeichern() then fills in "auto" for each
    // address. If the addresses stay the same, no modes are passed and the chosen ones survive.
    if (!sameList)
        options.modi = QStringList();
    // User and password are passed on as held, so the sealed texts of the line stay intact.
    co_return co_await accessSpeichern(fixed.first(), xtreamPassword, xtreamUsername, std::move(options));
}

} // namespace tolvek
