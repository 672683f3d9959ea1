/*
 * Reads the settings into the fields of `AppSettings`, answers derived questions about them and
 * writes them back after changes. `load()` sets the file path that `write()` needs, so a save made
 * before that changes memory only and resolves to false. A saver changes its field first and then
 * awaits `write()`, or `writeAndRaise()` when observers of `revision` have to follow. `write()`
 * takes a lock while it seals the credentials and queues the text, then waits for the disk with
 * the lock released. The two `stored...` functions stand apart: they read the file synchronously
 * into a temporary store and leave the shared instance alone.
 */
#include "core/config/app_settings.h"

#include "core/config/app_settings_keys.h"
#include "core/utils/app_paths.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/safe_file.h"

#include <QFile>

#include <algorithm>

namespace tolvek {

namespace {

constexpr int kMinBuffer = 3;
constexpr int kMaxBuffer = 120;
// 24 hours: 24 * 60 * 60 * 1000 ms.
constexpr qint64 kCeilingLifetimeMs = 86'400'000;
// A stored key equal to this text counts as no key in `tmdbKeyConfigured`.
const QString kTmdbPlaceholder = QStringLiteral("HIER_TMDB_KEY_EINTRAGEN");

// Turns a write into a task without a result, for `startDetached`. The task is taken by value, so
// it lives in this coroutine's frame until it has finished.
QCoro::Task<> discardResult(QCoro::Task<bool> task)
{
    (void)co_await std::move(task);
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
    // A null clock is resolved to the system's at each call, not in the constructor.
    return (m_clock ? *m_clock : Clock::system()).nowMs();
}

namespace {

// The settings file as text, its backup when the file is unusable; empty without either.
QString gespeicherterText()
{
    const QString dir = AppPaths::supportDir();
    if (dir.isEmpty())
        return {};
    const QString file = dir + QLatin1Char('/') + AppSettings::kFileName;
    // The settings file comes first, so the backup is used only when that one cannot be opened or
    // does not hold a settings object.
    for (const QString &path : {file, file + QStringLiteral(".bak")}) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        if (isSettingsObject(text))
            return text;
    }
    return {};
}

} // namespace

bool AppSettings::storedTvMode()
{
    const QString text = gespeicherterText();
    if (text.isEmpty())
        return false;
    // A local store takes the values, so this can run before `load()` without touching
    // `instance()`.
    AppSettings stored;
    readSettingsKeys(stored, text);
    return stored.tvMode;
}

QString AppSettings::storedLanguage()
{
    const QString text = gespeicherterText();
    if (text.isEmpty())
        return {};
    AppSettings stored;
    readSettingsKeys(stored, text);
    return stored.appLanguage;
}

QCoro::Task<void> AppSettings::load()
{
    Geheimfach &fach = Geheimfach::instance();
    // A QCoro task starts running when it is called, so the key is opened while the file is being
    // read; it is awaited further down, before the first credential is opened.
    QCoro::Task<void> opening = fach.oeffnen();

    const QString dir = AppPaths::supportDir();
    // Set before anything is read: even when no file exists yet, a later save knows where to
    // create it.
    m_file = dir.isEmpty() ? QString() : dir + QLatin1Char('/') + kFileName;
    if (m_file.isEmpty())
        co_return;
    const SafeRead read = co_await readSafe(m_file, isSettingsObject);
    m_damaged = read.damaged;
    if (!read.content)
        co_return; // the key opening goes on by itself
    // Fills the plain fields directly and returns stored texts by key name; the sealed settings
    // are taken from these below, once the key opening is done.
    const QHash<QString, QString> stored = readSettingsKeys(*this, *read.content);

    co_await opening;
    m_plainCredentials = false;
    // Remembers whether a credential was found in the file unsealed. Empty texts do not count, as
    // there is nothing in them to seal.
    const auto notePlain = [this](const QString &text) {
        if (!text.isEmpty() && !Geheimfach::istVerschlossen(text))
            m_plainCredentials = true;
    };
    // Cleared in a pass of their own because each `openStored` below may suspend: code running in
    // between then finds a credential either empty or freshly opened, never one from before this
    // load.
    for (const SealedSettingsKey &key : sealedSettingsKeys())
        this->*key.member = SealedValue();
    for (const SealedSettingsKey &key : sealedSettingsKeys()) {
        const QString text = stored.value(QString::fromLatin1(key.name));
        notePlain(text);
        this->*key.member = co_await fach.openStored(text);
    }
    for (PlaylistEintrag &entry : playlists) {
        for (const QString &key : entry.keys()) {
            const QString text = entry.value(key);
            if (!PlaylistEintrag::istVersiegelt(key) || text.isEmpty())
                continue;
            notePlain(text);
            SealedValue opened = co_await fach.openStored(text);
            entry.insert(key, std::move(opened));
        }
    }
    const bool repaired = repairPlaylists();
    publishMaskSecrets();

    // Unsealed credentials are replaced in the file before `load()` returns, provided there is a
    // key to seal them with. A repair alone is written in the background, so the start does not
    // wait for the disk, and its result is dropped.
    if (m_plainCredentials && fach.hatSchluessel())
        (void)co_await write();
    else if (repaired)
        startDetached(discardResult(write()));
}

QCoro::Task<bool> AppSettings::write()
{
    // Declared outside the locked block so that the queued task outlives the guard and can be
    // awaited after the lock is released.
    std::optional<QCoro::Task<bool>> queued;
    {
        const AsyncMutex::Guard guard = co_await m_writing.lock();
        // Comes before the early returns, so it also happens for a change that is not stored.
        publishMaskSecrets();
        // Nothing is written over a damaged file until there is access data worth it, and nothing at all before
        // the file is known: the change then stays in memory, and the caller hears that it was not stored.
        if (m_damaged && !isConfigured())
            co_return false;
        // From here on the file may be overwritten, also by later saves made when no access is
        // configured any more.
        m_damaged = false;
        if (m_file.isEmpty())
            co_return false;

        Geheimfach &fach = Geheimfach::instance();
        co_await fach.oeffnen();
        SealedSettingsTexts sealed;
        for (const SealedSettingsKey &key : sealedSettingsKeys()) {
            const QString text = co_await fach.sealForStorage(this->*key.member);
            sealed.fields.insert(QString::fromLatin1(key.name), text);
        }
        // A copy, because sealing may suspend and a save running meanwhile may change `playlists`,
        // which would invalidate the iteration.
        const QList<PlaylistEintrag> entries = playlists;
        for (const PlaylistEintrag &entry : entries) {
            QList<std::pair<QString, QString>> fields;
            for (const QString &key : entry.keys()) {
                QString text = entry.value(key);
                if (PlaylistEintrag::istVersiegelt(key))
                    text = co_await fach.sealForStorage(*entry.field(key));
                fields.append({key, text});
            }
            sealed.playlists.append(fields);
        }
        // The file work is queued in the order of the lock and runs in that order, so the lock need not wait
        // for it; nothing of the store is touched once the text is handed over.
        queued = writeSafe(m_file, settingsFileText(*this, sealed));
    }
    co_return co_await std::move(*queued);
}

// The revision grows once the write has finished, also after a failed one: the fields have changed in memory
// and the caches must not keep showing what belonged to the old values.
QCoro::Task<bool> AppSettings::writeAndRaise()
{
    const bool written = co_await write();
    revision.set(revision.value() + 1);
    co_return written;
}

// With the automatic off, the user's value counts; with it on, the learned one for live or film,
// and 30 while nothing is learned. The limits are applied here again because the fields are public
// and can be set without a save method: a learned 200 gives 120, a learned 1 gives 3.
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

// Needs both maps: a ceiling without a time stamp counts as none. The limit is inclusive, so one
// stored at 1,000,000 ms holds up to and including 87,400,000 ms. Expired entries are not removed
// here.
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
    // Stored even when the automatic is on, so the value is there when it is switched off. 1
    // becomes 3, 500 becomes 120.
    bufferSecs = std::clamp(seconds, kMinBuffer, kMaxBuffer);
    bufferAuto = automatisch;
    // Read when a player starts: nothing that shows the catalogue needs to follow.
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::resetLearnedBuffer()
{
    // 0 means nothing learned: the automatic then goes back to 30 seconds.
    bufferLearnedLive = 0;
    bufferLearnedVod = 0;
    co_return co_await write();
}

// An absent argument leaves its setting as it is. Any given TV value, also false, marks the mode
// as explicitly stored.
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
    // Compared after clamping, so a learned 2 does not rewrite the file when 3 is already stored.
    if (stored == value)
        co_return true;
    stored = value;
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::saveRecordingsDir(std::optional<QString> path)
{
    // No path and a blank one both clear the setting.
    if (path && !path->trimmed().isEmpty())
        recordingsPath = path->trimmed();
    else
        recordingsPath.reset();
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::saveSupportHinweisId(qint64 id)
{
    // The id only grows; an older or equal one counts as stored and costs no write.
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
    // 0 is a value of its own and must bypass the limits, which would turn it into 0.4. Other
    // values are clamped: 0.2 becomes 0.4, 1.5 becomes 1.0.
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

// Sets the same two fields as `saveControls` with TV on, but leaves `revision` alone.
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
    // A configured choice wins over the detected value. `exoPlayerFilmeConfigured` stays false
    // here, so a later detection may still change the result.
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
    // Written as a negation so that NaN is turned away along with 0 and negative rates.
    if (!(rate > 0))
        co_return true;
    learnedPixelRates.insert(key, rate);
    co_return co_await write();
}

QCoro::Task<bool> AppSettings::savePixelObergrenze(QString key, std::optional<double> ceiling)
{
    if (!ceiling || *ceiling <= 0) {
        // Both maps change together, since `pixelObergrenzeFor` ignores a ceiling without its
        // time. Storing a ceiling again restarts its 24 hours.
        pixelObergrenzen.remove(key);
        pixelObergrenzenAm.remove(key);
    } else {
        pixelObergrenzen.insert(key, *ceiling);
        pixelObergrenzenAm.insert(key, nowMs());
    }
    co_return co_await write();
}

} // namespace tolvek
