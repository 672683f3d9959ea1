#include "features/live/varianten_index.h"

#include "core/utils/quality_variants.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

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

QStringList schluesselVon(const QList<LiveChannel> &alle)
{
    if (alle.size() <= kStueck)
        return QualityVariants::baseKeys(alle);
    QList<qsizetype> anfaenge;
    for (qsizetype ab = 0; ab < alle.size(); ab += kStueck)
        anfaenge.append(ab);
    const QList<QStringList> stuecke =
        QtConcurrent::blockingMapped<QList<QStringList>>(anfaenge, [&alle](qsizetype ab) {
            return QualityVariants::baseKeys(alle.mid(ab, kStueck));
        });
    QStringList keys;
    keys.reserve(alle.size());
    for (const QStringList &stueck : stuecke)
        keys.append(stueck);
    return keys;
}

} // namespace

VariantenIndex::VariantenIndex(QList<LiveChannel> alle) : m_alle(std::move(alle)), m_schluessel(schluesselVon(m_alle))
{
    for (qsizetype i = 0; i < m_schluessel.size(); ++i)
        m_nachSchluessel[m_schluessel.at(i)].append(i);
}

std::shared_ptr<const VariantenIndex> VariantenIndex::bauen(QList<LiveChannel> alle)
{
    return std::shared_ptr<const VariantenIndex>(new VariantenIndex(std::move(alle)));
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
    if (std::shared_ptr<const VariantenIndex> da = bekannt(alle))
        co_return da;
    if (alle.size() <= kSofortBis) {
        std::shared_ptr<const VariantenIndex> neu = bauen(alle);
        merken(neu);
        co_return neu;
    }
    const QFuture<std::shared_ptr<const VariantenIndex>> bau = QtConcurrent::run(&VariantenIndex::bauen, alle);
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
    for (const qsizetype i : m_nachSchluessel.value(key))
        passend.append(m_alle.at(i));
    return passend;
}

} // namespace tolvek
