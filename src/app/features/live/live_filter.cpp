#include "features/live/live_filter.h"

#include "core/metadata/new_items_tracker.h"
#include "core/profiles/adult_filter.h"
#include "core/utils/freed_on_worker.h"
#include "core/utils/in_stuecken.h"

#include <QVarLengthArray>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <span>
#include <string_view>

namespace tolvek {

namespace {

// Bundles per piece of the work that a long list spreads over the pool's threads.
constexpr qsizetype kStueck = 8'192;

bool imKinderSatz(const LiveChannel &channel, const std::optional<QSet<QString>> &allowed)
{
    if (!allowed)
        return true;
    const std::optional<QString> category = channel.categoryId();
    return category && allowed->contains(*category) && !AdultFilter::isAdultName(channel.name());
}

bool verborgen(const LiveChannel &channel, const QSet<QString> &hidden)
{
    if (hidden.isEmpty())
        return false;
    const std::optional<QString> category = channel.categoryId();
    return category && hidden.contains(*category);
}

// The hidden categories only thin out the all view; a chosen category or favourites view shows them.
bool ohneVerborgene(const LiveFilter &filter)
{
    return !filter.kategorie && !filter.favArt;
}

bool favoritPasst(const LiveChannel &channel, FavArt art, const LiveFilter &filter)
{
    return filter.favoriten.contains(channel.streamId()) &&
           istAb18(channel, filter.adultCategoryIds) == (art == FavArt::ab18);
}

// What bundle mode groups: the channels past the kids rule and, only in the all view without a favourites view,
// past the hidden categories.
bool inBasis(const LiveChannel &channel, const LiveFilter &filter, bool ohneVerborgeneKategorien)
{
    return imKinderSatz(channel, filter.kidsAllowed) &&
           !(ohneVerborgeneKategorien && verborgen(channel, filter.hidden));
}

// Case-blind matching: a query is looked for in case-folded texts, folded once each, instead of comparing every
// character of every name case-blind on every key.
QString suchform(const QString &text)
{
    return text.toCaseFolded();
}

TextReihe suchtexteVon(const QList<LiveChannel> &all)
{
    QStringList out;
    out.reserve(all.size());
    for (const LiveChannel &channel : all)
        out.append(suchform(channel.name()));
    return TextReihe(out);
}

// The positions of the shown channels in plain mode: the kids rule, the category (or the hidden categories in the
// all view), the query, then the favourites view. `suchtexte` are the names of `all` in their search form.
QList<quint32> gezeigt(const QList<LiveChannel> &all, const TextReihe &suchtexte, const LiveFilter &filter)
{
    const std::optional<QString> c = filter.current();
    const bool neu = c == kNeueSenderId;
    const bool dropHidden = ohneVerborgene(filter) && !filter.hidden.isEmpty();
    const Suchwort query(suchform(filter.query));
    const NewItemsTracker &tracker = NewItemsTracker::instance();
    QList<quint32> out;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const LiveChannel &channel = all[i];
        if (!imKinderSatz(channel, filter.kidsAllowed))
            continue;
        if (neu) {
            if (!tracker.istSenderNeu(channel.streamId()))
                continue;
        } else if (c) {
            if (channel.categoryId() != c)
                continue;
        } else if (dropHidden && verborgen(channel, filter.hidden)) {
            continue;
        }
        if (!query.isEmpty() && !suchtexte.enthaelt(i, query))
            continue;
        if (filter.favArt && !favoritPasst(channel, *filter.favArt, filter))
            continue;
        out.append(quint32(i));
    }
    return out;
}

// Whether row `r` of `rows`, a bundle, passes the category, query and favourites view, each by any of its variants;
// `suchtexte` holds per bundle its clean name and its variants' names, `query` is the query in search form.
bool bundleMatches(const LiveRowTable &rows, qsizetype r, const TextReihe &suchtexte, const Suchwort &query,
                   const LiveFilter &filter)
{
    const std::span<const quint32> places = rows.places(r);
    const QList<LiveChannel> &all = rows.all();
    const auto some = [&places, &all](auto &&test) {
        return std::any_of(places.begin(), places.end(), [&](quint32 place) { return test(all[place]); });
    };
    const std::optional<QString> c = filter.current();
    if (c == kNeueSenderId) {
        const NewItemsTracker &tracker = NewItemsTracker::instance();
        if (!some([&tracker](const LiveChannel &v) { return tracker.istSenderNeu(v.streamId()); }))
            return false;
    } else if (c && !some([&c](const LiveChannel &v) { return v.categoryId() == c; })) {
        return false;
    }
    if (!query.isEmpty() && !suchtexte.enthaelt(r, query))
        return false;
    if (filter.favArt) {
        const FavArt art = *filter.favArt;
        if (!some([&](const LiveChannel &v) { return favoritPasst(v, art, filter); }))
            return false;
    }
    return true;
}

} // namespace

