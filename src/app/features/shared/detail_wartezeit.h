#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>

namespace tolvek {

class Scheduler;

/// How long a detail page waits before its film-metadata work: `kWarteMs` after opening, so that a page passed
/// through quickly asks nothing; or, for a page that starts playback by itself, until its player first reports
/// playing (at most `kErstesSpielenMs`) and `kNachSpielenMs` more, so that the lookups do not slow the start.
class DetailWartezeit
{
public:
    static constexpr qint64 kWarteMs = 2'000;
    static constexpr qint64 kErstesSpielenMs = 20'000;
    static constexpr qint64 kNachSpielenMs = 3'000;

    DetailWartezeit(Scheduler &scheduler, bool nachWiedergabe);
    /// Ends the wait for the first playing, so that the jobs still waiting on it end.
    ~DetailWartezeit();
    DetailWartezeit(const DetailWartezeit &) = delete;
    DetailWartezeit &operator=(const DetailWartezeit &) = delete;

    /// Starts the bound of the wait for the first playing; `context` ends it with itself.
    void start(QObject *context);
    /// The player reports that it plays for the first time.
    void wiedergabeBegonnen();
    /// Waits; false when `seite` went meanwhile.
    QCoro::Task<bool> warten(QPointer<QObject> seite) const;

private:
    struct Tor;

    Scheduler &m_scheduler;
    bool m_nachWiedergabe;
    std::shared_ptr<Tor> m_erstesSpielen;
};

/// A detail page's check for progress that another device synchronised meanwhile, bounded to `kAbgleichFristMs` of
/// `scheduler`; a failed check ends it too.
inline constexpr qint64 kAbgleichFristMs = 3'000;
QCoro::Task<> syncAbgleich(Scheduler &scheduler);

} // namespace tolvek
