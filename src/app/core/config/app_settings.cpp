#include "core/config/app_settings.h"

#include "core/utils/app_paths.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/mask.h"
#include "core/utils/safe_file.h"
#include "core/utils/server_url.h"
#include "core/xtream/adress_anzeige.h"
#include "core/xtream/adress_wahl.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

constexpr int kMinBuffer = 3;
constexpr int kMaxBuffer = 120;
constexpr qint64 kCeilingLifetimeMs = 86'400'000;
const QString kTmdbPlaceholder = QStringLiteral("HIER_TMDB_KEY_EINTRAGEN");
constexpr qsizetype kMaxAdressen = 3;
constexpr int kMaxDownloads = 999;
constexpr int kDownloadsOhneAngabe = 10;

const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");
const QString kHost = QStringLiteral("host");
const QString kUser = QStringLiteral("user");
const QString kPass = QStringLiteral("pass");
const QString kKind = QStringLiteral("kind");
const QString kUrl = QStringLiteral("url");
const QString kHosts = QStringLiteral("hosts");
const QString kHostmode = QStringLiteral("hostmode");
const QString kHostshow = QStringLiteral("hostshow");
const QString kHidden = QStringLiteral("hidden");
const QString kDlmax = QStringLiteral("dlmax");

std::string utf8(const QString &text)
{
    return text.toStdString();
}

QString qText(const Json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

// A present value of the key's JSON type, or nothing: a missing key, null and a wrongly typed value all keep
// the field's default, and none of them disturbs the other keys.
const Json *present(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

void readText(const Json &object, const char *key, QString &field)
{
    if (const Json *v = present(object, key); v && v->is_string())
        field = qText(*v);
}

void readBool(const Json &object, const char *key, bool &field)
{
    if (const Json *v = present(object, key); v && v->is_boolean())
        field = v->get<bool>();
}

// Any JSON number as an integer with its fraction dropped; nothing when it does not fit.
template <typename Int> std::optional<Int> truncated(const Json &value)
{
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        return n <= std::uint64_t(std::numeric_limits<Int>::max()) ? std::optional<Int>(Int(n)) : std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        const bool fits =
            n >= std::int64_t(std::numeric_limits<Int>::min()) && n <= std::int64_t(std::numeric_limits<Int>::max());
        return fits ? std::optional<Int>(Int(n)) : std::nullopt;
    }
    if (!value.is_number_float())
        return std::nullopt;
    const double n = std::trunc(value.get<double>());
    // The upper bound is exclusive because the largest 64-bit integer has no exact double.
    const bool fits =
        std::isfinite(n) && n >= double(std::numeric_limits<Int>::min()) && n < double(std::numeric_limits<Int>::max());
    return fits ? std::optional<Int>(Int(n)) : std::nullopt;
}

// Only values of JSON integer type; a real number where an integer belongs is not taken.
template <typename Int> void readInt(const Json &object, const char *key, Int &field)
{
    if (const Json *v = present(object, key); v && v->is_number_integer()) {
        if (const auto n = truncated<Int>(*v))
            field = *n;
    }
}

void readNumber(const Json &object, const char *key, double &field)
{
    if (const Json *v = present(object, key); v && v->is_number())
        field = v->get<double>();
}

QStringList trimmedTexts(const Json &list)
{
    QStringList out;
    for (const Json &element : list) {
        if (!element.is_string())
            continue;
        const QString text = qText(element).trimmed();
        if (!text.isEmpty())
            out << text;
    }
    return out;
}

template <typename Value> QMap<QString, Value> numberMap(const Json &object)
{
    QMap<QString, Value> out;
    for (const auto &[key, value] : object.items()) {
        if (!value.is_number())
            continue;
        if constexpr (std::is_floating_point_v<Value>) {
            out.insert(QString::fromStdString(key), value.template get<double>());
        } else if (const auto n = truncated<Value>(value)) {
            out.insert(QString::fromStdString(key), *n);
        }
    }
    return out;
}

template <typename Value> Json mapJson(const QMap<QString, Value> &map)
{
    Json out = Json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out[utf8(it.key())] = it.value();
    return out;
}

Json listJson(const QStringList &list)
{
    Json out = Json::array();
    for (const QString &text : list)
        out.push_back(utf8(text));
    return out;
}

QCoro::Task<> discardResult(QCoro::Task<bool> task)
{
    (void)co_await std::move(task);
}

// What the customer may see of an address: its name, or itself while it is shown plainly on a visible line.
QString fuerKunde(const AdressAnzeige &anzeige, bool lineHidden, const QString &address)
{
    if (anzeige.art() == AnzeigeArt::name)
        return anzeige.name();
    return anzeige.art() == AnzeigeArt::aus || lineHidden ? QString() : address;
}

QString dlmaxText(int n)
{
    return QString::number(std::clamp(n, 0, kMaxDownloads));
}

} // namespace

