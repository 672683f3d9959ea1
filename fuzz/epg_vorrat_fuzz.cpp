#include "core/epg/epg_vorrat_datei.h"

#include <cstddef>
#include <cstdint>

// Any bytes as the guide store's file: reading never crashes, hangs or keeps more than its bound, and what it
// writes of a store reads back as the same channels.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tolvek;
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString zugang = QStringLiteral("0123456789abcdef0123456789abcdef");
    constexpr qint64 kJetztMs = 1'772'352'000'000;

    const epgdatei::Gelesen gelesen = epgdatei::lesen(file, zugang, kJetztMs);
    if (gelesen.bestand.size() > epgdatei::kHoechstensSender)
        __builtin_trap();
    if (gelesen.zugang.isEmpty() && !gelesen.bestand.isEmpty())
        __builtin_trap();
    const QString geschrieben = epgdatei::schreiben(zugang, gelesen.bestand, kJetztMs);
    const epgdatei::Gelesen wieder = epgdatei::lesen(geschrieben.toUtf8(), zugang, kJetztMs);
    if (wieder.bestand.size() != gelesen.bestand.size())
        __builtin_trap();
    for (auto it = gelesen.bestand.cbegin(); it != gelesen.bestand.cend(); ++it)
        if (!wieder.bestand.contains(it.key()))
            __builtin_trap();
    return 0;
}
