#pragma once

#include "core/models/vod_item.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tolvek {

/// The films of a provider's film list by `QualityVariants::baseKey`, so that a film's page finds the same film in
/// other qualities, and the next part of its collection, without going through the whole list. Made once per list on
/// a worker thread: a list shared between pages (the same data, as Qt shares copies) gives the same index while one
/// is alive.
class FilmVariantenIndex
{
public:
    /// The index of `alle`.
    static QCoro::Task<std::shared_ptr<const FilmVariantenIndex>> fuer(QList<VodItem> alle);

    /// The films named like `name` apart from quality marks whose year lies within one year of `jahr`, in list
    /// order; a missing year on either side matches.
    QList<VodItem> namensvettern(const QString &name, std::optional<int> jahr) const;

    /// The quality rank of `film` (2160, 1080, 720, 480 or 0) by its name and the name of its category in
    /// `kategorieNamen`, when that names it.
    static int rang(const VodItem &film, const QHash<QString, QString> &kategorieNamen);
    /// `filme` best first by `rang`; films of the same rank keep their order.
    static QList<VodItem> nachRang(QList<VodItem> filme, const QHash<QString, QString> &kategorieNamen);

    /// The length of the list it was made of.
    qsizetype size() const { return m_alle.size(); }

private:
    explicit FilmVariantenIndex(QList<VodItem> alle);
    static std::shared_ptr<const FilmVariantenIndex> bauen(QList<VodItem> alle);

    QList<VodItem> m_alle;
    QHash<QString, QList<qsizetype>> m_nachSchluessel;
};

} // namespace tolvek
