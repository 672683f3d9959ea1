/*
 * Reads the brand description from JSON into the shared branding object and hands its defaults to
 * the settings. The keys are read in a fixed order inside one try block, so a wrongly typed value
 * stops the reading there, while the address lists are completed afterwards in every case. Content
 * that is not a JSON object changes nothing. Loading has to come before the defaults are applied,
 * since these work from the fields read here.
 */
#include "core/config/branding.h"

#include "core/config/app_settings.h"
#include "core/xtream/adress_anzeige.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <cmath>

namespace tolvek {

namespace {

using BrandingJson = nlohmann::json;

// Limits how many list positions are looked at, not how many addresses result: a blank entry uses
// up one of the three.
constexpr qsizetype kMaxDomains = 3;

// A value of the wrong type ends the reading at its key; the keys read before it keep their values.
struct WrongType
{};

// A key set to null is treated like a missing one, so it keeps the default instead of ending the
// reading as a wrong type.
const BrandingJson *brandingFeld(const BrandingJson &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

std::optional<QString> text(const BrandingJson &object, const char *key)
{
    const BrandingJson *v = brandingFeld(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        throw WrongType{};
    return QString::fromStdString(v->get<std::string>());
}

const BrandingJson *list(const BrandingJson &object, const char *key)
{
    const BrandingJson *v = brandingFeld(object, key);
    if (v && !v->is_array())
        throw WrongType{};
    return v;
}

// Unlike the text and list readers this never throws: a string "true" or the number 1 simply
// counts as false and the reading goes on.
bool exactlyTrue(const BrandingJson &object, const char *key)
{
    const BrandingJson *v = brandingFeld(object, key);
    return v && v->is_boolean() && v->get<bool>();
}

// Elements that are not strings are taken as their JSON text, so the number 42 becomes "42"; null
// becomes an empty text.
QString elementText(const BrandingJson &element)
{
    if (element.is_null())
        return {};
    return element.is_string() ? QString::fromStdString(element.get<std::string>())
                               : QString::fromStdString(element.dump());
}

} // namespace

Branding &Branding::instance()
{
    static Branding branding;
    return branding;
}

QCoro::Task<void> Branding::load(QString file)
{
    QFile asset(file);
    if (asset.open(QIODevice::ReadOnly))
        read(asset.readAll());
    co_return;
}

void Branding::read(const QByteArray &content)
{
    // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
    // check catches.
    const BrandingJson o = BrandingJson::parse(content.toStdString(), nullptr, false);
    if (o.is_discarded() || !o.is_object())
        return;
    // Declared outside the try block so that displays collected before a wrong type are still
    // there for the completion below.
    QStringList shown;
    try {
        if (const auto name = text(o, "appName"); name && !name->trimmed().isEmpty())
            appName = name->trimmed();
        if (const auto line = text(o, "tagline"))
            tagline = *line;
        if (const auto domain = text(o, "hiddenDomain"))
            hiddenDomain = domain->trimmed();
        if (const BrandingJson *domains = list(o, "hiddenDomains")) {
            for (qsizetype i = 0; i < qsizetype(domains->size()) && i < kMaxDomains; ++i) {
                const QString address = elementText((*domains)[i]).trimmed();
                if (!address.isEmpty())
                    hiddenDomains << address;
            }
        }
        // The list wins over the single address: its first usable entry replaces whatever
        // "hiddenDomain" held.
        if (!hiddenDomains.isEmpty())
            hiddenDomain = hiddenDomains.first();
        if (const BrandingJson *displays = list(o, "domainShow")) {
            for (const BrandingJson &element : *displays)
                shown << elementText(element).trimmed();
        }
        if (const BrandingJson *v = brandingFeld(o, "resellerId")) {
            if (!v->is_number())
                throw WrongType{};
            const double n = std::trunc(v->get<double>());
            // The bound is checked before the conversion because a double outside the range of
            // qint64 has no defined result. 12.9 gives 12, while 1e15 and above gives 0.
            resellerId = std::isfinite(n) && std::abs(n) < 1e15 ? qint64(n) : 0;
        }
        // Must follow the reading of the addresses: a lock without any address stays off.
        lockDomain = exactlyTrue(o, "lockDomain") && !hiddenDomain.isEmpty();
        hasLogo = exactlyTrue(o, "hasLogo");
        hasBackground = exactlyTrue(o, "hasBackground");
        if (const auto value = text(o, "accent"))
            accent = *value;
        if (const auto value = text(o, "tmdb"))
            tmdb = *value;
        glass = exactlyTrue(o, "glass");
        if (const auto value = text(o, "font"))
            font = *value;
        if (const auto value = text(o, "updateSection"))
            updateSection = *value;
    } catch (const WrongType &) {
    }
    // After the reading, however far it came, every address has exactly one display; a missing or blank one
    // hides the address.
    if (hiddenDomains.isEmpty() && !hiddenDomain.isEmpty())
        hiddenDomains = {hiddenDomain};
    domainShow.clear();
    for (qsizetype i = 0; i < hiddenDomains.size(); ++i) {
        // An index past the end of the list yields an empty text, which the next line turns into
        // the hidden form.
        const QString stored = shown.value(i);
        domainShow << (stored.isEmpty() ? AdressAnzeige::verborgen().roh() : AdressAnzeige::von(stored).roh());
    }
}

std::optional<QString> Branding::fontFamily() const
{
    if (font == QLatin1String("serif"))
        return QStringLiteral("Georgia");
    if (font == QLatin1String("mono"))
        return QStringLiteral("Consolas");
    if (font == QLatin1String("schmal"))
        return QStringLiteral("Arial Narrow");
    if (font == QLatin1String("hand"))
        return QStringLiteral("Segoe Script");
    return std::nullopt;
}

QCoro::Task<void> applyBrandingDefaults(const Branding &branding, AppSettings &settings)
{
    // A key that the user or support configured is never replaced.
    if (!branding.tmdb.isEmpty() && !settings.tmdbKeyConfigured())
        (void)co_await settings.saveTmdbKey(branding.tmdb);
    // Accent and glass flag are taken over together, so an accent already in the settings also
    // keeps its own glass setting.
    if (!branding.accent.isEmpty() && settings.accent.isEmpty()) {
        settings.accent = branding.accent;
        settings.glassDesign = branding.glass;
    }
    if (branding.lockDomain)
        (void)co_await settings.festeAdressenDurchsetzen(branding.hiddenDomains, branding.domainShow);
}

} // namespace tolvek
