#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

namespace tolvek {

/// The names of one catalogue list, folded once and laid out for fast substring search: all folded names in one
/// text, sorted by their folded form, so that a query is one scan and its matches come out already in title
/// order. See `fold` for what makes two spellings meet.
class FoldedNames
{
public:
    /// The one comparable form of names and queries: composed (NFC), so that an accent typed as its own mark
    /// meets the accented letter, and fully case-folded, so that every script matches regardless of case,
    /// including forms such as the Greek final sigma, "ß" against "SS" and the dotted capital "İ" against "i".
    /// Accents themselves stay: "cafe" does not find "café".
    static QString fold(QStringView text);

    FoldedNames() = default;
    /// The `count` items of a list, whose title and category the functions give; `titleOf` is called once per item,
    /// on the pool's threads too.
    FoldedNames(qsizetype count, const std::function<QString(qsizetype item)> &titleOf,
                const std::function<std::optional<QString>(qsizetype item)> &categoryOf);

    /// 0 when `folded` equals `query`, 1 when it starts with it, 2 when a word of it does (a blank followed
    /// by the query), else 3.
    static int rank(QStringView folded, QStringView query);

    /// The positions of the names that contain `query` (folded by `fold`) and that `admits` lets through, ordered
    /// by rank and then by folded name in code-unit order. Positions count in folded-name order; `item` maps
    /// them back to the list.
    std::vector<int> rankedMatches(const QString &query, const std::function<bool(int position)> &admits) const;

    int item(int position) const { return m_itemAt[size_t(position)]; }
    const QString &title(int position) const { return m_titles[position]; }
    /// The index of the name's category in `categoryIds`; −1 when it has none.
    int categoryOf(int position) const { return m_categoryOf[size_t(position)]; }
    const QStringList &categoryIds() const { return m_categoryIds; }

private:
    QStringView entry(size_t position) const;

    // By position, so that the hits of a query are read in memory order.
    QList<QString> m_titles;
    std::vector<int> m_categoryOf;
    QStringList m_categoryIds;
    /// The folded names in sorted order, each followed by a NUL.
    QString m_folded;
    /// Where each sorted entry starts, and one more for the end.
    std::vector<qsizetype> m_starts;
    /// The item of each sorted entry.
    std::vector<int> m_itemAt;
};

} // namespace tolvek
