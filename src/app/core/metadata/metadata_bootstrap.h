#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>

namespace tolvek {

class AnbieterBremse;
class Scheduler;

/// The metadata part of the start, once the intro has finished: loads the caches and the brake, warns about the
/// provider account's coming expiry, and starts the automatic collector passes (series whenever a film-metadata key
/// is configured, films only while automatic film data is on).
class MetadataBootstrap : public Seam<MetadataBootstrap>
{
public:
    static constexpr qint64 kVerzoegerungMs = 3000;

    /// Null takes the event loop's timers and the process's brake.
    explicit MetadataBootstrap(Scheduler *scheduler = nullptr, AnbieterBremse *bremse = nullptr);
    virtual ~MetadataBootstrap() = default;
    /// Does its work on the first call only. Never fails.
    virtual QCoro::Task<> start();

private:
    QCoro::Task<> serienFreigaben();

    Scheduler *m_scheduler;
    AnbieterBremse *m_bremse;
    bool m_gestartet = false;
};

} // namespace tolvek
