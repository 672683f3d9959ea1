#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace tolvek {

/// Per group key of a channel's quality variants, the stream that last played well. Plain default until the
/// metadata subsystem exists: remembers nothing.
class VariantMemory : public Seam<VariantMemory>
{
public:
    virtual ~VariantMemory() = default;
    /// Loads once; errors are ignored.
    virtual QCoro::Task<> init() { co_return; }
    /// 0 when none is remembered.
    virtual qint64 goodFor(const QString &key) const
    {
        Q_UNUSED(key);
        return 0;
    }
    virtual QCoro::Task<> remember(QString key, qint64 streamId)
    {
        Q_UNUSED(key);
        Q_UNUSED(streamId);
        co_return;
    }
    virtual QCoro::Task<> forget(QString key)
    {
        Q_UNUSED(key);
        co_return;
    }
};

} // namespace tolvek
