#include "core/sport/sport_guide.h"

#include <QHash>
#include <QStringMatcher>

#include <algorithm>
#include <array>
#include <utility>

namespace tolvek {

namespace {

using Paar = std::pair<const char16_t *, const char16_t *>;

// Spellings of cities that stand inside team names, replaced anywhere in the lower-cased text, in this order.
constexpr std::array<Paar, 8> kStaedte{{
    {u"m'gladbach", u"gladbach"},
    {u"mönchengladbach", u"gladbach"},
    {u"moenchengladbach", u"gladbach"},
    {u"monchengladbach", u"gladbach"},
    {u"munich", u"muenchen"},
    {u"münchen", u"muenchen"},
    {u"cologne", u"koeln"},
    {u"köln", u"koeln"},
}};

constexpr std::array<Paar, 4> kUmlaute{{{u"ä", u"ae"}, {u"ö", u"oe"}, {u"ü", u"ue"}, {u"ß", u"ss"}}};

// Country names of several words, as whole word sequences, in this order (later rows see earlier results).
constexpr std::array<Paar, 23> kLaenderPhrasen{{
    {u"northern ireland", u"nordirland"},
    {u"n ireland", u"nordirland"},
    {u"bosnia and herzegovina", u"bosnien"},
    {u"bosnia herzegovina", u"bosnien"},
    {u"bosnien herzegowina", u"bosnien"},
    {u"bosnien und herzegowina", u"bosnien"},
    {u"czech republic", u"tschechien"},
    {u"republic of ireland", u"irland"},
    {u"north macedonia", u"nordmazedonien"},
    {u"faroe islands", u"faeroeer"},
    {u"united states", u"usa"},
    {u"south korea", u"suedkorea"},
    {u"korea republic", u"suedkorea"},
    {u"saudi arabia", u"saudiarabien"},
    {u"saudi arabien", u"saudiarabien"},
    {u"new zealand", u"neuseeland"},
    {u"south africa", u"suedafrika"},
    {u"ivory coast", u"elfenbeinkueste"},
    {u"cote d ivoire", u"elfenbeinkueste"},
    {u"central african republic", u"zentralafrika"},
    {u"zentralafrikanische republik", u"zentralafrika"},
    {u"dr congo", u"drkongo"},
    {u"dr kongo", u"drkongo"},
}};

// Country names of one word.
constexpr std::array<Paar, 59> kLaender{{
    {u"belgium", u"belgien"},
    {u"france", u"frankreich"},
    {u"germany", u"deutschland"},
    {u"italy", u"italien"},
    {u"spain", u"spanien"},
    {u"netherlands", u"niederlande"},
    {u"holland", u"niederlande"},
    {u"turkey", u"tuerkei"},
    {u"turkiye", u"tuerkei"},
    {u"tuerkiye", u"tuerkei"},
    {u"sweden", u"schweden"},
    {u"poland", u"polen"},
    {u"romania", u"rumaenien"},
    {u"hungary", u"ungarn"},
    {u"austria", u"oesterreich"},
    {u"switzerland", u"schweiz"},
    {u"denmark", u"daenemark"},
    {u"norway", u"norwegen"},
    {u"finland", u"finnland"},
    {u"iceland", u"island"},
    {u"ireland", u"irland"},
    {u"scotland", u"schottland"},
    {u"croatia", u"kroatien"},
    {u"serbia", u"serbien"},
    {u"slovakia", u"slowakei"},
    {u"slovenia", u"slowenien"},
    {u"greece", u"griechenland"},
    {u"georgia", u"georgien"},
    {u"albania", u"albanien"},
    {u"russia", u"russland"},
    {u"cyprus", u"zypern"},
    {u"estonia", u"estland"},
    {u"latvia", u"lettland"},
    {u"lithuania", u"litauen"},
    {u"kazakhstan", u"kasachstan"},
    {u"armenia", u"armenien"},
    {u"azerbaijan", u"aserbaidschan"},
    {u"moldova", u"moldau"},
    {u"bulgaria", u"bulgarien"},
    {u"luxembourg", u"luxemburg"},
    {u"czechia", u"tschechien"},
    {u"macedonia", u"nordmazedonien"},
    {u"weissrussland", u"belarus"},
    {u"brazil", u"brasilien"},
    {u"argentina", u"argentinien"},
    {u"mexico", u"mexiko"},
    {u"colombia", u"kolumbien"},
    {u"morocco", u"marokko"},
    {u"egypt", u"aegypten"},
    {u"tunisia", u"tunesien"},
    {u"algeria", u"algerien"},
    {u"cameroon", u"kamerun"},
    {u"zimbabwe", u"simbabwe"},
    {u"australia", u"australien"},
    {u"canada", u"kanada"},
    {u"bolivia", u"bolivien"},
    {u"qatar", u"katar"},
    {u"iraq", u"irak"},
    {u"faroe", u"faeroeer"},
}};

// Words that name no particular team.
constexpr std::array<const char16_t *, 37> kVereinsWoerter{
    u"fc",     u"sc",     u"sv",   u"cf",   u"ac",       u"as",       u"afc",      u"club",      u"ssc",     u"us",
    u"fk",     u"bsc",    u"vfb",  u"vfl",  u"tsg",      u"rb",       u"spvgg",    u"bv",        u"fsv",     u"msv",
    u"ksc",    u"united", u"city", u"real", u"athletic", u"sporting", u"borussia", u"eintracht", u"fortuna", u"hertha",
    u"werder", u"bayer",  u"the",  u"and",  u"von",      u"de",       u"los",
};

QString text(const char16_t *literal)
{
    return QString::fromUtf16(literal);
}

QList<std::pair<QString, QString>> paare(const auto &tabelle)
{
    QList<std::pair<QString, QString>> out;
    for (const auto &[von, nach] : tabelle)
        out.append({text(von), text(nach)});
    return out;
}

struct Phrase
{
    QStringList woerter;
    QString ersatz;
};

// The tables above in the form the functions use, built once.
struct Tabellen
{
    // With their matchers made once: most texts name none of the cities.
    QList<std::pair<QStringMatcher, QString>> staedte;
    QList<std::pair<QString, QString>> umlaute = paare(kUmlaute);
    QList<Phrase> phrasen;
    QHash<QString, QString> laender;
    QSet<QString> vereinsWoerter;