AppSettings::AppSettings(Clock *clock) : m_clock(clock) {}

AppSettings &AppSettings::instance()
{
    static AppSettings settings;
    return settings;
}

qint64 AppSettings::nowMs() const
{
    return (m_clock ? *m_clock : Clock::system()).nowMs();
}

QCoro::Task<void> AppSettings::load()
{
    Geheimfach &fach = Geheimfach::instance();
    QCoro::Task<void> opening = fach.oeffnen();

    const QString dir = AppPaths::supportDir();
    m_file = dir.isEmpty() ? QString() : dir + QLatin1Char('/') + kFileName;
    if (m_file.isEmpty())
        co_return;
    const SafeRead read = co_await readSafe(m_file, [](const QString &text) {
        const Json parsed = Json::parse(utf8(text), nullptr, false);
        return !parsed.is_discarded() && parsed.is_object();
    });
    m_damaged = read.damaged;
    if (!read.content)
        co_return; // the key opening goes on by itself

    const Json o = Json::parse(utf8(*read.content), nullptr, false);
    QString sealedUser, sealedPassword, sealedTmdb, sealedM3u;
    readText(o, "xtreamHost", xtreamHost);
    if (const Json *v = present(o, "xtreamHosts"); v && v->is_array())
        xtreamHosts = trimmedTexts(*v);
    if (const Json *v = present(o, "xtreamModi"); v && v->is_array())
        xtreamModi = trimmedTexts(*v);
    if (const Json *v = present(o, "xtreamAnzeige"); v && v->is_array()) {
        xtreamAnzeige.clear();
        for (const Json &element : *v)
            xtreamAnzeige << (element.is_string() ? qText(element) : QString::fromStdString(element.dump()));
        xtreamAnzeige = anzeigenRoh(xtreamAnzeige);
    }
    readText(o, "favoritenHinweisFuer", favoritenHinweisFuer);
    readText(o, "xtreamUsername", sealedUser);
    readText(o, "xtreamPassword", sealedPassword);
    readText(o, "tmdbApiKey", sealedTmdb);
    if (const Json *v = present(o, "sourceKind"))
        sourceKind = sourceKindFrom(v->is_string() ? qText(*v) : QString());
    readText(o, "m3uUrl", sealedM3u);
    if (const Json *v = present(o, "recordingsPath"); v && v->is_string())
        recordingsPath = qText(*v);
    if (const Json *v = present(o, "tvMode"); v && v->is_boolean()) {
        tvMode = v->get<bool>();
        tvModeGesetzt = true;
    }
    bildRand.set(BildRand::aus(o.value("bildRandWaagerecht", Json()), o.value("bildRandSenkrecht", Json())));
    readBool(o, "bildRandGefragt", bildRandGefragt);
    if (const Json *v = present(o, "bildRandFrageGezeigt"); v && v->is_number()) {
        if (const auto shown = truncated<int>(*v))
            bildRandFrageGezeigt = *shown;
    }
    readBool(o, "bundleChannels", bundleChannels);
    readBool(o, "metadatenAutomatik", metadatenAutomatik);
    if (const Json *v = present(o, "trailerYoutubeOk"); v && v->is_boolean())
        trailerYoutubeOk = v->get<bool>();
    readNumber(o, "playerVolume", playerVolume);
    readInt(o, "bufferSecs", bufferSecs);
    readBool(o, "bufferAuto", bufferAuto);
    readBool(o, "autoStartOnBoot", autoStartOnBoot);
    readBool(o, "autoStartOnWake", autoStartOnWake);
    readInt(o, "bufferLearnedLive", bufferLearnedLive);
    readInt(o, "bufferLearnedVod", bufferLearnedVod);
    readInt(o, "vodSortIndex", vodSortIndex);
    readBool(o, "vodGridView", vodGridView);
    readBool(o, "seriesGridView", seriesGridView);
    readText(o, "supportName", supportName);
    readInt(o, "supportHinweisId", supportHinweisId);
    readText(o, "anzeigeName", anzeigeName);
    readText(o, "anzeigeLogoUrl", anzeigeLogoUrl);
    readText(o, "appLanguage", appLanguage);
    readText(o, "accent", accent);
    readBool(o, "glassDesign", glassDesign);
    readText(o, "optik", optik);
    readBool(o, "betaUpdates", betaUpdates);
    readBool(o, "tmdbHintShown", tmdbHintShown);
    readBool(o, "mediathek", mediathek);
    readBool(o, "radio", radio);
    readBool(o, "safeLiveDecoder", safeLiveDecoder);
    readBool(o, "safeFilmDecoder", safeFilmDecoder);
    readBool(o, "introAus", introAus);
    readBool(o, "naechsteFolgeAus", naechsteFolgeAus);
    readNumber(o, "videoScale", videoScale);
    if (const Json *v = present(o, "learnedPixelRates"); v && v->is_object())
        learnedPixelRates = numberMap<double>(*v);
    if (const Json *v = present(o, "pixelObergrenzen"); v && v->is_object())
        pixelObergrenzen = numberMap<double>(*v);
    if (const Json *v = present(o, "pixelObergrenzenAm"); v && v->is_object())
        pixelObergrenzenAm = numberMap<qint64>(*v);
    if (const Json *v = present(o, "learnedPixelRate");
        v && v->is_number() && v->get<double>() > 0 && !learnedPixelRates.contains(QStringLiteral("copy")))
        learnedPixelRates.insert(QStringLiteral("copy"), v->get<double>());
    readBool(o, "exoPlayerLive", exoPlayerLive);
    readBool(o, "exoPlayerFilme", exoPlayerFilme);
    if (present(o, "exoPlayerFilmeConfigured"))
        readBool(o, "exoPlayerFilmeConfigured", exoPlayerFilmeConfigured);
    else
        exoPlayerFilmeConfigured = o.contains("exoPlayerFilme");
    readBool(o, "tunneling", tunneling);
    readBool(o, "afr", afr);
    readBool(o, "bildwegTextur", bildwegTextur);
    readInt(o, "leistungsStufe", leistungsStufe);
    readBool(o, "pufferAufFilmgroesse", pufferAufFilmgroesse);
    if (const Json *v = present(o, "playlists"); v && v->is_array()) {
        playlists.clear();
        for (const Json &element : *v) {
            if (element.is_object())
                playlists << PlaylistEintrag::ausJson(element);
        }
    }
    readText(o, "activePlaylistId", activePlaylistId);
    readBool(o, "ohneZugang", ohneZugang);
    if (const Json *v = present(o, "keymap"); v && v->is_object()) {
        keymap.clear();
        for (const auto &[key, value] : v->items()) {
            if (const auto code = value.is_number() ? truncated<int>(value) : std::nullopt)
                keymap.append({QString::fromStdString(key), *code});
        }
    }

    co_await opening;
    m_plainCredentials = false;
    xtreamUsername = SealedValue();
    xtreamPassword = SealedValue();
    tmdbApiKey = SealedValue();
    m3uUrl = SealedValue();
    const auto notePlain = [this](const QString &stored) {
        if (!stored.isEmpty() && !Geheimfach::istVerschlossen(stored))
            m_plainCredentials = true;
    };
    for (const QString &stored : {sealedUser, sealedPassword, sealedTmdb, sealedM3u})
        notePlain(stored);
    xtreamUsername = co_await fach.openStored(sealedUser);
    xtreamPassword = co_await fach.openStored(sealedPassword);
    tmdbApiKey = co_await fach.openStored(sealedTmdb);
    m3uUrl = co_await fach.openStored(sealedM3u);
    for (PlaylistEintrag &entry : playlists) {
        for (const QString &key : entry.keys()) {
            const QString stored = entry.value(key);
            if (!PlaylistEintrag::istVersiegelt(key) || stored.isEmpty())
                continue;
            notePlain(stored);
            SealedValue opened = co_await fach.openStored(stored);
            entry.insert(key, std::move(opened));
        }
    }
    const bool repaired = repairPlaylists();
    publishMaskSecrets();

    if (m_plainCredentials && fach.hatSchluessel())
        (void)co_await write();
    else if (repaired)
        startDetached(discardResult(write()));
}

