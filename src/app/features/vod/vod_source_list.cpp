#include "features/vod/vod_source_list.h"

#include "core/utils/freed_on_worker.h"

#include <QHash>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

namespace tolvek {

namespace {

quint64 nextRevision()
{
    static std::atomic<quint64> revision{0};
    return ++revision;
}

/// Each byte's weight in the name order. UTF-8 bytes compare as code points, but names sort by UTF-16 code units,
/// in which the characters from U+E000 to U+FFFF (lead bytes EE and EF) come after those beyond U+FFFF (lead bytes
/// F0 to F4, surrogates in UTF-16). F5 and F6 never occur in UTF-8. Two names that agree up to a byte are at the
/// start or inside of the same character there, so the weights of single bytes decide.
constexpr std::array<quint8, 256> kGewicht = [] {
    std::array<quint8, 256> gewicht{};
    for (int b = 0; b < 256; ++b)
        gewicht[size_t(b)] = quint8(b);
    gewicht[0xEE] = 0xF5;
    gewicht[0xEF] = 0xF6;
    return gewicht;
}();

/// Eight bytes of `name` from `ab` on, weighted, as one number in name order; bytes beyond the end count as 0.
quint64 stueck(std::string_view name, size_t ab)
{
    if (ab + 8 <= name.size()) {
        quint64 roh = 0;
        std::memcpy(&roh, name.data() + ab, 8);
        // Plain ASCII weighs as it is.
        if ((roh & 0x8080808080808080ULL) == 0)
            return qFromBigEndian(roh);
    }
    quint64 wert = 0;
    for (size_t j = ab; j < ab + 8; ++j)
        wert = (wert << 8) | (j < name.size() ? kGewicht[quint8(name[j])] : 0);
    return wert;
}

struct Platz
{
    quint64 stueck;
    int position;
};

/// Sorts `[von, bis)`, films whose names agree in their first `ab` bytes, by name and then by position: by eight
/// bytes at a time, and the films that agree in those by the next eight. Comparing numbers instead of texts keeps a
/// million names to a few passes over memory.
template <class Name> void nachNamenSortieren(Platz *von, Platz *bis, size_t ab, const Name &name)
{
    for (Platz *platz = von; platz != bis; ++platz)
        platz->stueck = stueck(name(platz->position), ab);
    std::sort(von, bis, [](const Platz &a, const Platz &b) {
        return a.stueck != b.stueck ? a.stueck < b.stueck : a.position < b.position;
    });
    for (Platz *lauf = von; lauf != bis;) {
        Platz *ende = lauf + 1;
        while (ende != bis && ende->stueck == lauf->stueck)
            ++ende;
        if (ende - lauf > 1) {
            if (std::any_of(lauf, ende, [&name, ab](const Platz &p) { return name(p.position).size() > ab + 8; }))
                nachNamenSortieren(lauf, ende, ab + 8, name);
            else
                // The names agree but for zero bytes at their ends: the shorter first.
                std::stable_sort(lauf, ende, [&name](const Platz &a, const Platz &b) {
                    return name(a.position).size() < name(b.position).size();
                });
        }
        lauf = ende;
    }
}

/// Appends the lower-cased `title` to `into` as `QString::toLower` makes it; plain ASCII without a detour.
void kleinAnhaengen(std::string_view title, std::vector<char> &into)
{
    const size_t anfang = into.size();
    for (const char c : title) {
        if (quint8(c) >= 0x80) {
            into.resize(anfang);
            const QByteArray klein = QString::fromUtf8(title.data(), qsizetype(title.size())).toLower().toUtf8();
            into.insert(into.end(), klein.cbegin(), klein.cend());
            return;
        }
        into.push_back(c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c);
    }
}

} // namespace

VodSourceList::VodSourceList(QList<VodItem> films) : m_films(std::move(films)), m_revision(nextRevision())
{
    const size_t n = size_t(m_films.size());
    m_lowerEnd.reserve(n);
    m_categoryNr.reserve(n);
    m_categories.push_back(QString());
    // The films of one list share their category texts: most are found by the address of their characters.
    QHash<const QChar *, quint32> nachDaten;
    QHash<QString, quint32> nachText;
    std::vector<QString> gehalten;
    size_t bytes = 0;
    for (const VodItem &film : std::as_const(m_films))
        bytes += film.titleUtf8().size();
    m_lower.reserve(bytes + bytes / 8);
    for (const VodItem &film : std::as_const(m_films)) {
        kleinAnhaengen(film.titleUtf8(), m_lower);
        m_lowerEnd.push_back(quint32(m_lower.size()));
        quint32 nr = 0;
        if (const std::optional<QString> category = film.categoryId(); category && !category->isEmpty()) {
            if (const auto bekannt = nachDaten.constFind(category->constData()); bekannt != nachDaten.cend()) {
                nr = *bekannt;
            } else {
                if (const auto gleich = nachText.constFind(*category); gleich != nachText.cend()) {
                    nr = *gleich;
                } else {
                    nr = quint32(m_categories.size());
                    nachText.insert(*category, nr);
                    m_categories.push_back(*category);
                }
                // Held, so that no other text takes the address while the list is worked out.
                gehalten.push_back(*category);
                nachDaten.insert(category->constData(), nr);
            }
        }
        m_categoryNr.push_back(nr);
    }
    m_lower.shrink_to_fit();
    m_filmsIn.resize(m_categories.size());
    for (const quint32 nr : m_categoryNr)
        ++m_filmsIn[nr];

    std::vector<Platz> plaetze(n);
    for (size_t i = 0; i < n; ++i)
        plaetze[i].position = int(i);
    nachNamenSortieren(plaetze.data(), plaetze.data() + n, 0, [this](int i) { return lowerName(i); });
    m_byName.resize(n);
    for (size_t place = 0; place < n; ++place)
        m_byName[place] = plaetze[place].position;
}

QFuture<std::shared_ptr<const VodSourceList>> VodSourceList::build(QList<VodItem> films)
{
    // Freed on a worker: a long list's end would otherwise hold up the interface thread.
    return QtConcurrent::run(
        [films = std::move(films)]() mutable { return makeFreedOnWorker<VodSourceList>(std::move(films)); });
}

} // namespace tolvek
