#pragma once

#include "core/metadata/cache_file.h"
#include "core/utils/linked_hash.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace tolvek {

/// Per group key of a channel's quality variants, the stream that last played well, kept in "good_variants.json".
/// Changes before `init` stay in memory; an empty key changes nothing.
class VariantMemory : public Seam<VariantMemory>
{
public:
    VariantMemory();
    virtual ~VariantMemory();
    /// Loads once; errors are ignored.
    virtual QCoro::Task<> init();
    /// 0 when none is remembered.
    virtual qint64 goodFor(const QString &key) const;
    virtual QCoro::Task<> remember(QString key, qint64 streamId);
    virtual QCoro::Task<> forget(QString key);

private:
    LinkedHash<QString, qint64> m_gut;
    CacheFile m_file;
};

} // namespace tolvek
