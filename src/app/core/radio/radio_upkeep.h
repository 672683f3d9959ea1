#pragma once

#include "core/radio/radio_befund.h"
#include "core/utils/observable.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace tolvek {

class CacheFile;
class Clock;
class HttpClient;
class Scheduler;
struct RadioStation;

/// How long the station check gives one station; tests shorten them.
struct RadioPruefFristen
{
    int verbindenMs = 8000;
    /// For the reply's headers and then for the first piece of its body.
    int ersterHappenMs = 6000;
};

/// Checks now and then whether the own radio stations of all profiles still broadcast, and keeps the result in
/// "radio.json" so that the radio screen can mark the silent ones. Nothing is ever removed. The check runs on its
/// own about once a month, after the start has settled and only while nothing plays. For the interface thread.
class RadioUpkeep : public Seam<RadioUpkeep>
{
public:
    static inline const QString kFileName = QStringLiteral("radio.json");
    static constexpr qint64 kFaelligNachMs = 30ll * 24 * 3600 * 1000;
    static constexpr qint64 kWarteMs = 120'000;

    /// Nulls take the real clock and the event loop's timers.
    explicit RadioUpkeep(Clock *clock = nullptr, Scheduler *scheduler = nullptr, RadioPruefFristen fristen = {});
    virtual ~RadioUpkeep();

    /// Reads the stored result once; every call resolves once it is read. A missing or unusable file keeps the
    /// empty result.
    virtual QCoro::Task<> init();
    /// True without a stored check and 30 days after the last one.
    bool faellig() const;
    /// When a check is due: waits two minutes and until nothing plays, then checks.
    virtual QCoro::Task<> vielleichtPruefen();
    /// Contacts each distinct station of every profile once, one after another (waiting while something plays),
    /// then stores the result and notes it in the log.
    QCoro::Task<> pruefe();

    Observable<RadioBefund> befund;

private:
    QCoro::Task<bool> antwortet(RadioStation station);

    Clock *m_clock;
    Scheduler *m_scheduler;
    std::unique_ptr<HttpClient> m_client;
    std::unique_ptr<CacheFile> m_file;
};

} // namespace tolvek
