/*
 * Builds the text a track menu shows for one audio or subtitle track. `label` gathers a language
 * part from `sprachTeil` and a technical part from `codecLabel` and `kanalLabel`, joins them with
 * `kTrenner`, and then decides whether the title adds anything. Each helper returns none for a
 * part it cannot name, so that part drops out without leaving a stray separator. The language
 * table is the one piece of shared state; it is built on first use and only read afterwards.
 */
#include "player/player_tracks.h"

#include "player/player_texte.h"

#include <QHash>

namespace tolvek {

namespace {

const QString kTrenner = QStringLiteral(" \u00B7 ");

// The lookup is exact, so the tag has to arrive trimmed and in lower case, as `sprachTeil` passes
// it. "ger", "deu" and "de" all give "Deutsch"; a regional tag such as "de-at" is not in the table
// and gives none.
std::optional<QString> sprachName(const QString &tag)
{
    static const QHash<QString, QString> namen = [] {
        const QList<std::pair<QStringList, QString>> tabelle = {
            {{"ger", "deu", "de"}, QStringLiteral("Deutsch")},
            {{"eng", "en"}, QStringLiteral("English")},
            {{"fre", "fra", "fr"}, QStringLiteral("Fran\u00E7ais")},
            {{"ita", "it"}, QStringLiteral("Italiano")},
            {{"spa", "es"}, QStringLiteral("Espa\u00F1ol")},
            {{"tur", "tr"}, QStringLiteral("T\u00FCrk\u00E7e")},
            {{"rus", "ru"}, QStringLiteral("\u0420\u0443\u0441\u0441\u043A\u0438\u0439")},
            {{"pol", "pl"}, QStringLiteral("Polski")},
            {{"ara", "ar"}, QStringLiteral("\u0627\u0644\u0639\u0631\u0628\u064A\u0629")},
            {{"nld", "dut", "nl"}, QStringLiteral("Nederlands")},
            {{"por", "pt"}, QStringLiteral("Portugu\u00EAs")},
            {{"gre", "ell", "el"}, QStringLiteral("\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC")},
            {{"ces", "cze", "cs"}, QStringLiteral("\u010Ce\u0161tina")},
            {{"swe", "sv"}, QStringLiteral("Svenska")},
            {{"dan", "da"}, QStringLiteral("Dansk")},
            {{"nor", "nob", "nb"}, QStringLiteral("Norsk")},
            {{"fin", "fi"}, QStringLiteral("Suomi")},
            {{"hun", "hu"}, QStringLiteral("Magyar")},
            {{"ron", "rum", "ro"}, QStringLiteral("Rom\u00E2n\u0103")},
            {{"ukr", "uk"}, QStringLiteral("\u0423\u043A\u0440\u0430\u0457\u043D\u0441\u044C\u043A\u0430")},
            {{"jpn", "ja"}, QStringLiteral("\u65E5\u672C\u8A9E")},
            {{"kor", "ko"}, QStringLiteral("\uD55C\uAD6D\uC5B4")},
            {{"chi", "zho", "zh"}, QStringLiteral("\u4E2D\u6587")},
            {{"hin", "hi"}, QStringLiteral("\u0939\u093F\u0928\u094D\u0926\u0940")},
        };
        // Flattens the table to one hash entry per tag. A tag listed under two languages would
        // silently keep the later name, so new tags must be unique across the rows.
        QHash<QString, QString> h;
        for (const auto &[tags, name] : tabelle)
            for (const QString &tag : tags)
                h.insert(tag, name);
        return h;
    }();
    const auto it = namen.constFind(tag);
    return it == namen.cend() ? std::nullopt : std::optional<QString>(*it);
}

std::optional<QString> sprachTeil(const std::optional<QString> &language)
{
    if (!language)
        return std::nullopt;
    const QString tag = language->trimmed().toLower();
    // A blank tag and "und", the ISO 639 code for an undetermined language, count as no language.
    if (tag.isEmpty() || tag == QLatin1String("und"))
        return std::nullopt;
    if (tag == QLatin1String("orig") || tag == QLatin1String("original"))
        return PlayerTexte::aktuell().trackOriginal();
    if (auto name = sprachName(tag))
        return name;
    // An unknown tag is shown exactly as the stream gave it, not in the trimmed lower-case form
    // used for the lookup.
    return *language;
}

// The tests run from top to bottom and the first match wins, mostly on substrings: "pcm_s16le"
// gives "PCM". A new test must therefore stand before any broader one that would also match its
// names.
std::optional<QString> codecLabel(const std::optional<QString> &codec)
{
    if (!codec || codec->isEmpty())
        return std::nullopt;
    const QString c = codec->toLower();
    auto has = [&c](const char *s) { return c.contains(QLatin1String(s)); };
    if (has("truehd") || has("atmos"))
        return QStringLiteral("TrueHD");
    if (c == QLatin1String("eac3") || c == QLatin1String("ec-3") || has("eac3"))
        return QStringLiteral("E-AC-3 (Dolby Digital Plus)");
    if (c == QLatin1String("ac3") || has("ac-3"))
        return QStringLiteral("AC-3 (Dolby Digital)");
    if (has("dts") || c == QLatin1String("dca"))
        return QStringLiteral("DCA (DTS)");
    // Stands before the "mpeg" test, so that a name holding both, such as "mpeg4-aac", becomes
    // "AAC" and not "MP3".
    if (has("aac"))
        return QStringLiteral("AAC");
    if (has("mp3") || has("mpeg"))
        return QStringLiteral("MP3");
    if (has("opus"))
        return QStringLiteral("Opus");
    if (has("flac"))
        return QStringLiteral("FLAC");
    if (has("vorbis"))
        return QStringLiteral("Vorbis");
    if (has("pcm"))
        return QStringLiteral("PCM");
    return codec->toUpper();
}

// The layout text outranks the count: "5.1(side)" gives "5.1" whatever `count` says. The count
// decides only when the text is absent, empty or names no known form.
std::optional<QString> kanalLabel(const std::optional<QString> &channels, std::optional<int> count)
{
    if (channels && !channels->isEmpty()) {
        const QString l = channels->toLower();
        for (const char *form : {"7.1", "5.1", "2.1"})
            if (l.contains(QLatin1String(form)))
                return QString::fromLatin1(form);
        if (l.contains(QLatin1String("mono")))
            return QStringLiteral("Mono");
        if (l.contains(QLatin1String("stereo")))
            return QStringLiteral("Stereo");
    }
    // A missing count becomes 0 and ends in the default case, as does a count without a label
    // here, such as 4.
    switch (count.value_or(0)) {
    case 1:
        return QStringLiteral("Mono");
    case 2:
        return QStringLiteral("Stereo");
    case 6:
        return QStringLiteral("5.1");
    case 8:
        return QStringLiteral("7.1");
    default:
        return std::nullopt;
    }
}

} // namespace

QString MediaTrackInfo::label() const
{
    QStringList technik;
    if (auto c = codecLabel(codec))
        technik << *c;
    if (auto k = kanalLabel(channels, channelCount))
        technik << *k;
    QStringList teile;
    if (auto sprache = sprachTeil(language))
        teile << *sprache;
    // Codec and channels form one part, separated by a space: "ger", "ac3" and "stereo" give
    // "Deutsch · AC-3 (Dolby Digital) Stereo".
    if (!technik.isEmpty())
        teile << technik.join(QLatin1Char(' '));
    const QString text = teile.join(kTrenner);
    const QString titel = title.value_or(QString()).trimmed();
    if (!text.isEmpty()) {
        // A title already contained in the text, ignoring case, is left out: "deutsch" adds
        // nothing to "Deutsch · AAC", while "Kommentar" is appended.
        if (!titel.isEmpty() && !text.toLower().contains(titel.toLower()))
            return text + kTrenner + titel;
        return text;
    }
    // Without language, codec and channels the title stands alone; a blank title falls back to the
    // id, so id "3" gives "Spur 3".
    return titel.isEmpty() ? QStringLiteral("Spur ") + id : titel;
}

} // namespace tolvek