bool istAb18(const LiveChannel &channel, const QSet<QString> &adultCategoryIds)
{
    if (AdultFilter::isAdultName(channel.name()))
        return true;
    const std::optional<QString> category = channel.categoryId();
    return category && adultCategoryIds.contains(*category);
}

QList<LiveChannel> favoriten(const QList<LiveChannel> &all, FavArt art, const QSet<qint64> &favoriten,
                             const QSet<QString> &adultCategoryIds)
{
    QList<LiveChannel> out;
    if (favoriten.isEmpty())
        return out;
    for (const LiveChannel &channel : all)
        if (favoriten.contains(channel.streamId()) && istAb18(channel, adultCategoryIds) == (art == FavArt::ab18))
            out.append(channel);
    return out;
}

QList<LiveChannel> applyFilters(const QList<LiveChannel> &all, const LiveFilter &filter)
{
    QList<LiveChannel> out;
    for (const quint32 i : gezeigt(all, suchtexteVon(all), filter))
        out.append(all[i]);
    return out;
}

void LiveRows::neu(QList<LiveChannel> all)
{
    m_daten = Daten{};
    m_daten.all = std::move(all);
}

LiveRows::Buendel LiveRows::machen(const QList<LiveChannel> &all, const TextReihe &keys, const LiveFilter &filter,
                                   bool ohneVerborgene)
{
    // Without a kids set or hidden categories to leave out, every channel is in the base: the lists are shared.
    const bool jeder = !filter.kidsAllowed && !(ohneVerborgene && !filter.hidden.isEmpty());
    QList<LiveChannel> basis = jeder ? all : QList<LiveChannel>();
    TextReihe basisKeys = jeder ? keys : TextReihe();
    // Where the base's channels stand in `all`, when the base leaves some out.
    std::vector<quint32> basisPlatz;
    if (!jeder) {
        basis.reserve(all.size());
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (!inBasis(all[i], filter, ohneVerborgene))
                continue;
            basis.append(all[i]);
            basisPlatz.push_back(quint32(i));
            if (!keys.isEmpty())
                basisKeys.append(keys, i);
        }
    }
    BundlePlaces places =
        QualityVariants::bundlePlaces(basis, keys.isEmpty() ? QualityVariants::baseKeys(basis) : basisKeys);
    basis = {};
    basisKeys = {};
    if (!jeder)
        for (quint32 &place : places.places)
            place = basisPlatz[place];
    basisPlatz = {};
    Buendel made;
    made.rows = makeFreedOnWorker<LiveRowTable>(all, std::move(places));
    const LiveRowTable *table = made.rows.get();
    const qsizetype anzahl = table->size();
    QStringList suchtexte(anzahl);
    // Each bundle's search text and categories stand on their own: a long list makes them in pieces on the pool's
    // threads, each piece writing its own places.
    QString *texte = suchtexte.data();
    // Per piece the bundles of each category, joined in the pieces' order below.
    std::vector<QHash<QString, std::vector<quint32>>> kategorien(std::size_t((anzahl + kStueck - 1) / kStueck));
    inStuecken(anzahl, kStueck, [table, &all, texte, &kategorien](qsizetype ab, qsizetype bis) {
        QHash<QString, std::vector<quint32>> &nachKategorie = kategorien[std::size_t(ab / kStueck)];
        for (qsizetype i = ab; i < bis; ++i) {
            const std::span<const quint32> variants = table->places(i);
            QVarLengthArray<QString, 4> eigene;
            for (const quint32 variant : variants) {
                std::optional<QString> kategorie = all[variant].categoryId();
                if (kategorie && !eigene.contains(*kategorie))
                    eigene.append(std::move(*kategorie));
            }
            for (const QString &kategorie : eigene)
                nachKategorie[kategorie].push_back(quint32(i));
            // One line each: a typed query holds no line break, so it matches the text where it matches a line. The
            // clean name is left out when a name holds it, as whatever matches in it then matches in that name.
            // Each name is read once and the text made in one piece: threads that grow strings bit by bit wait on
            // each other in the allocator.
            QVarLengthArray<QString, 4> namen;
            qsizetype laenge = 0;
            for (const quint32 variant : variants) {
                namen.append(suchform(all[variant].name()));
                laenge += 1 + namen.back().size();
            }
            QString sauber = suchform(QualityVariants::cleanName(all[variants.front()].name()));
            const bool ohneSauber = std::any_of(namen.cbegin(), namen.cend(),
                                                [&sauber](const QString &name) { return name.contains(sauber); });
            QString suchtext = ohneSauber ? QString() : std::move(sauber);
            suchtext.reserve(suchtext.size() + laenge);
            for (const QString &name : namen) {
                if (!suchtext.isEmpty())
                    suchtext += QLatin1Char('\n');
                suchtext += name;
            }
            texte[i] = std::move(suchtext);
        }
    });
    made.suchtexte = TextReihe(suchtexte);
    for (const QHash<QString, std::vector<quint32>> &stueck : kategorien) {
        for (auto it = stueck.cbegin(); it != stueck.cend(); ++it) {
            std::vector<quint32> &ziel = made.nachKategorie[it.key()];
            ziel.insert(ziel.end(), it.value().cbegin(), it.value().cend());
        }
    }
    made.kidsAllowed = filter.kidsAllowed;
    made.hidden = ohneVerborgene ? filter.hidden : QSet<QString>{};
    return made;
}