// Brings an older single access into a line, repairs the stored server addresses, settles the active line
// and takes its address lists. True when something that belongs in the file changed.
bool AppSettings::repairPlaylists()
{
    bool changed = false;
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
    changed |= host != xtreamHost;
    xtreamHost = host;
    for (PlaylistEintrag &entry : playlists) {
        const QString stored = entry.value(kHost);
        if (stored.isEmpty())
            continue;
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
    if (!playlists.isEmpty() && !aktiverEintrag())
        activePlaylistId = playlists.first().value(kId);
    if (const PlaylistEintrag *active = aktiverEintrag()) {
        if (const QStringList hosts = adressenAusFeld(active->value(kHosts)); !hosts.isEmpty())
            xtreamHosts = hosts;
        if (const QStringList modes = adressenAusFeld(active->value(kHostmode)); !modes.isEmpty())
            xtreamModi = modes;
        if (const QStringList displays = adressenAusFeld(active->value(kHostshow)); !displays.isEmpty())
            xtreamAnzeige = displays;
    }
    adressenUebernehmen();
    return changed;
}

void AppSettings::publishMaskSecrets() const
{
    setMaskSecrets({xtreamUsername.text(), xtreamPassword.text(), xtreamHost, alleAdressen()});
}

QCoro::Task<bool> AppSettings::write()
{
    const AsyncMutex::Guard guard = co_await m_writing.lock();
    publishMaskSecrets();
    if (m_damaged && !isConfigured())
        co_return true;
    m_damaged = false;
    if (m_file.isEmpty())
        co_return true;

    Geheimfach &fach = Geheimfach::instance();
    co_await fach.oeffnen();
    const QString user = co_await fach.sealForStorage(xtreamUsername);
    const QString password = co_await fach.sealForStorage(xtreamPassword);
    const QString tmdb = co_await fach.sealForStorage(tmdbApiKey);
    const QString m3u = co_await fach.sealForStorage(m3uUrl);
    Json lists = Json::array();
    const QList<PlaylistEintrag> entries = playlists;
    for (const PlaylistEintrag &entry : entries) {
        Json object = Json::object();
        for (const QString &key : entry.keys()) {
            QString text = entry.value(key);
            if (PlaylistEintrag::istVersiegelt(key))
                text = co_await fach.sealForStorage(*entry.field(key));
            object[utf8(key)] = utf8(text);
        }
        lists.push_back(std::move(object));
    }

    Json o = Json::object();
    o["xtreamHost"] = utf8(xtreamHost);
    o["xtreamHosts"] = listJson(xtreamHosts);
    o["xtreamModi"] = listJson(xtreamModi);
    o["xtreamAnzeige"] = listJson(xtreamAnzeige);
    o["favoritenHinweisFuer"] = utf8(favoritenHinweisFuer);
    o["xtreamUsername"] = utf8(user);
    o["xtreamPassword"] = utf8(password);
    o["tmdbApiKey"] = utf8(tmdb);
    o["sourceKind"] = utf8(sourceKindName(sourceKind));
    o["m3uUrl"] = utf8(m3u);
    o["recordingsPath"] = recordingsPath ? Json(utf8(*recordingsPath)) : Json();
    o["tvMode"] = tvMode;
    o["bildRandWaagerecht"] = bildRand.value().waagerecht;
    o["bildRandSenkrecht"] = bildRand.value().senkrecht;
    o["bildRandGefragt"] = bildRandGefragt;
    o["bildRandFrageGezeigt"] = bildRandFrageGezeigt;
    o["bundleChannels"] = bundleChannels;
    o["metadatenAutomatik"] = metadatenAutomatik;
    o["trailerYoutubeOk"] = trailerYoutubeOk ? Json(*trailerYoutubeOk) : Json();
    o["playerVolume"] = playerVolume;
    o["bufferSecs"] = bufferSecs;
    o["bufferAuto"] = bufferAuto;
    o["autoStartOnBoot"] = autoStartOnBoot;
    o["autoStartOnWake"] = autoStartOnWake;
    o["betaUpdates"] = betaUpdates;
    o["tmdbHintShown"] = tmdbHintShown;
    o["bufferLearnedLive"] = bufferLearnedLive;
    o["bufferLearnedVod"] = bufferLearnedVod;
    o["vodSortIndex"] = vodSortIndex;
    o["vodGridView"] = vodGridView;
    o["seriesGridView"] = seriesGridView;
    Json keys = Json::object();
    for (const auto &[action, code] : keymap)
        keys[utf8(action)] = code;
    o["keymap"] = std::move(keys);
    o["supportName"] = utf8(supportName);
    o["supportHinweisId"] = supportHinweisId;
    o["anzeigeName"] = utf8(anzeigeName);
    o["anzeigeLogoUrl"] = utf8(anzeigeLogoUrl);
    o["appLanguage"] = utf8(appLanguage);
    o["accent"] = utf8(accent);
    o["glassDesign"] = glassDesign;
    o["optik"] = utf8(optik);
    o["mediathek"] = mediathek;
    o["radio"] = radio;
    o["safeLiveDecoder"] = safeLiveDecoder;
    o["safeFilmDecoder"] = safeFilmDecoder;
    o["introAus"] = introAus;
    o["naechsteFolgeAus"] = naechsteFolgeAus;
    o["videoScale"] = videoScale;
    o["learnedPixelRates"] = mapJson(learnedPixelRates);
    o["pixelObergrenzen"] = mapJson(pixelObergrenzen);
    o["pixelObergrenzenAm"] = mapJson(pixelObergrenzenAm);
    o["exoPlayerLive"] = exoPlayerLive;
    o["exoPlayerFilme"] = exoPlayerFilme;
    o["exoPlayerFilmeConfigured"] = exoPlayerFilmeConfigured;
    o["tunneling"] = tunneling;
    o["afr"] = afr;
    o["bildwegTextur"] = bildwegTextur;
    o["leistungsStufe"] = leistungsStufe;
    o["pufferAufFilmgroesse"] = pufferAufFilmgroesse;
    o["playlists"] = std::move(lists);
    o["activePlaylistId"] = utf8(activePlaylistId);
    o["ohneZugang"] = ohneZugang;

    co_return co_await writeSafe(m_file, QString::fromStdString(o.dump()));
}

// The revision grows once the write has finished, also after a failed one: the fields have changed in memory
// and the caches must not keep showing what belonged to the old values.
QCoro::Task<bool> AppSettings::writeAndRaise()
{
    const bool written = co_await write();
    revision.set(revision.value() + 1);
    co_return written;
}

int AppSettings::effectiveBufferSecs(bool live) const
{
    if (!bufferAuto)
        return std::clamp(bufferSecs, kMinBuffer, kMaxBuffer);
    const int learned = live ? bufferLearnedLive : bufferLearnedVod;
    if (learned <= 0)
        return 30;
    return std::clamp(learned, kMinBuffer, kMaxBuffer);
}

double AppSettings::learnedPixelRateFor(const QString &key) const
{
    return learnedPixelRates.value(key, 0.0);
}

double AppSettings::pixelObergrenzeFor(const QString &key) const
{
    const double ceiling = pixelObergrenzen.value(key, 0.0);
    if (ceiling <= 0 || !pixelObergrenzenAm.contains(key))
        return 0.0;
    return nowMs() - pixelObergrenzenAm.value(key) <= kCeilingLifetimeMs ? ceiling : 0.0;
}

bool AppSettings::tmdbKeyConfigured() const
{
    return !tmdbApiKey.isEmpty() && tmdbApiKey.text() != kTmdbPlaceholder;
}

QString AppSettings::anzeigeNameEffektiv() const
{
    const QString name = anzeigeName.trimmed();
    return name.isEmpty() ? m_markenName : name;
}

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
    const QString aktuell = AdressWahl::instance().aktuell();
    return XtreamConfig{aktuell.isEmpty() ? xtreamHost : aktuell, xtreamUsername.text(), xtreamPassword.text(),
                        sourceKind,       m3uUrl.text(),        alleAdressen()};
}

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

