#pragma once

#include "core/config/source_kind.h"
#include "core/profiles/profile.h"
#include "core/utils/single_shot.h"
#include "features/startup/setup_pruefung.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QGridLayout;
class QPushButton;
class QScrollArea;

namespace tolvek {

class Clock;
class IntroBild;
class IntroGate;
class LadeRing;
class PlayerController;
class ProfilKachel;
class RandFrei;
class Scheduler;
class Timeline;
class TvFocusScope;
class TvTextField;

/// What the splash screen plays its intro with.
struct SplashUmgebung
{
    /// Makes the intro's player; empty: an engine player for local files.
    std::function<std::unique_ptr<PlayerController>()> player;
    /// The intro video; empty: "vorspann.mp4" in the "assets" folder beside the program.
    QString vorspann;
    Scheduler *scheduler = nullptr;
    Clock *clock = nullptr;
    IntroGate *gate = nullptr;
    /// What follows the intro; empty: the overscan question when it is due, else the rest of the start.
    std::function<void()> weiter;
};

/// The first screen of every start. The own brand plays the intro video (unless the intro is switched off, when
/// it goes on at once); any other brand, or a video that fails, shows the drawn intro. OK, Space, play/pause,
/// Escape, Back or a click skip it. Going on releases the intro gate and leads through the overscan question to
/// the setup or the profile picker, once.
class SplashScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 kAnimationMs = 4000;
    /// The pause between the end of the drawn intro and going on.
    static constexpr qint64 kNachlaufMs = 700;
    /// The longest the video phase lasts, from before the video is opened.
    static constexpr qint64 kSicherungMs = 15000;
    /// The longest the video waits for its first picture before it plays anyway.
    static constexpr qint64 kErstesBildMs = 2000;
    static constexpr qint64 kBildFrageMs = 60;

    explicit SplashScreen(QWidget *parent = nullptr, SplashUmgebung umgebung = {});
    ~SplashScreen() override;

    /// Ends the start-up chain: the profile picker when an access is set up or the user chose to go without
    /// one, else the setup; it replaces every route and fades in.
    static void continueAfterIntro();

    /// Whether the video covers the screen.
    bool videoSichtbar() const;
    /// Whether the drawn intro has started.
    bool animationGestartet() const { return m_animationGestartet; }
    IntroBild *bild() const { return m_bild; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void starten();
    QCoro::Task<> playIntro();
    QCoro::Task<> ersterBild(std::shared_ptr<PlayerController> player);
    bool haelt(const std::shared_ptr<PlayerController> &player) const;
    void fallback();
    void startAnimation();
    void goOn();
    void videoZeigen();
    void videoWeg();
    void playerLoslassen();
    void retranslate();

    SplashUmgebung m_umgebung;
    Scheduler &m_scheduler;
    Clock &m_clock;
    IntroGate &m_gate;
    Timeline *m_verlauf;
    IntroBild *m_bild;
    QLabel *m_version;
    QGridLayout *m_raster;
    SingleShot m_sicherung;
    SingleShot m_nachlauf;
    std::shared_ptr<PlayerController> m_player;
    QPointer<QWidget> m_video;
    QPointer<RandFrei> m_videoRand;
    bool m_gestartet = false;
    bool m_animationGestartet = false;
    bool m_weiter = false;
};

/// The first-run access setup: an Xtream account (checked with the provider before it is stored), an M3U
/// playlist or a Stalker portal, typed in, received from another device by pairing, or skipped. Every way out
/// replaces it by the profile picker.
class SetupScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSpalteMax = 520;
    static constexpr qint64 kHinweisMs = 6000;

    explicit SetupScreen(QWidget *parent = nullptr);
    ~SetupScreen() override;

    SourceKind art() const { return m_art; }
    bool beschaeftigt() const { return m_beschaeftigt; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    /// Moves the focus for an arrow key; false for any other key.
    bool pfeil(int key);
    void artWaehlen(SourceKind art);
    void felderZeigen();
    void httpWarnungFolgen();
    void passwortUmschalten();
    void augeZeigen();
    void setBeschaeftigt(bool an);
    SetupEingaben eingaben() const;
    bool formularPruefen();
    QCoro::Task<> weiter();
    QCoro::Task<> koppeln();
    QCoro::Task<> ohneZugangWeiter();
    void nachDemSpeichern(bool gespeichert);
    void zumProfilwaehler();
    void retranslate();

    SourceKind m_art = SourceKind::xtream;
    bool m_passwortSichtbar = false;
    bool m_beschaeftigt = false;
    bool m_gezeigt = false;
    QScrollArea *m_scroll;
    QLabel *m_titel;
    QLabel *m_intro;
    QLabel *m_quellen;
    QWidget *m_artWahl;
    QList<QPushButton *> m_artKnoepfe;
    TvTextField *m_server;
    QWidget *m_httpWarnung;
    QLabel *m_httpWarnText;
    QLabel *m_serverFehler;
    QWidget *m_versiegelt;
    QLabel *m_versiegeltText;
    TvTextField *m_mac;
    QLabel *m_macFehler;
    TvTextField *m_user;
    QLabel *m_userFehler;
    QWidget *m_passwortZeile;
    TvTextField *m_password;
    QPushButton *m_auge;
    QLabel *m_passwortFehler;
    TvTextField *m_m3u;
    QLabel *m_m3uFehler;
    QPushButton *m_weiter;
    LadeRing *m_weiterRing;
    QPushButton *m_koppeln;
    QPushButton *m_ohneZugang;
    QLabel *m_ohneZugangHinweis;
    QLabel *m_lokalHinweis;
};

/// Asks who is watching: a tile per profile, the active one focused; choosing a tile checks its PIN, switches to
/// the profile and opens the home shell. With a single profile the choice is made at once.
class ProfilePickerScreen : public QWidget
{
    Q_OBJECT
public:
    /// `scheduler` and `clock` serve the PIN dialog (null: the system's).
    explicit ProfilePickerScreen(QWidget *parent = nullptr, Scheduler *scheduler = nullptr, Clock *clock = nullptr);

    /// The tile of the profile with this id; null when there is none.
    ProfilKachel *kachel(const QString &id) const;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    /// The profiles to offer: the stored ones, or the active one alone while none is stored.
    static QList<Profile> angebot();
    void kachelnBauen();
    void fokussieren(const QString &id);
    QCoro::Task<> waehlen(Profile profil);
    void retranslate();

    Scheduler &m_scheduler;
    Clock &m_clock;
    QLabel *m_titel;
    QLabel *m_fusszeile;
    TvFocusScope *m_kacheln;
    QList<QPointer<ProfilKachel>> m_liste;
    bool m_gestartet = false;
    bool m_waehlt = false;
};

} // namespace tolvek
