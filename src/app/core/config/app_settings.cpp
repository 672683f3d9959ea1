#include "core/config/app_settings.h"

#include "core/utils/app_paths.h"
#include "core/utils/clock.h"
#include "core/utils/mask.h"
#include "core/utils/safe_file.h"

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
    publishMaskSecrets();

    if (m_plainCredentials && fach.hatSchluessel())
        (void)co_await write();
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

} // namespace tolvek
