#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <algorithm>
#include <list>
#include <utility>

namespace tolvek {

/// The decoded pictures the interface keeps in memory, under two limits at once: a number of pictures and a number
/// of bytes. When either is exceeded, the least recently used pictures go first. Besides, it knows the live pictures
/// (those posters hold while they show them, found here even after they left the cache) and how many decodes are
/// pending. For the interface thread.
class BildCache
{
public:
    static constexpr qint64 kStandardBytes = 125'829'120; // 120 MiB
    static constexpr int kStandardBilder = 400;

    explicit BildCache(qint64 maxBytes = kStandardBytes, int maxBilder = kStandardBilder);
    BildCache(const BildCache &) = delete;
    BildCache &operator=(const BildCache &) = delete;

    static BildCache &instance();

    /// New limits; pictures beyond them leave at once.
    void setLimits(qint64 maxBytes, int maxBilder);
    qint64 maxBytes() const { return m_maxBytes; }
    int maxBilder() const { return m_maxBilder; }

    /// The picture under the key, now the most recently used one; a null image when there is none.
    QImage find(const QString &key);
    /// Keeps the picture as the most recently used one, replacing an older one under the key. A picture larger
    /// than the whole byte limit is not kept.
    void insert(const QString &key, const QImage &bild);
    void remove(const QString &key);
    /// Empties the cache; the live pictures stay known.
    void clear();
    /// Empties the cache and forgets the live pictures too, so that their memory goes with the posters that hold
    /// them.
    void clearLiveImages();

    int count() const { return int(m_index.size()); }
    qint64 bytes() const { return m_bytes; }

    /// A poster shows the picture under the key. Returns the token its matching `lebendLoslassen` hands back, so
    /// that a poster from before `clearLiveImages` cannot release a later holder's picture.
    quint64 lebendHalten(const QString &key, const QImage &bild);
    void lebendLoslassen(const QString &key, quint64 token);
    /// The number of live pictures.
    int lebend() const { return int(m_lebend.size()); }

    /// A decode of a picture for this cache began or ended.
    void decodeBegonnen() { ++m_ausstehend; }
    void decodeBeendet() { m_ausstehend = std::max(0, m_ausstehend - 1); }
    int ausstehend() const { return m_ausstehend; }

private:
    using Eintrag = std::pair<QString, QImage>;

    void kuerzen();

    qint64 m_maxBytes;
    int m_maxBilder;
    qint64 m_bytes = 0;
    std::list<Eintrag> m_reihe; ///< most recently used first
    QHash<QString, std::list<Eintrag>::iterator> m_index;

    struct Lebend
    {
        QImage bild;
        int halter = 0;
    };
    QHash<QString, Lebend> m_lebend;
    quint64 m_lebendRunde = 0;
    int m_ausstehend = 0;
};

} // namespace tolvek