    Tabellen()
    {
        for (const auto &[von, nach] : kStaedte)
            staedte.append({QStringMatcher(text(von)), text(nach)});
        for (const auto &[phrase, ersatz] : kLaenderPhrasen)
            phrasen.append({text(phrase).split(u' '), text(ersatz)});
        for (const auto &[land, ersatz] : kLaender)
            laender.insert(text(land), text(ersatz));
        for (const char16_t *wort : kVereinsWoerter)
            vereinsWoerter.insert(text(wort));
    }
};

const Tabellen &tabellen()
{
    static const Tabellen t;
    return t;
}

bool istWortZeichen(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

bool istUmlaut(QChar c)
{
    return c == u'ä' || c == u'ö' || c == u'ü' || c == u'ß';
}

// Latin letters whose stroke or missing dot no decomposition takes away.
constexpr std::array<std::pair<char16_t, char16_t>, 4> kOhneZeichen{
    {{u'ø', u'o'}, {u'ł', u'l'}, {u'ı', u'i'}, {u'đ', u'd'}}};

// Other accented letters lose their accents ("beşiktaş" becomes "besiktas"): the decomposed text without its
// marks, and the few letters that do not decompose.
QString ohneAkzente(const QString &text)
{
    const QString zerlegt = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(zerlegt.size());
    for (const QChar c : zerlegt) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        const auto ersatz = std::find_if(kOhneZeichen.begin(), kOhneZeichen.end(),
                                         [c](const auto &paar) { return paar.first == c.unicode(); });
        out.append(ersatz == kOhneZeichen.end() ? c : QChar(ersatz->second));
    }
    return out;
}

bool nurAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// Every run of characters other than a–z and 0–9 separates two words.
QStringList zerlegt(const QString &text)
{
    QStringList woerter;
    qsizetype anfang = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool wortZeichen = i < text.size() && istWortZeichen(text[i]);
        if (wortZeichen && anfang < 0) {
            anfang = i;
        } else if (!wortZeichen && anfang >= 0) {
            woerter.append(text.mid(anfang, i - anfang));
            anfang = -1;
        }
    }
    return woerter;
}

// Replaces every occurrence of the phrase's word sequence by its one-word replacement. Most texts hold none of
// the phrases, and those are left without a copy.
void ersetze(QStringList &woerter, const Phrase &phrase)
{
    const qsizetype laenge = phrase.woerter.size();
    const auto passtAb = [&](qsizetype i) {
        return i + laenge <= woerter.size() &&
               std::equal(phrase.woerter.begin(), phrase.woerter.end(), woerter.begin() + i);
    };
    qsizetype i = 0;
    while (i < woerter.size() && !passtAb(i))
        ++i;
    if (i == woerter.size())
        return;
    QStringList out(woerter.begin(), woerter.begin() + i);
    while (i < woerter.size()) {
        if (passtAb(i)) {
            out.append(phrase.ersatz);
            i += laenge;
        } else {
            out.append(woerter[i++]);
        }
    }
    woerter = std::move(out);
}

} // namespace

