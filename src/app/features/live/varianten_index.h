#pragma once

#include "core/models/live_channel.h"
#include "core/utils/text_reihe.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tolvek {

/// The group keys of a list of live channels, by which the live player finds the quality variants of a channel.
/// Made once per list: a list shared between screens (the same data, as Qt shares copies) gives the same index
/// while one is alive; a long list is indexed on a worker thread, so that the interface goes on meanwhile.
class VariantenIndex
{
public:
    /// Lists up to this length are indexed at once.
    static constexpr qsizetype kSofortBis = 2'000;

    /// The index of `alle`.
    static QCoro::Task<std::shared_ptr<const VariantenIndex>> fuer(QList<LiveChannel> alle);
    /// The index of `alle` whose group keys `schluessel` are already made (by `schluesselMachen`).
    static QCoro::Task<std::shared_ptr<const VariantenIndex>> fuer(QList<LiveChannel> alle, TextReihe schluessel);
    /// The group keys of `alle`, made on the pool's threads: what the channel list groups by, before the index
    /// that the player looks its variants up in is done. A future, so that several steps of a load can wait for
    /// the same keys. They lie in one block instead of a million strings of their own.
    static QFuture<TextReihe> schluesselMachen(QList<LiveChannel> alle);
    /// The index of `alle` while one is alive; none, without making one, otherwise.
    static std::shared_ptr<const VariantenIndex> bekannt(const QList<LiveChannel> &alle);

    /// The channels whose group key is `key`, in list order.
    QList<LiveChannel> mitSchluessel(const QString &key) const;

private:
    static std::shared_ptr<const VariantenIndex> bauen(QList<LiveChannel> alle, TextReihe schluessel);
    static QCoro::Task<std::shared_ptr<const VariantenIndex>> bauenUndMerken(QList<LiveChannel> alle,
                                                                            std::optional<TextReihe> schluessel);
    static void merken(const std::shared_ptr<const VariantenIndex> &index);

    VariantenIndex(QList<LiveChannel> alle, const TextReihe &schluessel);

    QList<LiveChannel> m_alle;
    /// Every channel's place by the hash of its key, then in list order: a list of a million channels keeps two
    /// numbers per channel instead of its key and a table of lists.
    std::vector<std::pair<size_t, quint32>> m_nachHash;
};

} // namespace tolvek
