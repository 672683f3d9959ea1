#pragma once

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QSharedData>
#include <QString>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tolvek {

class CatalogArenaBuilder;

/// A text in a catalogue arena: its UTF-8 bytes behind their length. Null stands for no text. It is only
/// valid while its arena lives, which is why the records keep their arena.
class ArenaText
{
public:
    ArenaText() = default;

    bool isNull() const { return m_at == nullptr; }
    std::string_view utf8() const;
    QString toString() const;
    /// None for the null text.
    std::optional<QString> toOptional() const;

private:
    friend class CatalogArenaBuilder;
    explicit ArenaText(const char *at) : m_at(at) {}

    const char *m_at = nullptr;
};

/// The storage that the records of one catalogue list share: their texts in large blocks instead of one
/// allocation per text, the texts that repeat across items (category ids, groups) once, and the template
/// from which Xtream addresses are built on demand. It never changes once its list is built, so records on
/// any thread may read it; copying a record only counts one more user.
class CatalogArena : public QSharedData
{
public:
    CatalogArena() = default;
    CatalogArena(const CatalogArena &) = delete;
    CatalogArena &operator=(const CatalogArena &) = delete;

    /// The repeated text `index` (from `CatalogArenaBuilder::shared`); none for 0 and without an arena.
    static std::optional<QString> shared(const CatalogArena *arena, quint32 index);
    /// The same without a copy: null for none; lives as long as the arena.
    static const QString *sharedText(const CatalogArena *arena, quint32 index);
    /// The playable address of an item: with an address template the template, the id, a dot and the
    /// extension that `address` then holds; without one `address` itself.
    static QString address(const CatalogArena *arena, qint64 id, ArenaText address);
    /// "<prefix><id>.<extension>", the form of every Xtream stream address.
    static QString addressFrom(const QString &prefix, qint64 id, QStringView extension);

    /// Empty when the items keep whole addresses.
    const QString &addressPrefix() const { return m_addressPrefix; }

private:
    friend class CatalogArenaBuilder;

    std::vector<std::unique_ptr<char[]>> m_blocks;
    QList<QString> m_shared;
    QString m_addressPrefix;
};

using CatalogArenaRef = QExplicitlySharedDataPointer<const CatalogArena>;

} // namespace tolvek