bool LiveRows::passt(const Buendel &slot, const LiveFilter &filter)
{
    // A new kids set or hidden list (a profile edit while the screen lives) makes the base anew.
    return slot.kidsAllowed == filter.kidsAllowed && (!ohneVerborgene(filter) || slot.hidden == filter.hidden);
}

QFuture<LiveRows::Vorarbeit> LiveRows::vorbereiten(const LiveFilter &filter, TextReihe keys) const
{
    return vorbereiten(m_daten.all, filter, std::move(keys));
}

QFuture<LiveRows::Vorarbeit> LiveRows::vorbereiten(QList<LiveChannel> all, const LiveFilter &filter, TextReihe keys)
{
    return QtConcurrent::run([all = std::move(all), keys = std::move(keys), filter] {
        Vorarbeit vorarbeit;
        vorarbeit.all = all;
        // Grouped rows are looked for in their bundles' texts: the channels' own search texts serve only the plain
        // rows. Without hidden categories both base sets hold the same channels: one is made and shared.
        if (keys.size() != all.size()) {
            vorarbeit.suchtexte = makeFreedOnWorker<TextReihe>(suchtexteVon(all));
            return vorarbeit;
        }
        // With hidden categories the two sets are made side by side where the pool has a thread free; this task
        // makes whatever no other thread took, as it must not wait on a task queued to its own pool.
        const bool gleich = filter.hidden.isEmpty();
        inStuecken(gleich ? 1 : 2, 1, [&](qsizetype ab, qsizetype bis) {
            for (qsizetype i = ab; i < bis; ++i)
                vorarbeit.buendel[1 - i] = makeFreedOnWorker<Buendel>(machen(all, keys, filter, i == 0));
        });
        if (gleich)
            vorarbeit.buendel[0] = vorarbeit.buendel[1];
        return vorarbeit;
    });
}

