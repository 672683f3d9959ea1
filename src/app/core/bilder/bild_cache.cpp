/*
 * Keeps decoded pictures in a list ordered by use, with a hash from key to list position, so that
 * finding, moving and evicting need no search through the list. List, hash and byte total change
 * together, and adding a picture or setting new limits ends in the trimming loop. Live pictures
 * sit in a hash of their own with a count of holders and weigh on neither limit.
 */
#include "core/bilder/bild_cache.h"

namespace tolvek {

BildCache::BildCache(qint64 maxBytes, int maxBilder) : m_maxBytes(maxBytes), m_maxBilder(maxBilder) {}

BildCache &BildCache::instance()
{
    static BildCache cache;
    return cache;
}

void BildCache::setLimits(qint64 maxBytes, int maxBilder)
{
    m_maxBytes = maxBytes;
    m_maxBilder = maxBilder;
    kuerzen();
}

QImage BildCache::find(const QString &key)
{
    const auto it = m_index.constFind(key);
    if (it == m_index.cend()) {
        const auto lebend = m_lebend.constFind(key);
        return lebend == m_lebend.cend() ? QImage() : lebend->bild;
    }
    // Splicing moves the node without copying it, and its iterator stays valid, so the index needs
    // no update.
    m_reihe.splice(m_reihe.begin(), m_reihe, *it);
    return (*it)->second;
}

void BildCache::insert(const QString &key, const QImage &bild)
{
    // The old picture leaves first, so its bytes are not counted twice; it goes even when the new
    // one is then refused.
    remove(key);
    if (bild.isNull() || bild.sizeInBytes() > m_maxBytes || m_maxBilder <= 0)
        return;
    m_reihe.emplace_front(key, bild);
    m_index.insert(key, m_reihe.begin());
    m_bytes += bild.sizeInBytes();
    kuerzen();
}

void BildCache::remove(const QString &key)
{
    const auto it = m_index.constFind(key);
    if (it == m_index.cend())
        return;
    m_bytes -= (*it)->second.sizeInBytes();
    m_reihe.erase(*it);
    m_index.erase(it);
}

void BildCache::clear()
{
    m_reihe.clear();
    m_index.clear();
    m_bytes = 0;
}

void BildCache::clearLiveImages()
{
    clear();
    m_lebend.clear();
    ++m_lebendRunde;
}

quint64 BildCache::lebendHalten(const QString &key, const QImage &bild)
{
    Lebend &eintrag = m_lebend[key];
    eintrag.bild = bild;
    ++eintrag.halter;
    return m_lebendRunde;
}

void BildCache::lebendLoslassen(const QString &key, quint64 token)
{
    if (token != m_lebendRunde)
        return;
    const auto it = m_lebend.find(key);
    if (it != m_lebend.end() && --it->halter <= 0)
        m_lebend.erase(it);
}

void BildCache::kuerzen()
{
    while (!m_reihe.empty() && (m_bytes > m_maxBytes || count() > m_maxBilder)) {
        m_bytes -= m_reihe.back().second.sizeInBytes();
        // The key is read from the entry itself, so the index lets go before the node does.
        m_index.remove(m_reihe.back().first);
        m_reihe.pop_back();
    }
}

} // namespace tolvek
