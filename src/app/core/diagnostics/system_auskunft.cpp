#include "core/diagnostics/system_auskunft.h"

#include <QFile>
#include <QSysInfo>
#include <QThread>

#include <optional>

namespace tolvek {

namespace {

// System files are small, but /proc files report no size: read up to a cap.
constexpr qint64 kMaxDateiBytes = 1 << 20;

QString datei(const QString &wurzel, const char *pfad)
{
    QFile f(wurzel + QLatin1String(pfad));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.read(kMaxDateiBytes);
    bytes.replace('\0', ' '); // the device tree ends its texts with a NUL
    return QString::fromUtf8(bytes).trimmed();
}

QString modell(const QString &wurzel)
{
    const QString hersteller = datei(wurzel, "/sys/class/dmi/id/sys_vendor");
    const QString produkt = datei(wurzel, "/sys/class/dmi/id/product_name");
    const QString dmi = (hersteller + u' ' + produkt).trimmed();
    return dmi.isEmpty() ? datei(wurzel, "/proc/device-tree/model") : dmi;
}

// The value of the first "<key> : <value>" line of a /proc text.
QString feld(const QString &text, QLatin1String key)
{
    for (QStringView zeile : QStringView(text).split(u'\n')) {
        const qsizetype doppelpunkt = zeile.indexOf(u':');
        if (doppelpunkt > 0 && zeile.left(doppelpunkt).trimmed() == key)
            return zeile.mid(doppelpunkt + 1).trimmed().toString();
    }
    return {};
}

// A "/proc/meminfo" entry ("MemTotal:  16318424 kB") in whole MiB, truncated.
std::optional<qint64> meminfoMb(const QString &meminfo, QLatin1String key)
{
    const QString wert = feld(meminfo, key);
    bool ok = false;
    const qint64 kib = wert.section(u' ', 0, 0).toLongLong(&ok);
    return ok && kib / 1024 > 0 ? std::optional<qint64>(kib / 1024) : std::nullopt;
}

void setzeWennDa(QVariantMap &fakten, const QString &key, const QString &text)
{
    if (!text.isEmpty())
        fakten.insert(key, text);
}

} // namespace

QVariantMap SystemAuskunft::ausOrdner(const QString &wurzel, const QString &os, const QString &architektur, int kerne)
{
    QVariantMap fakten;
    if (kerne > 0)
        fakten.insert(QStringLiteral("kerne"), kerne);
    setzeWennDa(fakten, QStringLiteral("modell"), modell(wurzel));
    setzeWennDa(fakten, QStringLiteral("os"), os.trimmed());
    const QString marke = feld(datei(wurzel, "/proc/cpuinfo"), QLatin1String("model name"));
    setzeWennDa(fakten, QStringLiteral("cpu"),
                marke.isEmpty()         ? architektur
                : architektur.isEmpty() ? marke
                                        : marke + QStringLiteral(" (%1)").arg(architektur));
    const QString meminfo = datei(wurzel, "/proc/meminfo");
    if (const std::optional<qint64> total = meminfoMb(meminfo, QLatin1String("MemTotal")))
        fakten.insert(QStringLiteral("ramTotalMb"), *total);
    if (const std::optional<qint64> frei = meminfoMb(meminfo, QLatin1String("MemAvailable")))
        fakten.insert(QStringLiteral("ramFreiMb"), *frei);
    return fakten;
}

QCoro::Task<QVariantMap> SystemAuskunft::lesen()
{
    // A few small system files: read at once on first use, on the calling thread.
    static const QVariantMap fakten = ausOrdner(QStringLiteral(""), QSysInfo::prettyProductName(),
                                                QSysInfo::currentCpuArchitecture(), QThread::idealThreadCount());
    co_return fakten;
}

} // namespace tolvek
