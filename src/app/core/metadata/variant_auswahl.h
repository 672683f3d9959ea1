#pragma once

#include "core/metadata/cache_file.h"
#include "core/utils/linked_hash.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace tolvek {

/// Per group key of a channel's quality variants, the streams the user took out of the automatic choice and the one
/// picked by hand, kept in "variant_auswahl.json". Changes before `init` stay in memory; an empty key changes nothing.
class VariantAuswahl : public Seam<VariantAuswahl>
{
public:
    VariantAuswahl();
    virtual ~VariantAuswahl();
    /// Loads once; errors are ignored.
    virtual QCoro::Task<> init();
    virtual bool imAutomatik(const QString &key, qint64 streamId) const;
    /// 0 when none is picked.
    virtual qint64 handWahl(const QString &key) const;
    /// Keeps `streamId` as the hand pick of `key`; an empty key is ignored.
    virtual QCoro::Task<> merkeHandWahl(QString key, qint64 streamId);
    /// Ticked puts `streamId` back into the automatic choice of `key`, unticked takes it out.
    virtual QCoro::Task<> setzen(QString key, qint64 streamId, bool ticked);

    /// The excluded streams per group, groups in the order their first exclusion was stored, and the hand picks.
    struct Stand
    {
        LinkedHash<QString, QList<qint64>> aus;
        LinkedHash<QString, qint64> hand;
    };

private:
    Stand m_stand;
    CacheFile m_file;
};

} // namespace tolvek
