/*
 * Reads fields of decoded JSON and turns a wrong type into a SportTypFehler that names the field.
 * The readers that take a key go through wert, which folds absent and null into nullptr, so they
 * have a single case of "missing" to handle. sportVon is the lenient one and gives none for a
 * value that is no text. Numbers pass through abgeschnitten, which checks type and range before it
 * converts.
 */
#include "core/sport/sport_json.h"

#include "core/sport/sport_typ_fehler.h"

#include <cmath>
#include <limits>

namespace tolvek::sportjson {

namespace {

// 10^8 days either side of the epoch, the range that date types commonly accept; beyond it no date is meant.
constexpr double kGroessteSekunden = 8.64e12;

[[noreturn]] void falscherTyp(const char *name, const char *erwartet)
{
    throw SportTypFehler(QStringLiteral("\"%1\" ist %2").arg(QLatin1String(name), QLatin1String(erwartet)));
}

// Read as a double first: converting a double outside the target's range is undefined.
qint64 abgeschnitten(const Json &zahl, const char *name, double grenze)
{
    if (!zahl.is_number())
        falscherTyp(name, "keine Zahl");
    const double n = std::trunc(zahl.get<double>());
    // The range is tested after the fraction is gone, so 2147483647.9 still fits an int while
    // 2147483648 does not. NaN needs isfinite, since both comparisons are false for it.
    if (!std::isfinite(n) || n < -grenze || n > grenze)
        falscherTyp(name, "ausserhalb des Bereichs");
    return qint64(n);
}

} // namespace

const Json *wert(const Json &objekt, const char *key)
{
    // find gives end() on a value that is no object, so an array or a number reads as "not given"
    // here instead of throwing.
    const auto it = objekt.find(key);
    return it == objekt.end() || it->is_null() ? nullptr : &*it;
}

std::optional<Sportart> sportVon(const Json &objekt)
{
    const Json *v = wert(objekt, "sport");
    return v && v->is_string() ? sportartAusName(QString::fromStdString(v->get<std::string>())) : std::nullopt;
}

std::optional<QString> textOderNichts(const Json &objekt, const char *key)
{
    const Json *v = wert(objekt, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        falscherTyp(key, "kein Text");
    return QString::fromStdString(v->get_ref<const std::string &>());
}

QString text(const Json &objekt, const char *key)
{
    return textOderNichts(objekt, key).value_or(QString());
}

int alsGanzzahl(const Json &zahl, const char *name)
{
    return int(abgeschnitten(zahl, name, double(std::numeric_limits<int>::max())));
}

std::optional<int> ganzzahl(const Json &objekt, const char *key)
{
    const Json *v = wert(objekt, key);
    return v ? std::optional<int>(alsGanzzahl(*v, key)) : std::nullopt;
}

std::optional<QDateTime> zeitpunkt(const Json &objekt, const char *key)
{
    const Json *v = wert(objekt, key);
    if (!v)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(abgeschnitten(*v, key, kGroessteSekunden));
}

} // namespace tolvek::sportjson
