#include "core/diagnostics/auto_report.h"

#include "core/config/app_settings.h"
#include "core/crypto/crypto.h"
#include "core/diagnostics/crash_log.h"
#include "core/diagnostics/device_probe.h"
#include "core/support/report_service.h"
#include "core/utils/app_paths.h"
#include "core/utils/clock.h"
#include "core/utils/safe_file.h"
#include "core/utils/variant_values.h"

#include <QRegularExpression>
#include <QStringList>

namespace tolvek {

namespace {

const QString kSitzungStart = QStringLiteral("SITZUNG START");
const QString kStill = QStringLiteral("WACHHUND STILL");
const QString kOhneBild = QStringLiteral("WACHHUND OHNE BILD");
// What other parts of the program write into the log when something went wrong.
const QStringList kMarken{QStringLiteral("NAVIGATION:"), QStringLiteral("BILDLAST gelernt"),
                          QStringLiteral("PUFFER nicht erhoeht"), QStringLiteral("SCHWARZBILD")};

// An exit before the newest one: its reason, its time and the process's size then.
QString endeDavor(const QVariantMap &record)
{
    const std::optional<qint64> ms = variantInteger(record.value(QStringLiteral("timestamp")));
    return QStringLiteral("ENDE DAVOR %1 \u00B7 %2 \u00B7 RSS %3MB")
        .arg(record.value(QStringLiteral("reasonText")).toString(), ms ? isoLocalTime(*ms * 1000) : QStringLiteral("?"),
             QString::number(DeviceProbe::rssMb(record)));
}

// The previous session's part of the tail: from the last start line before the current session's own one (the
// last in the tail) up to that line; everything before the current one when no earlier start line is there.
QString vorigeSitzung(const QString &tail)
{
    const qsizetype eigene = tail.lastIndexOf(kSitzungStart);
    if (eigene < 0)
        return tail;
    const qsizetype eigeneZeile = tail.lastIndexOf(QLatin1Char('\n'), eigene) + 1;
    // lastIndexOf takes -1 for "from the end", so the start of the tail is decided here.
    const qsizetype vorige = eigeneZeile > 0 ? tail.lastIndexOf(kSitzungStart, eigeneZeile - 1) : -1;
    const qsizetype anfang = vorige < 0 ? 0 : vorige;
    return tail.mid(anfang, eigeneZeile - anfang);
}

// The watchdog's finding lines of a part of the log.
QString befunde(const QString &teil)
{
    QStringList zeilen;
    for (const QString &zeile : teil.split(QLatin1Char('\n')))
        if (zeile.contains(kStill) || zeile.contains(kOhneBild))
            zeilen << zeile;
    return zeilen.join(QLatin1Char('\n'));
}

// A note of this program: a case signature, then the time of the report.
bool istNotiz(const QString &text)
{
    static const QRegularExpression signatur(QStringLiteral("^\\d+\\|\\d+(\\|[0-9a-f]{16})?$"));
    return signatur.match(text.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed()).hasMatch();
}

QString anlass(bool still, bool ohneBild)
{
    if (still && ohneBild)
        return QStringLiteral("Wachhund: Stillstand UND kein Bild (ohne Prozess-Ende)");
    if (still)
        return QStringLiteral("Wachhund: Stillstand ohne Prozess-Ende");
    if (ohneBild)
        return QStringLiteral("Wachhund: kein Bild, Hauptthread lief weiter");
    return QStringLiteral("Auffaelligkeiten im Protokoll (kein Absturz)");
}

} // namespace

AutoReport::AutoReport(AppSettings *settings, Clock *clock) : m_settings(settings), m_clock(clock) {}

AppSettings &AutoReport::settings() const
{
    return m_settings ? *m_settings : AppSettings::instance();
}

Clock &AutoReport::clock() const
{
    return m_clock ? *m_clock : Clock::system();
}

bool AutoReport::erlaubt() const
{
    return settings().betaUpdates;
}

void AutoReport::sitzungEnde()
{
    CrashLog::note(QStringLiteral("SITZUNG ENDE sauber"));
}

QCoro::Task<> AutoReport::pruefeUndMelde()
{
    DeviceProbe &probe = DeviceProbe::instance();
    QCoro::Task<QList<QVariantMap>> enden = probe.exitReasons();
    const QList<QVariantMap> records = co_await std::move(enden);
    if (!records.isEmpty())
        CrashLog::note(DeviceProbe::exitLine(records.first()));
    for (qsizetype i = 1; i < std::min<qsizetype>(records.size(), 3); ++i)
        CrashLog::note(endeDavor(records.at(i)));
    QCoro::Task<QStringList> stapel = probe.absturzStapel();
    const QStringList stapelZeilen = co_await std::move(stapel);
    QCoro::Task<QStringList> dienst = probe.dienstNotizen();
    const QStringList dienstZeilen = co_await std::move(dienst);
    for (const QString &zeile : stapelZeilen + dienstZeilen)
        CrashLog::note(zeile);
    QCoro::Task<QString> speicher = probe.memoryLine();
    const QString speicherZeile = co_await std::move(speicher);
    CrashLog::note(speicherZeile);
    CrashLog::note(QStringLiteral("%1 %2 %3 TV=%4")
                       .arg(kSitzungStart, ReportService::appVersion(), ReportService::kPlattform,
                            settings().tvMode ? QStringLiteral("true") : QStringLiteral("false")));
    if (!erlaubt())
        co_return;

    const std::optional<QVariantMap> neuester = records.isEmpty() ? std::nullopt : std::optional(records.first());
    const bool fremd = neuester && DeviceProbe::fremderSpeicherdruck(*neuester);
    if (fremd)
        CrashLog::note(QStringLiteral("LETZTES ENDE war fremder Speicherdruck (App nur %1MB gross, Betrieb rund %2MB) "
                                      "\u2014 kein Bericht")
                           .arg(QString::number(DeviceProbe::rssMb(*neuester)), QString::number(kBetriebMb)));
    const bool ausfall = neuester && DeviceProbe::istAusfall(*neuester) && !fremd;
    const qint64 zeit = neuester ? variantInteger(neuester->value(QStringLiteral("timestamp"))).value_or(0) : 0;
    QCoro::Task<> weiter =
        melde(ausfall, ausfall ? neuester->value(QStringLiteral("reasonText")).toString() : QString(), zeit);
    co_await std::move(weiter);
}

QCoro::Task<> AutoReport::melde(bool ausfall, QString ausfallGrund, qint64 ausfallZeit)
{
    CrashLog::spuelen();
    QCoro::Task<std::optional<QString>> lesen = CrashLog::tail();
    const std::optional<QString> gelesen = co_await std::move(lesen);
    const QString tail = gelesen.value_or(QString());
    const QString vorige = vorigeSitzung(tail);
    const bool still = vorige.contains(kStill);
    const bool ohneBild = vorige.contains(kOhneBild);
    const bool wachhund = still || ohneBild;
    const bool marke =
        std::any_of(kMarken.begin(), kMarken.end(), [&tail](const QString &m) { return tail.contains(m); });
    if (!ausfall && !wachhund && !marke)
        co_return;

    // The tail's length alone would give every case of a full-length log the same signature; the fingerprint of
    // what the case is about tells them apart. That is the watchdog's findings with their times, not the whole
    // previous part, which also holds this start's first lines and so would never be the same twice.
    const bool markenAllein = !ausfall && !wachhund;
    const QByteArray fingerabdruck = crypto::sha256((markenAllein ? tail : befunde(vorige)).toUtf8()).toHex().left(16);
    const QString signatur = QString::number(ausfallZeit) + QLatin1Char('|') +
                             QString::number(wachhund || marke ? tail.size() : 0) + QLatin1Char('|') +
                             QString::fromLatin1(fingerabdruck);

    const QString ordner = AppPaths::supportDir();
    const QString notiz = ordner.isEmpty() ? QString() : ordner + QLatin1Char('/') + kNotizDatei;
    qint64 zuletzt = 0;
    if (!notiz.isEmpty()) {
        QCoro::Task<SafeRead> notizLesen = readSafe(notiz, istNotiz);
        const SafeRead alteNotiz = co_await std::move(notizLesen);
        if (alteNotiz.content) {
            const QStringList zeilen = alteNotiz.content->trimmed().split(QLatin1Char('\n'));
            if (zeilen.first().trimmed() == signatur)
                co_return;
            if (zeilen.size() >= 2)
                zuletzt = zeilen.at(1).trimmed().toLongLong();
        }
    }
    if (!ausfall && !wachhund && clock().nowMs() - zuletzt < kMarkenAbstandMs)
        co_return;

    const QString grund = ausfall ? ausfallGrund : anlass(still, ohneBild);
    const QString text = QStringLiteral("AUTOMATISCHER BERICHT (niemand hat ihn getippt)\nAnlass: %1\nFassung: %2\nIm "
                                        "Protokoll steht, was unmittelbar davor lief \u2014 suche nach SITZUNG START, "
                                        "WACHHUND, SPEICHER und MESSUNG.")
                             .arg(grund, ReportService::appVersion());
    QCoro::Task<std::optional<QString>> senden = ReportService::instance().send(QStringLiteral("crash"), text, true);
    const std::optional<QString> fehler = co_await std::move(senden);
    if (fehler) {
        CrashLog::note(QStringLiteral("AUTO-BERICHT fehlgeschlagen: ") + *fehler);
        co_return;
    }
    CrashLog::note(QStringLiteral("AUTO-BERICHT gesendet (%1)").arg(grund));
    if (notiz.isEmpty())
        co_return;
    // A note that cannot be written only means that the next start compares against the older one.
    QCoro::Task<bool> schreiben = writeSafe(notiz, signatur + QLatin1Char('\n') + QString::number(clock().nowMs()));
    co_await std::move(schreiben);
}

} // namespace tolvek
