#pragma once

#include "core/config/bild_rand.h"
#include "core/config/geheimfach.h"
#include "core/config/playlist_eintrag.h"
#include "core/config/source_kind.h"
#include "core/utils/async_mutex.h"
#include "core/utils/observable.h"
#include "core/xtream/xtream_config.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace tolvek {

class AdressAnzeige;
class Clock;

/// The optional parts of an Xtream access. A list that is not given leaves the stored one as it is.
struct AccessOptions
{
    QString name;
    bool hidden = false;
    std::optional<int> dlMax;
    std::optional<QStringList> hosts;
    std::optional<QStringList> modi;
    std::optional<QStringList> anzeige;
};

/// Taught player keys: action name to key code, in the order they were stored.
using KeyMap = QList<std::pair<QString, int>>;

/// The settings of the installation, held in public fields, loaded once from "settings.json" and rewritten
/// whole after every save. Credentials are sealed in the file. Saves are serialised, so the file always ends
/// with the newest state; each resolves to false when the file could not be written (the field has changed in
/// memory all the same). `revision` grows after the saves that change what the catalogue shows.
/// The access data and lines live in app_settings_zugang.cpp, the keys of the file in app_settings_keys.cpp.
class AppSettings
{
public:
    /// The program uses `instance()`; tests make their own stores.
    explicit AppSettings(Clock *clock = nullptr);
    AppSettings(const AppSettings &) = delete;
    AppSettings &operator=(const AppSettings &) = delete;

    static AppSettings &instance();

    /// The TV mode stored in the file (its backup when the file is unusable), read at once before the store is
    /// loaded: the interface scale depends on it and is set before the first window. False without a file.
    static bool storedTvMode();
    /// The installation's language as the file holds it, read the same way, for what the start says before the
    /// store is loaded; empty without one.
    static QString storedLanguage();

    /// Reads the file; never fails. Without a usable file every setting keeps its default.
    QCoro::Task<void> load();

    // --- stored settings, in file order ---
    QString xtreamHost;
    QStringList xtreamHosts;
    QStringList xtreamModi;
    QStringList xtreamAnzeige;
    QString favoritenHinweisFuer;
    SealedValue xtreamUsername;
    SealedValue xtreamPassword;
    SealedValue tmdbApiKey;
    SourceKind sourceKind = SourceKind::xtream;
    SealedValue m3uUrl;
    std::optional<QString> recordingsPath;
    bool tvMode = false;
    // "bildRandWaagerecht" and "bildRandSenkrecht" are held by `bildRand`.
    bool bildRandGefragt = false;
    int bildRandFrageGezeigt = 0;
    bool bundleChannels = true;
    bool metadatenAutomatik = false;
    std::optional<bool> trailerYoutubeOk;
    double playerVolume = 100.0;
    int bufferSecs = 30;
    bool bufferAuto = true;
    bool autoStartOnBoot = false;
    bool autoStartOnWake = false;
    bool betaUpdates = false;
    bool tmdbHintShown = false;
    int bufferLearnedLive = 0;
    int bufferLearnedVod = 0;
    int vodSortIndex = 0;
    bool vodGridView = true;
    bool seriesGridView = true;
    KeyMap keymap;
    QString supportName;
    qint64 supportHinweisId = 0;
    QString anzeigeName;
    QString anzeigeLogoUrl;
    QString appLanguage;
    QString accent;
    bool glassDesign = true;
    QString optik;
    bool mediathek = true;
    bool radio = true;
    bool safeLiveDecoder = true;
    bool safeFilmDecoder = false;
    bool introAus = false;
    bool naechsteFolgeAus = false;
    double videoScale = 0.0;
    QMap<QString, double> learnedPixelRates;
    QMap<QString, double> pixelObergrenzen;
    QMap<QString, qint64> pixelObergrenzenAm;
    bool exoPlayerLive = false;
    bool exoPlayerFilme = true;
    bool exoPlayerFilmeConfigured = false;
    bool tunneling = false;
    bool afr = false;
    bool bildwegTextur = true;
    int leistungsStufe = 0;
    bool pufferAufFilmgroesse = false;
    QList<PlaylistEintrag> playlists;
    QString activePlaylistId;
    bool ohneZugang = false;
    /// The user's account key for the sync vault, as entered; empty until the access settings set one.
    SealedValue syncKonto;

