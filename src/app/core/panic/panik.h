#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <functional>
#include <utility>

class QVariant;

namespace tolvek {

class Clock;

/// The panic wipe of a box run by its remote: channel down, channel up, channel down and OK three times within 5
/// seconds, from any screen, remove every playlist and access data of the lines. The keys arrive through an
/// application-wide key filter and, on boxes whose native side forwards the remote's codes, through the channel
/// "qvn/tasten". Only in TV mode: on a PC, scrolling by pages and confirming three times must never
/// wipe without a question. Tests install their own through `Seam<Panik>`.
class Panik : public QObject, public Seam<Panik>
{
public:
    static constexpr qint64 kWiederholungMs = 150;
    static constexpr qint64 kFensterMs = 5000;
    /// The least time between two log lines about native key codes.
    static constexpr qint64 kNativLogAbstandMs = 1000;

    /// `clock` null is the system clock.
    explicit Panik(const Clock *clock = nullptr);
    ~Panik() override;

    /// Once: installs the key filter and takes the calls of the channel "qvn/tasten".
    virtual void start();
    /// Awaited as the last step of a wipe.
    void setNachLoeschen(std::function<QCoro::Task<>()> callback) { m_nachLoeschen = std::move(callback); }

    /// Takes one pressed key (logical code); true only for the OK that completes the sequence, which starts the wipe.
    bool annehmen(int key);
    /// The wipe: stops the players, removes the lines' settings and memories, then runs the follow-up. Never fails;
    /// a wipe asked for while one runs does nothing.
    virtual QCoro::Task<> loeschen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Gruppe { keine, runter, rauf, ok };
    static Gruppe gruppeVon(int key);
    bool passt() const;
    /// A call of the native side: method "taste" with the remote's key code.
    void nativ(const QString &methode, const QVariant &argumente);
    /// Notes a line about native codes unless one was noted less than `kNativLogAbstandMs` ago.
    void nativNotieren(const QString &zeile);

    const Clock &m_clock;
    std::function<QCoro::Task<>()> m_nachLoeschen;
    /// (key, ms since the epoch), newest last.
    QList<std::pair<int, qint64>> m_folge;
    qint64 m_letzteNativZeileMs = 0;
    bool m_gestartet = false;
    bool m_loescht = false;
};

} // namespace tolvek
