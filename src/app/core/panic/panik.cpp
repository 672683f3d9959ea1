#include "core/panic/panik.h"

#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/diagnostics/memory_janitor.h"
#include "core/metadata/new_items_tracker.h"
#include "core/playback/player_registry.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/key_codes.h"
#include "core/utils/method_channel.h"
#include "core/utils/ok_tasten.h"
#include "core/xtream/gesamtlisten.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <exception>

namespace tolvek {

namespace {

/// Runs one step of the wipe; a failure is noted and the next step still runs.
template <class Schritt> QCoro::Task<bool> schrittVersuchen(const char *name, Schritt schritt)
{
    try {
        QCoro::Task<> lauf = schritt();
        co_await std::move(lauf);
        co_return true;
    } catch (const std::exception &e) {
        CrashLog::note(QStringLiteral("PANIK Schritt %1 fehlgeschlagen: %2")
                           .arg(QString::fromLatin1(name), QString::fromUtf8(e.what())));
    } catch (...) {
        CrashLog::note(QStringLiteral("PANIK Schritt %1 fehlgeschlagen").arg(QString::fromLatin1(name)));
    }
    co_return false;
}

/// A game pad's button A confirms like OK; Qt has no key for it, so it has a code of its own, outside Qt's keys.
constexpr int kKnopfA = 0x0200'0000;

/// The remote's codes that the native side forwards, as logical keys.
int tasteVonCode(qint64 code)
{
    switch (code) {
    case 23:
    case 109:
        return LogicalKey::select;
    case 66:
        return LogicalKey::enter;
    case 87:
        return Qt::Key_MediaPrevious;
    case 88:
        return Qt::Key_MediaNext;
    case 92:
        return Qt::Key_PageUp;
    case 93:
        return Qt::Key_PageDown;
    case 96:
        return kKnopfA;
    case 160:
        return LogicalKey::numpadEnter;
    case 166:
        return Qt::Key_ChannelUp;
    case 167:
        return Qt::Key_ChannelDown;
    default:
        return 0;
    }
}

/// Codes the native side sends for keys that the interface already gets as key events (back, the arrows, volume):
/// not worth a line.
bool stillVerworfen(qint64 code)
{
    return code == 4 || (code >= 19 && code <= 22) || code == 24 || code == 25;
}

/// A press reaches the window, then the focused widget, then its parents: it counts where it first reaches a widget.
bool erstesZiel(QObject *watched)
{
    if (!watched->isWidgetType())
        return false;
    QWidget *ziel = QWidget::keyboardGrabber();
    if (!ziel)
        ziel = QApplication::focusWidget();
    return ziel ? watched == ziel : static_cast<QWidget *>(watched)->isWindow();
}

} // namespace

Panik::Panik(const Clock *clock) : m_clock(clock ? *clock : Clock::system()) {}

Panik::~Panik()
{
    if (QCoreApplication *app = QCoreApplication::instance(); app && m_gestartet)
        app->removeEventFilter(this);
}

void Panik::start()
{
    if (std::exchange(m_gestartet, true))
        return;
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    // The registry outlives a panic made for a test: its calls then reach nobody.
    MethodChannel(QStringLiteral("qvn/tasten"))
        .setMethodCallHandler([panik = QPointer<Panik>(this)](const QString &methode, const QVariant &argumente) {
            if (panik)
                panik->nativ(methode, argumente);
        });
}

bool Panik::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *taste = static_cast<QKeyEvent *>(event);
    if (taste->isAutoRepeat() || !erstesZiel(watched))
        return false;
    // A completing OK taken here travels no further.
    return annehmen(logicalKeyFromQt(taste->key()));
}

void Panik::nativ(const QString &methode, const QVariant &argumente)
{
    const int typ = argumente.typeId();
    if (methode != QLatin1String("taste") || (typ != QMetaType::Int && typ != QMetaType::LongLong))
        return;
    const qint64 code = argumente.toLongLong();
    const QString hex = QString::number(code, 16);
    const int key = tasteVonCode(code);
    if (key == 0) {
        if (!stillVerworfen(code))
            nativNotieren(QStringLiteral("TASTE nativ unbekannt: 0x") + hex);
        return;
    }
    const Gruppe gruppe = gruppeVon(key);
    if (gruppe == Gruppe::runter || gruppe == Gruppe::rauf)
        nativNotieren(QStringLiteral("TASTE nativ: 0x") + hex);
    annehmen(key);
}