    // --- in memory only ---
    Observable<int> revision{0};
    Observable<BildRand> bildRand;
    /// TV mode was stored explicitly; the start-up detects TV hardware only while this is false.
    bool tvModeGesetzt = false;
    /// The device's memory class in MB, set by the memory janitor.
    int geraeteKlasseMb = 0;

    // --- getters ---
    /// The start buffer in seconds for a live or a film player, 3..120.
    int effectiveBufferSecs(bool live) const;
    double learnedPixelRateFor(const QString &key) const;
    /// The ceiling for the key while it is above 0 and at most 24 hours old; else 0.
    double pixelObergrenzeFor(const QString &key) const;
    bool tmdbKeyConfigured() const;
    QString anzeigeNameEffektiv() const;
    /// The configured server addresses, trimmed and without blanks; else the main address when there is one.
    QStringList alleAdressen() const;
    /// The current access for the provider facade, on the address the failover selects now.
    XtreamConfig xtreamConfig() const;
    /// Whether the current access has everything its kind needs.
    bool isConfigured() const;
    /// The active line is hidden: the user sees neither its access data nor its addresses.
    bool lineVerborgen() const;
    /// How address `i` is shown; the plain address outside the list.
    AdressAnzeige anzeigeVon(qsizetype i) const;
    /// The main address as the customer may see it; empty when it is hidden.
    QString hauptAdresseFuerKunde() const;
    /// The same for a stored line.
    static QString adresseFuerKunde(const PlaylistEintrag &entry);
    /// The line is hidden or one of its addresses is not shown plainly.
    bool adressenVerdeckt() const;
    /// The active line's daily download limit, 0..999; 10 when it has none.
    int downloadsProTag() const;
    static QString adressenInsFeld(const QStringList &list);
    static QStringList adressenAusFeld(const QString &text);

    /// Seam for the branding: the application name that `anzeigeNameEffektiv` falls back to. The product name
    /// until the branding sets it.
    void setMarkenName(const QString &name) { m_markenName = name; }

    // --- saves that raise `revision` ---
    QCoro::Task<bool> saveTmdbKey(QString key);
    QCoro::Task<bool> saveAnzeigeName(QString name);
    QCoro::Task<bool> saveAnzeigeLogoUrl(QString address);
    QCoro::Task<bool> saveControls(std::optional<bool> bundle, std::optional<bool> tv);
    QCoro::Task<bool> saveRadio(bool on);
    /// Saves an Xtream access into the active line, or into a new one when there is none.
    QCoro::Task<bool> saveAccess(QString host, QString password, QString user, AccessOptions options = {});
    /// Makes the active line an M3U access.
    QCoro::Task<bool> saveM3u(QString address);
    /// Makes the active line a Stalker portal access; the MAC address is stored in upper case.
    QCoro::Task<bool> saveStalker(QString mac, QString portal);
    /// Appends a line and switches to it.
    QCoro::Task<bool> addSourcePlaylist(QString host, SourceKind kind, QString name, QString password, QString address,
                                        QString user);
    /// Makes a line the active one; an unknown id changes nothing.
    QCoro::Task<bool> switchPlaylist(QString id);
    /// False, and nothing changed, for a blank name or an unknown id.
    QCoro::Task<bool> renamePlaylist(QString id, QString name);
    QCoro::Task<bool> deletePlaylist(QString id);
    /// Removes every line and all access data.
    QCoro::Task<bool> alleLinienLoeschen();
    /// Puts the brand's fixed addresses into the current access when it is an Xtream line, keeping user name
    /// and password; writes only when something differs. Playlist and portal lines stay as they are.
    QCoro::Task<bool> festeAdressenDurchsetzen(QStringList addresses, QStringList displays);

