#include "features/shared/lower_cased_names.h"

#include <QString>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>

namespace tolvek {

namespace {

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

constexpr quint64 kJedesByte = 0x0101010101010101ULL;
constexpr quint64 kHoheBits = 0x8080808080808080ULL;

char asciiKlein(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

/// Eight bytes below 0x80 with A to Z lower-cased, all at once: a byte from 'A' on and not beyond 'Z' gets 0x20.
quint64 asciiKlein(quint64 acht)
{
    const quint64 abA = acht + kJedesByte * (0x80 - 'A');
    const quint64 hinterZ = acht + kJedesByte * (0x80 - 'Z' - 1);
    return acht | (((abA & ~hinterZ) & kHoheBits) >> 2);
}

bool istAscii(std::string_view text)
{
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        quint64 acht = 0;
        std::memcpy(&acht, text.data() + i, 8);
        if (acht & kHoheBits)
            return false;
    }
    for (; i < text.size(); ++i)
        if (quint8(text[i]) >= 0x80)
            return false;
    return true;
}

struct Name
{
    std::string_view text;
    /// Plain ASCII, lower-cased as it is read.
    bool ascii = false;
};

/// Eight bytes of the lower-cased `name` from `ab` on, weighted, as one number in name order; bytes beyond the end
/// count as 0.
quint64 stueck(Name name, size_t ab)
{
    if (ab + 8 <= name.text.size()) {
        quint64 roh = 0;
        std::memcpy(&roh, name.text.data() + ab, 8);
        // Plain ASCII weighs as it is.
        if ((roh & kHoheBits) == 0)
            return qFromBigEndian(name.ascii ? asciiKlein(roh) : roh);
    }
    quint64 wert = 0;
    for (size_t j = ab; j < ab + 8; ++j) {
        const char c = j < name.text.size() ? name.text[j] : '\0';
        wert = (wert << 8) | kGewicht[quint8(name.ascii ? asciiKlein(c) : c)];
    }
    return wert;
}

struct Platz
{
    quint64 stueck;
    int position;
};

/// Sorts `[von, bis)`, items whose names agree in their first `ab` bytes, by name and then by position: by eight
/// bytes at a time, and the items that agree in those by the next eight. Comparing numbers instead of texts keeps a
/// million names to a few passes over memory.
template <class NameVon> void nachNamenSortieren(Platz *von, Platz *bis, size_t ab, const NameVon &name)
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
            if (std::any_of(lauf, ende, [&name, ab](const Platz &p) { return name(p.position).text.size() > ab + 8; }))
                nachNamenSortieren(lauf, ende, ab + 8, name);
            else
                // The names agree but for zero bytes at their ends: the shorter first.
                std::stable_sort(lauf, ende, [&name](const Platz &a, const Platz &b) {
                    return name(a.position).text.size() < name(b.position).text.size();
                });
        }
        lauf = ende;
    }
}

} // namespace

LowerCasedNames::LowerCasedNames(size_t count, const std::function<std::string_view(int)> &title)
{
    m_stored.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const std::string_view titel = title(int(i));
        if (istAscii(titel)) {
            m_stored.push_back(kAscii);
            continue;
        }
        const QByteArray klein = QString::fromUtf8(titel.data(), qsizetype(titel.size())).toLower().toUtf8();
        m_lower.insert(m_lower.end(), klein.cbegin(), klein.cend());
        m_stored.push_back(quint32(m_lowerEnd.size()));
        m_lowerEnd.push_back(quint32(m_lower.size()));
    }
    m_lower.shrink_to_fit();
    m_lowerEnd.shrink_to_fit();

    std::vector<Platz> plaetze(count);
    for (size_t i = 0; i < count; ++i)
        plaetze[i].position = int(i);
    nachNamenSortieren(plaetze.data(), plaetze.data() + count, 0, [this, &title](int i) {
        const Stored name = stored(i, title(i));
        return Name{name.text, name.ascii};
    });
    m_byName.resize(count);
    for (size_t place = 0; place < count; ++place)
        m_byName[place] = plaetze[place].position;
}

bool LowerCasedNames::contains(int i, std::string_view title, std::string_view lowerText) const
{
    if (lowerText.empty())
        return true;
    const Stored name = stored(i, title);
    if (!name.ascii)
        return name.text.find(lowerText) != std::string_view::npos;
    return std::search(name.text.cbegin(), name.text.cend(), lowerText.cbegin(), lowerText.cend(),
                       [](char inName, char gesucht) { return asciiKlein(inName) == gesucht; }) != name.text.cend();
}

} // namespace tolvek