QCoro::Task<bool> AppSettings::saveTmdbKey(QString key)
{
    tmdbApiKey = key.trimmed();
    co_return co_await writeAndRaise();
}

QCoro::Task<bool> AppSettings::saveAnzeigeName(QString name)
{
    anzeigeName = name.trimmed();
    co_return co_await writeAndRaise();
}

QCoro::Task<bool> AppSettings::saveAnzeigeLogoUrl(QString address)
{
    anzeigeLogoUrl = address.trimmed();
    co_return co_await writeAndRaise();
}

QCoro::Task<bool> AppSettings::saveBuffer(bool automatisch, int seconds)
{
    bufferSecs = std::clamp(seconds, kMinBuffer, kMaxBuffer);
    bufferAuto = automatisch;
    co_return co_await writeAndRaise();
}

QCoro::Task<bool> AppSettings::resetLearnedBuffer()
{
    bufferLearnedLive = 0;
    bufferLearnedVod = 0;
    co_return co_await writeAndRaise();
}

QCoro::Task<bool> AppSettings::saveControls(std::optional<bool> bundle, std::optional<bool> tv)
{
    if (tv) {
        tvMode = *tv;
        tvModeGesetzt = true;
    }
    if (bundle)
        bundleChannels = *bundle;
    co_return co_await writeAndRaise();
}

