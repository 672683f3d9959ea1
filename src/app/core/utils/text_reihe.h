#pragma once

#include <QAnyStringView>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace tolvek {

/// A text looked for in a `TextReihe`, in the forms it keeps its texts in.
class Suchwort
{
public:
    explicit Suchwort(const QString &text);

    bool isEmpty() const { return m_text.isEmpty(); }

private:
    friend class TextReihe;
    QString m_text;
    /// One byte per character, when every character fits in one.
    std::optional<QByteArray> m_latin1;
};

/// Many short texts in one block, each found by where it ends: a million names as strings of their own would each
/// cost a header and an allocation. A text whose characters all fit in one byte (most names) is kept in Latin-1,
/// the others in UTF-16. Copies share the block, as Qt's containers do.
class TextReihe
{
public:
    TextReihe() = default;
    explicit TextReihe(const QStringList &texte);

    qsizetype size() const { return m_enden.size(); }
    bool isEmpty() const { return m_enden.isEmpty(); }
    /// Text `i` where it stands in the block.
    QAnyStringView text(qsizetype i) const;
    /// Whether text `i` holds `wort`.
    bool enthaelt(qsizetype i, const Suchwort &wort) const;

    void reserve(qsizetype texte, qsizetype zeichen);
    void append(QStringView text);
    /// Text `i` of `andere`.
    void append(const TextReihe &andere, qsizetype i);
    /// The texts of all `stuecke`, in their order.
    static TextReihe verbunden(const std::vector<TextReihe> &stuecke);
    void squeeze();

    friend bool operator==(const TextReihe &a, const TextReihe &b)
    {
        return a.m_enden == b.m_enden && a.m_zeichen == b.m_zeichen;
    }

private:
    void anhaengen(const char *bytes, qsizetype anzahl, bool utf16);

    QByteArray m_zeichen;
    /// Per text the byte where it ends, with `kUtf16` set for a text in UTF-16.
    QList<quint64> m_enden;
    static constexpr quint64 kUtf16 = quint64(1) << 63;
};

/// A text of a `TextReihe` as the key of a hash or set, without copying it: equal texts are equal keys whether
/// kept in Latin-1 or UTF-16, and a key hashes as the same `QString` does.
struct TextSicht
{
    QAnyStringView text;

    friend bool operator==(TextSicht a, TextSicht b) { return QAnyStringView::equal(a.text, b.text); }
};

size_t qHash(TextSicht sicht, size_t seed = 0);

} // namespace tolvek
