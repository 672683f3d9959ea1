#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace tolvek {

/// Per group key of a channel's quality variants, the streams the user took out of the automatic choice and
/// the one picked by hand. Plain default until the metadata subsystem exists: every stream takes part, none
/// is picked.
class VariantAuswahl : public Seam<VariantAuswahl>
{
public:
    virtual ~VariantAuswahl() = default;
    /// Loads once; errors are ignored.
    virtual QCoro::Task<> init() { co_return; }
    virtual bool imAutomatik(const QString &key, qint64 streamId) const
    {
        Q_UNUSED(key);
        Q_UNUSED(streamId);
        return true;
    }
    /// 0 when none is picked.
    virtual qint64 handWahl(const QString &key) const
    {
        Q_UNUSED(key);
        return 0;
    }
    /// Keeps `streamId` as the hand pick of `key`; an empty key is ignored.
    virtual QCoro::Task<> merkeHandWahl(QString key, qint64 streamId)
    {
        Q_UNUSED(key);
        Q_UNUSED(streamId);
        co_return;
    }
    /// Ticked puts `streamId` back into the automatic choice of `key`, unticked takes it out.
    virtual QCoro::Task<> setzen(QString key, qint64 streamId, bool ticked)
    {
        Q_UNUSED(key);
        Q_UNUSED(streamId);
        Q_UNUSED(ticked);
        co_return;
    }
};

} // namespace tolvek