QCoro::Task<bool> AppSettings::saveRadio(bool on)
{
    radio = on;
    co_return co_await writeAndRaise();
}

QCoro::Task<bool> AppSettings::saveLearnedBuffer(bool live, int seconds)
{
    const int value = std::clamp(seconds, kMinBuffer, kMaxBuffer);
    int &stored = live ? bufferLearnedLive : bufferLearnedVod;
    if (stored == value)
        co_return true;
    stored = value;
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::saveRecordingsDir(std::optional<QString> path)
{
    if (path && !path->trimmed().isEmpty())
        recordingsPath = path->trimmed();
    else
        recordingsPath.reset();
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::saveSupportHinweisId(qint64 id)
{
    if (id <= supportHinweisId)
        co_return true;
    supportHinweisId = id;
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::saveSupportName(QString name)
{
    supportName = name.trimmed();
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::saveTrailerYoutubeOk(std::optional<bool> value)
{
    trailerYoutubeOk = value;
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::saveLeistungsStufe(int level)
{
    leistungsStufe = level;
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::saveMetadatenAutomatik(bool value)
{
    metadatenAutomatik = value;
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::saveBetaUpdates(bool value)
{
    betaUpdates = value;
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::saveIntroAus(bool value)
{
    introAus = value;
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::saveNaechsteFolgeAus(bool value)
{
    naechsteFolgeAus = value;
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::saveSafeLiveDecoder(bool value)
{
    safeLiveDecoder = value;
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::saveSafeFilmDecoder(bool value)
{
    safeFilmDecoder = value;
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::savePlayerVolume(double volume)
{
    playerVolume = std::clamp(volume, 0.0, 100.0);
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::saveVideoScale(double scale)
{
    videoScale = scale == 0.0 ? 0.0 : std::clamp(scale, 0.4, 1.0);
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::saveKeymap(KeyMap map)
{
    keymap = std::move(map);
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::saveBildRand(BildRand rand)
{
    bildRand.set(BildRand{BildRand::raster(rand.waagerecht), BildRand::raster(rand.senkrecht)});
    bildRandGefragt = true;
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::saveBildRandGefragt()
{
    if (bildRandGefragt)
        co_return true;
    bildRandGefragt = true;
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::saveBildRandFrageGezeigt()
{
    ++bildRandFrageGezeigt;
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::saveTmdbHintShown()
{
    tmdbHintShown = true;
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::saveTvErkannt()
{
    tvMode = true;
    tvModeGesetzt = true;
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::saveBildwegTextur()
{
    bildwegTextur = true;
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::setzeExoPlayerFilmeAusErkennung(bool value)
{
    if (exoPlayerFilmeConfigured || exoPlayerFilme == value)
        co_return true;
    exoPlayerFilme = value;
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::saveAutoStart()
{
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::saveLearnedPixelRate(QString key, double rate)
{
    if (!(rate > 0))
        co_return true;
    learnedPixelRates.insert(key, rate);
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::savePixelObergrenze(QString key, std::optional<double> ceiling)
{
    if (!ceiling || *ceiling <= 0) {
        pixelObergrenzen.remove(key);
        pixelObergrenzenAm.remove(key);
    } else {
        pixelObergrenzen.insert(key, *ceiling);
        pixelObergrenzenAm.insert(key, nowMs());
    }
    co_return co_await write();
}

// --- access data and lines ---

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
    return const_cast<AppSettings *>(this)->aktiverEintrag();
}

// The time in microseconds in base 36; moved on while a line already has it, because deleting a line removes
// every line with its id.
QString AppSettings::neueId() const
{
    qint64 micros = (m_clock ? *m_clock : Clock::system()).nowMicros();
    const auto taken = [this](const QString &id) {
        return std::any_of(playlists.cbegin(), playlists.cend(),
                           [&id](const PlaylistEintrag &entry) { return entry.value(kId) == id; });
    };
    QString id = QString::number(micros, 36);
    while (taken(id))
        id = QString::number(++micros, 36);
    return id;
}

QString AppSettings::hostLabel(const QString &address) const
{
    static const QRegularExpression host(QStringLiteral("^https?://([^/:]+)"));
    const QRegularExpressionMatch match = host.match(address);
    if (match.hasMatch())
        return match.captured(1);
    return playlists.isEmpty() ? QStringLiteral("Meine Liste") : QStringLiteral("Liste %1").arg(playlists.size() + 1);
}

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
    for (const QString &entry : text.split(QLatin1Char('\n'))) {
        if (const QString trimmed = entry.trimmed(); !trimmed.isEmpty())
            out << trimmed;
    }
    return out;
}

bool AppSettings::lineVerborgen() const
{
    const PlaylistEintrag *active = aktiverEintrag();
    return active && active->value(kHidden) == QStringLiteral("1");
}

AdressAnzeige AppSettings::anzeigeVon(qsizetype i) const
{
    return i >= 0 && i < xtreamAnzeige.size() ? AdressAnzeige::von(xtreamAnzeige[i]) : AdressAnzeige::klar();
}

QString AppSettings::hauptAdresseFuerKunde() const
{
    return fuerKunde(anzeigeVon(0), lineVerborgen(), xtreamHost);
}

QString AppSettings::adresseFuerKunde(const PlaylistEintrag &entry)
{
    if (entry.value(kHidden) == QStringLiteral("1"))
        return {};
    return fuerKunde(AdressAnzeige::von(adressenAusFeld(entry.value(kHostshow)).value(0)), false, entry.value(kHost));
}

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
    const qint64 n = active ? active->value(kDlmax).toLongLong(&ok) : 0;
    if (!ok)
        return kDownloadsOhneAngabe;
    return int(std::clamp<qint64>(n, 0, kMaxDownloads));
}

void AppSettings::adressenUebernehmen() const
{
    QList<AdressModus> modes;
    for (const QString &mode : xtreamModi)
        modes << adressModusVon(mode);
    AdressWahl::instance().uebernehmen(alleAdressen(), modes);
}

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
    co_return co_await accessSpeichern(std::move(host), SealedValue(password.trimmed()), SealedValue(user.trimmed()),
                                       std::move(options));
}

// User name and password come as held, so that a value that could not be opened keeps its sealed text instead
// of being written back empty.
QCoro::Task<bool> AppSettings::accessSpeichern(QString host, SealedValue password, SealedValue user,
                                               AccessOptions options)
{
    const QString before = alleAdressen().value(0);
    xtreamHost = repariereServerUrl(host);
    if (!options.hosts) {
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
        for (qsizetype i = 0; i < given.size() && taken.size() < kMaxAdressen; ++i) {
            if (given[i].trimmed().isEmpty())
                continue;
            taken << normalizeServerUrl(given[i]).value_or(given[i]);
            if (options.modi)
                modes << options.modi->value(i, QStringLiteral("auto"));
            if (options.anzeige)
                displays << options.anzeige->value(i, QStringLiteral("adresse"));
        }
        xtreamHosts = taken;
        if (options.modi)
            options.modi = modes;
        if (options.anzeige)
            options.anzeige = displays;
    }
    if (options.modi)
        xtreamModi = *options.modi;
    if (options.anzeige)
        xtreamAnzeige = anzeigenRoh(*options.anzeige);
    xtreamUsername = std::move(user);
    xtreamPassword = std::move(password);
    sourceKind = SourceKind::xtream;
    m3uUrl = QString();

    const QString name = options.name.trimmed();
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
    adresslistenLeeren();
    if (PlaylistEintrag *active = aktiverEintrag()) {
        active->insert(kKind, sourceKindName(SourceKind::m3u));
        active->insert(kUrl, m3uUrl);
        for (const QString &key : {kHost, kUser, kPass})
            active->insert(key, QString());
    } else if (!m3uUrl.isEmpty()) {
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
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    xtreamHost = host;
    xtreamUsername = mac.trimmed().toUpper();
    xtreamPassword = QString();
    sourceKind = SourceKind::stalker;
    m3uUrl = QString();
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
    playlists << entry;
    co_return co_await switchPlaylist(id);
}

QCoro::Task<bool> AppSettings::switchPlaylist(QString id)
{
    const auto found = std::find_if(playlists.cbegin(), playlists.cend(),
                                    [&id](const PlaylistEintrag &entry) { return entry.value(kId) == id; });
    if (found == playlists.cend())
        co_return true;
    const PlaylistEintrag entry = *found;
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
    for (const auto &drop : m_sourceCacheDrops)
        drop();
    favoritenHinweisFuer = id;
    co_return co_await writeAndRaise();
}

QCoro::Task<bool> AppSettings::renamePlaylist(QString id, QString name)
{
    const QString trimmed = name.trimmed();
    const auto found = std::find_if(playlists.begin(), playlists.end(),
                                    [&id](const PlaylistEintrag &entry) { return entry.value(kId) == id; });
    if (trimmed.isEmpty() || found == playlists.end())
        co_return false;
    found->insert(kName, trimmed);
    (void)co_await writeAndRaise();
    co_return true;
}

QCoro::Task<bool> AppSettings::deletePlaylist(QString id)
{
    const qsizetype removed =
        playlists.removeIf([&id](const PlaylistEintrag &entry) { return entry.value(kId) == id; });
    if (removed > 0 && id == activePlaylistId) {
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
    sourceKind = SourceKind::xtream;
    adressenUebernehmen();
    ohneZugang = false;
    co_return co_await writeAndRaise();
}

QCoro::Task<bool> AppSettings::saveAdressModi(QStringList modes)
{
    xtreamModi = modes;
    if (PlaylistEintrag *active = aktiverEintrag())
        active->insert(kHostmode, adressenInsFeld(modes));
    adressenUebernehmen();
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::setDownloadsProTag(int n)
{
    PlaylistEintrag *active = aktiverEintrag();
    if (!active)
        co_return true;
    active->insert(kDlmax, dlmaxText(n));
    co_return co_await writeAndRaise();
}

QCoro::Task<bool> AppSettings::favoritenHinweisErledigt()
{
    if (favoritenHinweisFuer.isEmpty())
        co_return true;
    favoritenHinweisFuer.clear();
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::setzeOhneZugang()
{
    if (ohneZugang)
        co_return true;
    ohneZugang = true;
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::festeAdressenDurchsetzen(QStringList addresses, QStringList displays)
{
    QStringList fixed;
    for (const QString &address : addresses.mid(0, kMaxAdressen)) {
        const QString trimmed = address.trimmed();
        if (!trimmed.isEmpty())
            fixed << normalizeServerUrl(trimmed).value_or(trimmed);
    }
    if (fixed.isEmpty())
        co_return true;
    QStringList shown;
    for (qsizetype i = 0; i < fixed.size(); ++i)
        shown << displays.value(i, QStringLiteral("adresse"));
    shown = anzeigenRoh(shown);

    const bool sameList = alleAdressen() == fixed;
    if (sameList && xtreamHost == fixed.first() && xtreamAnzeige == shown)
        co_return true;
    AccessOptions options;
    // Only the addresses change: a hidden line stays hidden.
    options.hidden = lineVerborgen();
    options.hosts = fixed;
    options.anzeige = shown;
    if (!sameList)
        options.modi = QStringList();
    co_return co_await accessSpeichern(fixed.first(), xtreamPassword, xtreamUsername, std::move(options));
}

} // namespace tolvek