void LiveRows::uebernehmen(Vorarbeit vorarbeit)
{
    if (vorarbeit.all.constData() != m_daten.all.constData() || vorarbeit.all.size() != m_daten.all.size())
        return;
    if (vorarbeit.suchtexte)
        m_daten.suchtexte = std::move(vorarbeit.suchtexte);
    for (int i = 0; i < 2; ++i)
        if (vorarbeit.buendel[i])
            m_daten.buendel[i] = std::move(vorarbeit.buendel[i]);
    m_daten.last.reset();
}

const TextReihe &LiveRows::suchtexte(Daten &daten)
{
    if (!daten.suchtexte)
        daten.suchtexte = makeFreedOnWorker<TextReihe>(suchtexteVon(daten.all));
    return *daten.suchtexte;
}

const LiveRows::Buendel &LiveRows::buendel(Daten &daten, const LiveFilter &filter)
{
    const bool ohne = ohneVerborgene(filter);
    std::shared_ptr<const Buendel> &slot = daten.buendel[ohne ? 1 : 0];
    if (!slot || !passt(*slot, filter))
        slot = makeFreedOnWorker<Buendel>(machen(daten.all, {}, filter, ohne));
    return *slot;
}

const LiveRowList::Rows &LiveRows::einzeln(Daten &daten)
{
    if (!daten.einzeln)
        daten.einzeln = std::make_shared<const LiveRowTable>(daten.all);
    return daten.einzeln;
}

LiveRowList LiveRows::rows(const LiveFilter &filter, bool bundleMode)
{
    return berechnen(m_daten, filter, bundleMode);
}

LiveRows::Auftrag LiveRows::auftrag(const LiveFilter &filter, bool bundleMode) const
{
    Auftrag auftrag;
    auftrag.m_daten = m_daten;
    auftrag.m_filter = filter;
    auftrag.m_bundleMode = bundleMode;
    return auftrag;
}

bool LiveRows::vorabMoeglich(const LiveFilter &filter)
{
    const std::optional<QString> c = filter.current();
    return filter.favArt || (c && *c != kNeueSenderId);
}

LiveRows::Auftrag LiveRows::vorab(const LiveFilter &filter, TextReihe keys) const
{
    Auftrag auftrag = this->auftrag(filter, true);
    auftrag.m_vorabKeys = std::move(keys);
    return auftrag;
}

LiveRowList LiveRows::vorabBerechnen(const QList<LiveChannel> &all, const TextReihe &keys, const LiveFilter &filter)
{
    if (!vorabMoeglich(filter) || keys.size() != all.size())
        return {};
    // A bundle passes such a view only by a variant in its category or a favourite: its key is that of one of
    // these channels. Whatever else a key brings, the view's own test below leaves out.
    const std::optional<QString> c = filter.current();
    // Looked for in pieces on the pool's threads: this waits for the keys, and the first rows wait for it.
    std::vector<char> saat(std::size_t(all.size()));
    inStuecken(all.size(), kStueck, [&all, &filter, &c, &saat](qsizetype ab, qsizetype bis) {
        for (qsizetype i = ab; i < bis; ++i) {
            const LiveChannel &channel = all[i];
            saat[std::size_t(i)] =
                filter.favArt ? filter.favoriten.contains(channel.streamId()) : channel.categoryId() == c;
        }
    });
    QSet<TextSicht> gesucht;
    for (qsizetype i = 0; i < all.size(); ++i)
        if (saat[std::size_t(i)])
            gesucht.insert(TextSicht{keys.text(i)});
    // Every channel of those keys, in list order, so that the bundles and their order are those of the whole list.
    std::vector<char> dabei(std::size_t(all.size()));
    const QSet<TextSicht> &suche = gesucht;
    inStuecken(all.size(), kStueck, [&suche, &keys, &dabei](qsizetype ab, qsizetype bis) {
        for (qsizetype i = ab; i < bis; ++i)
            dabei[std::size_t(i)] = suche.contains(TextSicht{keys.text(i)});
    });
    Daten teil;
    TextReihe teilKeys;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (!dabei[std::size_t(i)])
            continue;
        teil.all.append(all[i]);
        teilKeys.append(keys, i);
    }
    const bool ohne = ohneVerborgene(filter);
    teil.buendel[ohne ? 1 : 0] = std::make_shared<const Buendel>(machen(teil.all, teilKeys, filter, ohne));
    return berechnen(teil, filter, true);
}