QString SportGuide::glatt(const QString &eingabe)
{
    const Tabellen &t = tabellen();
    const bool ascii = nurAscii(eingabe);
    // Composed first, so that an umlaut typed as "u" and its mark is spelled out like any other.
    QString klein = ascii ? eingabe.toLower() : eingabe.normalized(QString::NormalizationForm_C).toLower();
    for (const auto &[von, nach] : t.staedte)
        if (von.indexIn(klein) >= 0)
            klein.replace(von.pattern(), nach);
    if (std::any_of(klein.cbegin(), klein.cend(), istUmlaut))
        for (const auto &[von, nach] : t.umlaute)
            klein.replace(von, nach);
    if (!ascii)
        klein = ohneAkzente(klein);

    QStringList woerter = zerlegt(klein);
    for (const Phrase &phrase : t.phrasen)
        ersetze(woerter, phrase);
    for (QString &wort : woerter)
        wort = t.laender.value(wort, wort);
    return woerter.join(u' ');
}

QStringList SportGuide::kennwoerter(const std::optional<QString> &name)
{
    const QStringList woerter = alleKennwoerter(name);
    QStringList eigene = woerter;
    eigene.removeIf([](const QString &wort) { return tabellen().vereinsWoerter.contains(wort); });
    // A club named by club words alone ("Hertha BSC") keeps them: they are all it has.
    return eigene.isEmpty() ? woerter : eigene;
}

QStringList SportGuide::alleKennwoerter(const std::optional<QString> &name)
{
    if (!name || name->isEmpty())
        return {};
    QStringList woerter = glatt(*name).split(u' ', Qt::SkipEmptyParts);
    woerter.removeIf([](const QString &wort) { return wort.size() < 3; });
    return woerter;
}

QString SportGuide::vergleichsform(const QString &text)
{
    if (!text.contains(u'e'))
        return text;
    QString out = text;
    for (const char16_t *umschrieben : {u"ae", u"oe", u"ue"})
        out.replace(QString::fromUtf16(umschrieben), QString(QChar(umschrieben[0])));
    return out;
}

QSet<QString> SportGuide::woerter(const QString &text)
{
    const QStringList liste = glatt(text).split(u' ', Qt::SkipEmptyParts);
    return QSet<QString>(liste.begin(), liste.end());
}

} // namespace tolvek
