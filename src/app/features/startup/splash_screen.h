#pragma once

#include "core/utils/single_shot.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QGridLayout;

namespace tolvek {

class Clock;
class IntroBild;
class IntroGate;
class PlayerController;
class RandFrei;
class Scheduler;
class Timeline;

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

} // namespace tolvek