LiveRowList LiveRows::annehmen(Auftrag erledigt)
{
    const Daten &neu = erledigt.m_daten;
    if (!erledigt.m_vorabKeys && neu.all.constData() == m_daten.all.constData() && neu.all.size() == m_daten.all.size())
        m_daten = std::move(erledigt.m_daten);
    return std::move(erledigt.m_rows);
}

LiveRowList LiveRows::berechnen(Daten &daten, const LiveFilter &filter, bool bundleMode)
{
    std::optional<Answer> &last = daten.last;
    // The new channels' view follows the tracker, which changes by itself: it is always made anew.
    if (last && last->bundleMode == bundleMode && last->filter.sameView(filter) &&
        filter.current() != kNeueSenderId) {
        const QString &before = last->filter.query;
        const bool sameStars = !filter.favArt || last->filter.favoriten == filter.favoriten;
        // Outside a favourites view a star changes no row.
        if (before == filter.query && sameStars) {
            last->filter = filter;
            return last->rows;
        }
        // Typing on: only the rows of the shorter query can match the longer one, and only the query decides.
        const QString query = suchform(filter.query);
        if (!before.isEmpty() && query.contains(suchform(before)) && sameStars) {
            const LiveRowList::Rows &all = last->rows.all();
            const Buendel *b = bundleMode ? &buendel(daten, filter) : nullptr;
            if (!b || b->rows == all) {
                const TextReihe &texte = b ? b->suchtexte : suchtexte(daten);
                const Suchwort wort(query);
                QList<quint32> narrowed;
                for (const quint32 i : last->rows.positions())
                    if (texte.enthaelt(i, wort))
                        narrowed.append(i);
                last = Answer{filter, bundleMode, LiveRowList(all, std::move(narrowed))};
                return last->rows;
            }
        }
    }
    LiveRowList out;
    if (!bundleMode) {
        out = LiveRowList(einzeln(daten), gezeigt(daten.all, suchtexte(daten), filter));
    } else {
        const Buendel &b = buendel(daten, filter);
        const Suchwort query(suchform(filter.query));
        QList<quint32> positions;
        const auto pruefen = [&](quint32 i) {
            if (bundleMatches(*b.rows, i, b.suchtexte, query, filter))
                positions.append(i);
        };
        // A category looks only at its own bundles.
        const std::optional<QString> c = filter.current();
        if (c && *c != kNeueSenderId) {
            const auto eigene = b.nachKategorie.constFind(*c);
            if (eigene != b.nachKategorie.cend())
                for (const quint32 i : *eigene)
                    pruefen(i);
        } else {
            for (qsizetype i = 0; i < b.rows->size(); ++i)
                pruefen(quint32(i));
        }
        out = LiveRowList(b.rows, std::move(positions));
    }
    last = Answer{filter, bundleMode, out};
    return out;
}

} // namespace tolvek
