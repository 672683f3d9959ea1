#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tolvek {

/// The German age ratings of films ("m<stream id>") and series ("s<series id>"): 0, 6, 12, 16 or 18, or −1 when
/// none was found. Plain default until the metadata subsystem exists: nothing has been looked up.
class FskCache : public Seam<FskCache>
{
public:
    virtual ~FskCache() = default;
    /// Loads the stored ratings once per process; never fails.
    virtual QCoro::Task<> init() { co_return; }
    /// The stored value of `key`; none when it was not looked up yet.
    virtual std::optional<int> lookup(const QString &key) const
    {
        Q_UNUSED(key);
        return std::nullopt;
    }

    /// The rating of a film; none when it is unknown or was not looked up.
    std::optional<int> movieFsk(qint64 streamId) const { return rated(QStringLiteral("m%1").arg(streamId)); }
    /// The rating of a series; none when it is unknown or was not looked up.
    std::optional<int> seriesFsk(qint64 seriesId) const { return rated(QStringLiteral("s%1").arg(seriesId)); }

private:
    std::optional<int> rated(const QString &key) const
    {
        const std::optional<int> value = lookup(key);
        return value && *value >= 0 ? value : std::nullopt;
    }
};

} // namespace tolvek
