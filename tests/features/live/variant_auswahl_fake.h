#pragma once

#include "core/metadata/variant_auswahl.h"

#include <QSet>
#include <QStringList>

namespace tolvek::test {

/// The user's variant choice in memory: the unticked streams, the hand pick and the hand picks stored.
struct VariantAuswahlFake final : VariantAuswahl
{
    QSet<qint64> aus;
    qint64 hand = 0;
    QStringList handWahlen;

    /// Nothing to load: the choice lives in memory only.
    QCoro::Task<> init() override { co_return; }
    bool imAutomatik(const QString &, qint64 streamId) const override { return !aus.contains(streamId); }
    qint64 handWahl(const QString &) const override { return hand; }
    QCoro::Task<> merkeHandWahl(QString key, qint64 streamId) override
    {
        handWahlen << QStringLiteral("%1=%2").arg(key).arg(streamId);
        co_return;
    }
    QCoro::Task<> setzen(QString, qint64 streamId, bool ticked) override
    {
        if (ticked)
            aus.remove(streamId);
        else
            aus.insert(streamId);
        co_return;
    }
};

} // namespace tolvek::test