    // --- saves that leave `revision` alone ---
    // The buffer, its reset and the daily download limit are read when a player or a download starts: a new
    // revision would reload the provider's lists at every step of the buffer slider.
    QCoro::Task<bool> saveBuffer(bool automatisch, int seconds);
    QCoro::Task<bool> resetLearnedBuffer();
    QCoro::Task<bool> setDownloadsProTag(int n);
    QCoro::Task<bool> saveLearnedBuffer(bool live, int seconds);
    QCoro::Task<bool> saveRecordingsDir(std::optional<QString> path);
    QCoro::Task<bool> saveSupportHinweisId(qint64 id);
    QCoro::Task<bool> saveSupportName(QString name);
    QCoro::Task<bool> saveTrailerYoutubeOk(std::optional<bool> value);
    QCoro::Task<bool> saveLeistungsStufe(int level);
    QCoro::Task<bool> saveMetadatenAutomatik(bool value);
    QCoro::Task<bool> saveBetaUpdates(bool value);
    QCoro::Task<bool> saveIntroAus(bool value);
    QCoro::Task<bool> saveNaechsteFolgeAus(bool value);
    QCoro::Task<bool> saveSafeLiveDecoder(bool value);
    QCoro::Task<bool> saveSafeFilmDecoder(bool value);
    QCoro::Task<bool> savePlayerVolume(double volume);
    QCoro::Task<bool> saveVideoScale(double scale);
    QCoro::Task<bool> saveKeymap(KeyMap map);
    /// Snaps and publishes the border before writing; the overscan question counts as answered.
    QCoro::Task<bool> saveBildRand(BildRand rand);
    QCoro::Task<bool> saveBildRandGefragt();
    QCoro::Task<bool> saveBildRandFrageGezeigt();
    QCoro::Task<bool> saveTmdbHintShown();
    QCoro::Task<bool> saveTvErkannt();
    QCoro::Task<bool> saveBildwegTextur();
    QCoro::Task<bool> setzeExoPlayerFilmeAusErkennung(bool value);
    /// Writes the autostart switches the autostart screen has set.
    QCoro::Task<bool> saveAutoStart();
    QCoro::Task<bool> saveLearnedPixelRate(QString key, double rate);
    /// Nothing, 0 or less removes the key's ceiling; otherwise stores it with the current time.
    QCoro::Task<bool> savePixelObergrenze(QString key, std::optional<double> ceiling);
    QCoro::Task<bool> saveAdressModi(QStringList modes);
    QCoro::Task<bool> favoritenHinweisErledigt();
    QCoro::Task<bool> setzeOhneZugang();

    /// Hands the current addresses and their modes to the address failover.
    void adressenUebernehmen() const;

    /// Seam for the sources: a catalogue cache that must be dropped when another line becomes active. None
    /// until the sources register theirs.
    void addSourceCacheDrop(std::function<void()> drop) { m_sourceCacheDrops.append(std::move(drop)); }

    static inline const QString kFileName = QStringLiteral("settings.json");

private:
    QCoro::Task<bool> write();
    QCoro::Task<bool> writeAndRaise();
    void publishMaskSecrets() const;
    qint64 nowMs() const;
    bool repairPlaylists();
    PlaylistEintrag *aktiverEintrag();
    const PlaylistEintrag *aktiverEintrag() const;
    QString neueId() const;
    QString hostLabel(const QString &address) const;
    QCoro::Task<bool> accessSpeichern(QString host, SealedValue password, SealedValue user, AccessOptions options);
    void adresslistenLeeren();

    Clock *m_clock;
    QString m_file;
    bool m_damaged = false;
    bool m_plainCredentials = false;
    QString m_markenName = QStringLiteral("Tolvek");
    AsyncMutex m_writing;
    QList<std::function<void()>> m_sourceCacheDrops;
};

} // namespace tolvek