void Panik::nativNotieren(const QString &zeile)
{
    const qint64 jetzt = m_clock.nowMs();
    if (jetzt - m_letzteNativZeileMs <= kNativLogAbstandMs)
        return;
    m_letzteNativZeileMs = jetzt;
    CrashLog::note(zeile);
}

Panik::Gruppe Panik::gruppeVon(int key)
{
    switch (key) {
    case Qt::Key_ChannelDown:
    case Qt::Key_PageDown:
    case Qt::Key_MediaPrevious:
        return Gruppe::runter;
    case Qt::Key_ChannelUp:
    case Qt::Key_PageUp:
    case Qt::Key_MediaNext:
        return Gruppe::rauf;
    case kKnopfA:
        return Gruppe::ok;
    default:
        return istOkTaste(key) ? Gruppe::ok : Gruppe::keine;
    }
}

bool Panik::annehmen(int key)
{
    // A PC's keyboard scrolls by pages and confirms with Enter: only a box run by its remote counts the sequence.
    if (!AppSettings::instance().tvMode)
        return false;
    if (gruppeVon(key) == Gruppe::keine) {
        m_folge.clear();
        return false;
    }
    const qint64 jetzt = m_clock.nowMs();
    if (!m_folge.isEmpty() && m_folge.last().first == key && jetzt - m_folge.last().second < kWiederholungMs)
        return false;
    m_folge.append({key, jetzt});
    m_folge.removeIf([jetzt](const std::pair<int, qint64> &eintrag) { return jetzt - eintrag.second > kFensterMs; });
    if (!passt())
        return false;
    m_folge.clear();
    startDetached(loeschen());
    return true;
}

bool Panik::passt() const
{
    static constexpr Gruppe kMuster[] = {Gruppe::runter, Gruppe::rauf, Gruppe::runter,
                                         Gruppe::ok,     Gruppe::ok,   Gruppe::ok};
    const qsizetype n = std::size(kMuster);
    if (m_folge.size() < n)
        return false;
    for (qsizetype i = 0; i < n; ++i)
        if (gruppeVon(m_folge[m_folge.size() - n + i].first) != kMuster[i])
            return false;
    return true;
}

QCoro::Task<> Panik::loeschen()
{
    if (std::exchange(m_loescht, true))
        co_return;
    CrashLog::note(QStringLiteral("PANIK ausgeloest: alle Line-Daten werden geloescht"));
    // Each step is made before it is awaited: g++ 12 mishandles lambdas made inside a co_await.
    QCoro::Task<bool> player =
        schrittVersuchen("Player", [] { return PlayerRegistry::alleStoppen(QStringLiteral("Panik")); });
    co_await std::move(player);
    QCoro::Task<bool> linien = schrittVersuchen("Linien", []() -> QCoro::Task<> {
        const bool geloescht = co_await AppSettings::instance().alleLinienLoeschen();
        if (!geloescht)
            CrashLog::note(QStringLiteral("PANIK: Linien nicht vollstaendig geloescht"));
    });
    co_await std::move(linien);
    QCoro::Task<bool> neu =
        schrittVersuchen("Neu-Markierung", [] { return NewItemsTracker::instance().allesVergessen(); });
    co_await std::move(neu);
    QCoro::Task<bool> filme = schrittVersuchen("Filmliste", []() -> QCoro::Task<> {
        gesamtlistenVergessen();
        co_return;
    });
    const bool filmeVergessen = co_await std::move(filme);
    if (filmeVergessen)
        MemoryJanitor::instance().entlaste(QStringLiteral("Panik"), false, true);
    if (m_nachLoeschen) {
        QCoro::Task<bool> folge = schrittVersuchen("Folge", [this] { return m_nachLoeschen(); });
        co_await std::move(folge);
    }
    m_loescht = false;
}

} // namespace tolvek
