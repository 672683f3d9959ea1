/*
 * Fetches the data the sport guide needs and then hands its place over to the guide. The
 * constructor builds a waiting page and starts laden(), which ends in one of three ways: the guide
 * replaces the waiting page for good, an error view appears whose retry runs laden() again, or a
 * message says that there are no channels. The waiting page and its labels exist only until the
 * hand-over; after it their pointers are null.
 */
#include "features/live/sport_guide_lader.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/diagnostics/crash_log.h"
#include "core/sport/sport_kalender.h"
#include "core/utils/detached_task.h"
#include "core/xtream/xtream_client.h"
#include "features/live/sport_guide_screen.h"
#include "features/shared/lade_ring.h"
#include "features/shared/load_error.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tolvek {

SportGuideLader::SportGuideLader(QWidget *parent, SportGuideDienste dienste)
    : QWidget(parent), m_dienste(std::move(dienste))
{
    setObjectName(QStringLiteral("sport-lader"));
    setAutoFillBackground(true);
    auto *aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    aussen->setSpacing(0);

    m_warten = new QWidget(this);
    auto *spalte = new QVBoxLayout(m_warten);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);
    auto *bar = new QWidget(m_warten);
    bar->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::titleBar));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setMinimumHeight(56);
    auto *reihe = new QHBoxLayout(bar);
    reihe->setContentsMargins(16, 4, 12, 4);
    m_titel = textLabel(QString(), QStringLiteral("sport-lader-titel"), TextStyle::title, bar);
    reihe->addWidget(m_titel);
    spalte->addWidget(bar);
    spalte->addStretch(1);
    auto *ring = new LadeRing(m_warten);
    ring->setObjectName(QStringLiteral("sport-lader-ring"));
    spalte->addWidget(ring, 0, Qt::AlignHCenter);
    m_meldung = textLabel(QString(), QStringLiteral("sport-lader-meldung"), TextStyle::body, m_warten, Qt::AlignCenter);
    m_meldung->setContentsMargins(32, 0, 32, 0);
    m_meldung->hide();
    spalte->addWidget(m_meldung);
    spalte->addStretch(1);
    aussen->addWidget(m_warten);
    retranslate();
    // Started last, because laden() begins with wartenZeigen(), which needs the ring and the
    // message. The task runs detached, so it has to find out for itself whether the widget still
    // exists.
    startDetached(laden());
}

QCoro::Task<> SportGuideLader::laden()
{
    QPointer<SportGuideLader> self(this);
    wartenZeigen();
    // Access and calendar can be supplied through the services; without them the app-wide ones
    // serve. The client is a named local so that it stays in the coroutine frame as long as the
    // two runs started on it.
    const XtreamClient client(m_dienste.zugang ? *m_dienste.zugang : AppSettings::instance().xtreamConfig());
    SportKalender &kalender = m_dienste.kalender ? *m_dienste.kalender : SportKalender::instance();
    // All three run at once; they are awaited one after the other.
    QCoro::Task<ProviderResult<QList<LiveChannel>>> kanaeleLauf = client.getLiveStreams();
    QCoro::Task<ProviderResult<QList<VodCategory>>> kategorienLauf = client.getLiveCategories();
    QCoro::Task<SportFilterKatalog> katalogLauf = kalender.filter();
    std::optional<QList<LiveChannel>> kanaele;
    QString fehler;
    try {
        ProviderResult<QList<LiveChannel>> k = co_await std::move(kanaeleLauf);
        const ProviderResult<QList<VodCategory>> kategorien = co_await std::move(kategorienLauf);
        // The catalogue itself is not kept here: the wait only holds back the hand-over until that
        // run has ended. If it throws, the catch below handles it like a failed provider call.
        co_await std::move(katalogLauf);
        if (k.ok() && kategorien.ok())
            kanaele = std::move(k.value);
        else
            fehler = k.error ? k.error->message : kategorien.error->message;
    } catch (const std::exception &e) {
        fehler = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (!kanaele) {
        CrashLog::note(QStringLiteral("SPORTFUEHRER nicht geladen: ") + fehler);
        fehlerZeigen(fehler);
        co_return;
    }
    if (kanaele->isEmpty()) {
        // An answer without channels: nothing to look for matches on.
        m_warten->findChild<LadeRing *>()->hide();
        // Has to come before retranslate(), which fills the message only while it is visible to
        // this widget.
        m_meldung->show();
        retranslate();
        co_return;
    }
    // The guide takes the loader's place for good.
    auto *screen = new SportGuideScreen(std::move(*kanaele), true, this, m_dienste);
    // The guide takes over the layout slot of the waiting page. Clearing the three pointers
    // matters, because a later language change still reaches retranslate().
    layout()->replaceWidget(m_warten, screen);
    m_warten->deleteLater();
    m_warten = nullptr;
    m_titel = nullptr;
    m_meldung = nullptr;
    m_screen = screen;
    screen->show();
}

void SportGuideLader::wartenZeigen()
{
    // The retry is a callback held by this view, so the view is deleted later and not in the
    // middle of its own call.
    if (m_fehler) {
        m_fehler->deleteLater();
        m_fehler = nullptr;
    }
    m_warten->findChild<LadeRing *>()->show();
    m_meldung->hide();
}

// Index 1 lies directly behind the title bar. The stretch factor 100 stands against the two
// spacers of 1 each, so the view gets about 100 of 102 parts of the free height.
void SportGuideLader::fehlerZeigen(const QString &text)
{
    m_warten->findChild<LadeRing *>()->hide();
    m_fehler = new LoadError(
        LadeFehler{text},
        [self = QPointer<SportGuideLader>(this)] {
            if (self)
                startDetached(self->laden());
        },
        m_warten);
    m_fehler->setObjectName(QStringLiteral("sport-lader-fehler"));
    // In the place of the ring, below the title.
    static_cast<QVBoxLayout *>(m_warten->layout())->insertWidget(1, m_fehler, 100);
}

void SportGuideLader::retranslate()
{
    if (!m_titel)
        return;
    const L t = L::of(this);
    m_titel->setText(t.liveSportGuide());
    if (m_meldung->isVisibleTo(this))
        m_meldung->setText(t.sportKeineSender());
}

void SportGuideLader::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace tolvek
