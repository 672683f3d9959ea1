#include "core/metadata/anbieter_zaehler.h"

#include "core/diagnostics/crash_log.h"
#include "core/metadata/cache_file.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/json_values.h"
#include "core/utils/scheduler.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

struct TagesStand
{
    QString tag;
    int anfragen = 0;
};

// "tag" as text and "anfragen" as a number, each missing one empty or 0; nothing when the text is no JSON object.
std::optional<TagesStand> tagesStandAus(const QString &text)
{
    const Json json = Json::parse(text.toStdString(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    const auto anfragen = json.find("anfragen");
    return TagesStand{jsonText(json, "tag"),
                      anfragen == json.end() ? 0 : int(std::clamp<qint64>(jsonTruncated(*anfragen).value_or(0), 0,
                                                                          std::numeric_limits<int>::max()))};
}

} // namespace

struct AnbieterZaehler::Tageszaehlung
{
    Tageszaehlung()
        : datei(
              kDateiName,
              [this](const QString &text) -> std::function<void()> {
                  const std::optional<TagesStand> stand = tagesStandAus(text);
                  if (!stand)
                      return {};
                  return [this, stand = *stand] {
                      tag = stand.tag;
                      anfragen = stand.anfragen;
                  };
              },
              [this] {
                  const Json json = {{"tag", tag.toStdString()}, {"anfragen", anfragen}};
                  return [json] { return QString::fromStdString(json.dump()); };
              })
    {}

    void tagwechsel(const QString &heute)
    {
        if (tag == heute)
            return;
        if (!tag.isEmpty() && anfragen > 0)
            CrashLog::note(
                QStringLiteral("MESSUNG [anbieter] %1: %2 Anfragen an player_api").arg(tag, QString::number(anfragen)));
        tag = heute;
        anfragen = 0;
    }

    // Counts run one after another, so that none is lost while the file is read or written.
    AsyncMutex reihe;
    QString tag;
    int anfragen = 0;
    CacheFile datei;
};

namespace {

// Counts one admission of the day `heute`; it holds the count, so a gate that goes meanwhile leaves it whole.
QCoro::Task<> zaehle(std::shared_ptr<AnbieterZaehler::Tageszaehlung> z, QString heute)
{
    const AsyncMutex::Guard reihe = co_await z->reihe.lock();
    if (!z->datei.loadStarted()) {
        co_await z->datei.load();
        if (z->datei.damaged())
            CrashLog::note(QStringLiteral("MESSUNG [anbieter] %1 unlesbar — die Zaehlung des Tages beginnt neu")
                               .arg(AnbieterZaehler::kDateiName));
    }
    z->tagwechsel(heute);
    ++z->anfragen;
    if (z->anfragen % AnbieterZaehler::kSchreibTakt == 0)
        co_await z->datei.save();
}

QCoro::Task<> alleGezaehlt(std::shared_ptr<AnbieterZaehler::Tageszaehlung> z)
{
    const AsyncMutex::Guard reihe = co_await z->reihe.lock();
}

} // namespace

AnbieterZaehler::AnbieterZaehler(Clock *clock, Scheduler *scheduler)
    : m_clock(clock ? clock : &Clock::system()), m_scheduler(scheduler ? scheduler : &Scheduler::system()),
      m_zaehlung(std::make_shared<Tageszaehlung>())
{}

AnbieterZaehler::~AnbieterZaehler() = default;

std::shared_ptr<AnbieterZaehler> AnbieterZaehler::shared()
{
    static const std::shared_ptr<AnbieterZaehler> zaehler = std::make_shared<AnbieterZaehler>();
    return zaehler;
}

QCoro::Task<bool> AnbieterZaehler::anmelden()
{
    // The turn passes to the next caller when the guard goes, also when something below throws. Waiting callers
    // hold no timer: only the one whose turn it is waits out the spacing.
    const AsyncMutex::Guard turn = co_await m_reihe.lock();
    if (m_letzteMs) {
        const qint64 vergangen = m_clock->monotonicMs() - *m_letzteMs;
        if (vergangen < kAbstandMs)
            co_await SchedulerPause{*m_scheduler, kAbstandMs - vergangen};
    }
    co_return zulassen();
}

bool AnbieterZaehler::zulassen()
{
    const qint64 jetzt = m_clock->nowMs();
    while (!m_fenster.empty() && m_fenster.front() < jetzt - kFensterMs)
        m_fenster.pop_front();
    if (qsizetype(m_fenster.size()) >= kNotausGrenze) {
        CrashLog::note(QStringLiteral("NOTAUS Anbieter: %1 Anfragen in der letzten Stunde — weitere werden abgewiesen.")
                           .arg(m_fenster.size()));
        return false;
    }
    m_letzteMs = m_clock->monotonicMs();
    m_fenster.push_back(jetzt);
    startDetached(zaehle(m_zaehlung, m_clock->now().date().toString(QStringLiteral("yyyy-MM-dd"))));
    return true;
}

QString AnbieterZaehler::tag() const
{
    return m_zaehlung->tag;
}

int AnbieterZaehler::tagesAnfragen() const
{
    return m_zaehlung->anfragen;
}

QCoro::Task<> AnbieterZaehler::gezaehlt()
{
    return alleGezaehlt(m_zaehlung);
}

} // namespace tolvek
