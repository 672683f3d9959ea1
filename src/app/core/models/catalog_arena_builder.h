#pragma once

#include "core/models/catalog_arena.h"

#include <QHash>

#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace tolvek {

/// Fills a new arena while a list is read; the records it helps to make share the arena. One builder per
/// list and thread; once the list is handed on, the builder is dropped and the arena stays as it is.
class CatalogArenaBuilder
{
public:
    /// With an `addressPrefix` ("<base>/live/<user>/<password>/", already encoded) the items' addresses are
    /// built from it, and their address texts hold only the extension.
    explicit CatalogArenaBuilder(QString addressPrefix = {});
    ~CatalogArenaBuilder();
    CatalogArenaBuilder(const CatalogArenaBuilder &) = delete;
    CatalogArenaBuilder &operator=(const CatalogArenaBuilder &) = delete;

    ArenaText text(std::string_view utf8);
    ArenaText text(QStringView text);
    /// A name or title as the program keeps it (`cappedName`).
    ArenaText name(std::string_view utf8);
    ArenaText name(QStringView name);
    /// A description or plot as the program keeps it (`cappedDescription`); the null text for none.
    ArenaText description(std::string_view utf8);
    ArenaText description(const std::optional<QString> &text);
    /// The null text for none.
    ArenaText text(const std::optional<QString> &text);
    /// A text of another arena; null stays null.
    ArenaText copy(ArenaText text);
    /// Equal texts are kept once: extensions and other short texts that most items repeat.
    ArenaText sharedText(std::string_view utf8);
    /// Index of a repeated text (category ids, groups) for `CatalogArena::shared`; equal texts get one index.
    quint32 shared(std::string_view utf8);
    quint32 shared(const QString &text);
    /// 0 for none.
    quint32 shared(const std::optional<QString> &text);
    /// A copy of a plain record inside the arena, for details that only some items have.
    template <typename T> const T *place(const T &value)
    {
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
        return new (room(sizeof(T), alignof(T))) T(value);
    }

    /// A list about to add about `bytes` of texts: a big one gets its large blocks at once instead of
    /// growing into them.
    void expectTextBytes(size_t bytes);

    const CatalogArenaRef &arena() const { return m_ref; }

private:
    /// `alignment` is a power of two.
    char *room(size_t size, size_t alignment);
    /// `exact`, when given, is the text itself, kept as it is.
    quint32 shared(std::string_view utf8, const QString *exact);

    CatalogArena *m_arena;
    CatalogArenaRef m_ref;
    char *m_free = nullptr;
    size_t m_left = 0;
    size_t m_nextBlock;
    // Keys point into the arena, so they live as long as the entries.
    std::unordered_map<std::string_view, ArenaText> m_sharedTexts;
    std::unordered_map<std::string_view, quint32> m_sharedIndex;
};

} // namespace tolvek
