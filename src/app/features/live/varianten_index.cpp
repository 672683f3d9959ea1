#include "features/live/varianten_index.h"

#include "core/utils/freed_on_worker.h"
#include "core/utils/in_stuecken.h"
#include "core/utils/quality_variants.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace tolvek {

namespace {

// By the list's shared data: it stays alive, and so unique, while its index holds a copy.
QHash<const void *, std::weak_ptr<const VariantenIndex>> &bekannte()
{
    static QHash<const void *, std::weak_ptr<const VariantenIndex>> indizes;
    return indizes;
}

// Keys of a long list are made in pieces on the pool's threads, this one taking part.
constexpr qsizetype kStueck = 8'192;

TextReihe schluesselVon(const QList<LiveChannel> &alle)
{
    // Each piece packs its keys in a block of its own; the blocks are joined in order. Each piece reads its
    // channels in place: copies of them would count references on the one arena that all threads share.
    std::vector<TextReihe> stuecke(std::size_t((alle.size() + kStueck - 1) / kStueck));
    inStuecken(alle.size(), kStueck, [&alle, &stuecke](qsizetype ab, qsizetype bis) {
        TextReihe &stueck = stuecke[std::size_t(ab / kStueck)];
        stueck.reserve(bis - ab, 32 * (bis - ab));
        for (qsizetype i = ab; i < bis; ++i)
            stueck.append(QualityVariants::baseKey(alle[i].name()));
    });
    if (stuecke.size() != 1)
        return TextReihe::verbunden(stuecke);
    stuecke.front().squeeze();
    return stuecke.front();
}

} // namespace

VariantenIndex::VariantenIndex(QList<LiveChannel> alle, const TextReihe &schluessel) : m_alle(std::move(alle))
{
    m_nachHash.reserve(std::size_t(schluessel.size()));
    for (qsizetype i = 0; i < schluessel.size(); ++i)
        m_nachHash.emplace_back(qHash(TextSicht{schluessel.text(i)}), quint32(i));
    std::sort(m_nachHash.begin(), m_nachHash.end());
}

std::shared_ptr<const VariantenIndex> VariantenIndex::bauen(QList<LiveChannel> alle, TextReihe schluessel)
{
    if (schluessel.size() != alle.size())
        schluessel = schluesselVon(alle);
    // Whichever screen drops the index of a long list last, it is freed on a worker.
    return makeFreedOnWorker<VariantenIndex>(VariantenIndex(std::move(alle), schluessel));
}

std::shared_ptr<const VariantenIndex> VariantenIndex::bekannt(const QList<LiveChannel> &alle)
{
    std::shared_ptr<const VariantenIndex> da = bekannte().value(alle.constData()).lock();
    return da && da->m_alle.size() == alle.size() ? da : nullptr;
}

void VariantenIndex::merken(const std::shared_ptr<const VariantenIndex> &index)
{
    bekannte().removeIf([](const auto &eintrag) { return eintrag.value().expired(); });
    bekannte().insert(index->m_alle.constData(), index);
}

QCoro::Task<std::shared_ptr<const VariantenIndex>> VariantenIndex::fuer(QList<LiveChannel> alle)
{
    return bauenUndMerken(std::move(alle), std::nullopt);
}

QCoro::Task<std::shared_ptr<const VariantenIndex>> VariantenIndex::fuer(QList<LiveChannel> alle, TextReihe schluessel)
{
    return bauenUndMerken(std::move(alle), std::move(schluessel));
}

QFuture<TextReihe> VariantenIndex::schluesselMachen(QList<LiveChannel> alle)
{
    if (alle.size() <= kSofortBis)
        return QtFuture::makeReadyFuture(schluesselVon(alle));
    return QtConcurrent::run([alle = std::move(alle)] { return schluesselVon(alle); });
}

QCoro::Task<std::shared_ptr<const VariantenIndex>> VariantenIndex::bauenUndMerken(QList<LiveChannel> alle,
                                                                                  std::optional<TextReihe> schluessel)
{
    if (std::shared_ptr<const VariantenIndex> da = bekannt(alle))
        co_return da;
    TextReihe keys = schluessel.value_or(TextReihe());
    if (alle.size() <= kSofortBis) {
        std::shared_ptr<const VariantenIndex> neu = bauen(alle, std::move(keys));
        merken(neu);
        co_return neu;
    }
    const QFuture<std::shared_ptr<const VariantenIndex>> bau = QtConcurrent::run(&VariantenIndex::bauen, alle, keys);
    std::shared_ptr<const VariantenIndex> neu = co_await bau;
    // A second request for the same list may have finished first: both use that one.
    if (std::shared_ptr<const VariantenIndex> da = bekannt(alle))
        co_return da;
    merken(neu);
    co_return neu;
}

QList<LiveChannel> VariantenIndex::mitSchluessel(const QString &key) const
{
    QList<LiveChannel> passend;
    const size_t hash = qHash(key);
    const auto anfang = std::lower_bound(m_nachHash.cbegin(), m_nachHash.cend(), std::pair<size_t, quint32>(hash, 0));
    // The few channels of the same hash are told apart by their keys, made again.
    for (auto it = anfang; it != m_nachHash.cend() && it->first == hash; ++it)
        if (QualityVariants::baseKey(m_alle.at(it->second).name()) == key)
            passend.append(m_alle.at(it->second));
    return passend;
}

} // namespace tolvek
