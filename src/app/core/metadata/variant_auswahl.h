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
};

} // namespace tolvek
