/*
 * Shows the customers' threads and keeps them fresh while the page lives. Timer, refresh button
 * and a closed chat all go through aktualisieren(), which swaps the model's list and then lets
 * zeigen() pick the stack's page and place the focus. m_holt drops a refresh while another runs;
 * m_laedt stays true until the first answer, whether it succeeded or not. Choosing a row runs
 * oeffnen(), which waits for the chat and then refreshes. After a wait, the coroutines check a
 * QPointer before they use the page again.
 */
#include "features/support/supporter_inbox_screen.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/support/support_service.h"
#include "core/utils/detached_task.h"
#include "features/shared/after_frame.h"
#include "features/shared/lade_ring.h"
#include "features/shared/text_label.h"
#include "features/support/runder_knopf.h"
#include "features/support/supporter_chat_screen.h"
#include "features/support/supporter_thread_liste.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tolvek {

// The model's clock counts in seconds because a thread's expiry does: 5,000,000 microseconds
// become 5. The function holds the clock by reference, and the page keeps references to clock and
// scheduler to hand them to each chat, so both must outlive the page.
SupporterInboxScreen::SupporterInboxScreen(QWidget *parent, Clock &clock, Scheduler &scheduler)
    : SettingsPage(QStringLiteral("supporter-inbox"), parent), m_clock(clock), m_scheduler(scheduler),
      m_takt(scheduler, this),
      m_modell(new SupporterThreadModell([&clock] { return clock.nowMicros() / 1'000'000; }, this))
{
    setFocusPolicy(Qt::ClickFocus);
    const L &l = L::of(this);
    setTitle(l.supInboxTitle());
    auto *neu =
        new RunderKnopf(QStringLiteral("supporter-inbox-aktualisieren"), MaterialSymbol::refresh, QString(), this);
    connect(neu, &RunderKnopf::gedrueckt, this, [this] { startDetached(aktualisieren()); });
    barActions()->addWidget(neu);

    auto *flaeche = new QWidget(this);
    m_stapel = new QStackedLayout(flaeche);
    auto *ladeFeld = new QWidget(flaeche);
    auto *ladeMitte = new QVBoxLayout(ladeFeld);
    m_lade = new LadeRing(ladeFeld);
    ladeMitte->addWidget(m_lade, 0, Qt::AlignCenter);
    m_stapel->addWidget(ladeFeld);
    m_liste = new QListView(flaeche);
    m_liste->setObjectName(QStringLiteral("supporter-inbox-liste"));
    m_liste->setModel(m_modell);
    m_liste->setItemDelegate(new SupporterThreadZeile(m_liste));
    m_liste->setFrameShape(QFrame::NoFrame);
    m_liste->setSelectionMode(QAbstractItemView::NoSelection);
    m_liste->setUniformItemSizes(true);
    m_liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (AppSettings::instance().tvMode)
        m_liste->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_liste->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_liste->setMaximumWidth(kColumnMax);
    // Keys arrive as activated, the mouse as clicked. Where the platform activates on a single
    // click, one click sends both; oeffnen() drops the second call once the chat is on top.
    connect(m_liste, &QAbstractItemView::activated, this,
            [this](const QModelIndex &index) { startDetached(oeffnen(index.row())); });
    connect(m_liste, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { startDetached(oeffnen(index.row())); });
    auto *listeFeld = new QWidget(flaeche);
    auto *listeMitte = new QHBoxLayout(listeFeld);
    listeMitte->setContentsMargins(0, 8, 0, 8);
    listeMitte->addWidget(m_liste);
    m_stapel->addWidget(listeFeld);
    QColor leise = AppAccent::textColor();
    leise.setAlphaF(0.6f);
    m_leer = textLabel(l.supInboxEmpty(), QStringLiteral("supporter-inbox-leer"), TextStyle::body, flaeche,
                       Qt::AlignCenter, leise);
    m_stapel->addWidget(m_leer);
    body()->addWidget(flaeche, 1);
    // Needs the ring, the list and the empty text in the stack already, in this order, since
    // zeigen() chooses them by index.
    zeigen();

    startDetached(aktualisieren());
    m_takt.start(kAktualisierenMs, [this] { takt(); });
}

void SupporterInboxScreen::takt()
{
    startDetached(aktualisieren());
    m_takt.start(kAktualisierenMs, [this] { takt(); });
}

void SupporterInboxScreen::zeigen()
{
    // Read before the page switch, because hiding the list would move its focus elsewhere. A focus
    // on another widget of this page, such as the refresh button, is left alone.
    const bool hatteFokus = m_liste->hasFocus();
    // Loading wins over the row count: 0 is the ring until the first answer; after that, 3 threads
    // give 1, the list, and none give 2, the empty text.
    m_stapel->setCurrentIndex(m_laedt ? 0 : m_modell->rowCount() > 0 ? 1 : 2);
    if (m_modell->rowCount() > 0 && !m_liste->currentIndex().isValid())
        m_liste->setCurrentIndex(m_modell->index(0, 0));
    // The list takes the focus once there is something to choose.
    if (m_modell->rowCount() > 0 && (hatteFokus || !isAncestorOf(QApplication::focusWidget())))
        m_liste->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> SupporterInboxScreen::aktualisieren()
{
    if (m_holt)
        co_return;
    m_holt = true;
    const QPointer<SupporterInboxScreen> selbst(this);
    QCoro::Task<std::optional<QList<ChatThread>>> holen = SupportService::instance().supporterThreads();
    std::optional<QList<ChatThread>> threads = co_await std::move(holen);
    if (!selbst)
        co_return;
    m_holt = false;
    m_laedt = false;
    if (threads) {
        // The key has to be taken before setThreads(), whose model reset clears the view's current
        // index. Row numbers would not do, since the new list may be in another order. If the
        // thread is gone, zeigen() falls back to the first row.
        const QString vorher =
            m_liste->currentIndex().isValid() ? m_modell->thread(m_liste->currentIndex().row()).accountKey : QString();
        m_modell->setThreads(std::move(*threads));
        // The focus stays on the thread it was on.
        for (int i = 0; i < m_modell->rowCount(); ++i)
            if (m_modell->thread(i).accountKey == vorher)
                m_liste->setCurrentIndex(m_modell->index(i, 0));
    }
    zeigen();
}

QCoro::Task<> SupporterInboxScreen::oeffnen(int zeile)
{
    if (zeile < 0 || zeile >= m_modell->rowCount() || Navigator::instance().top() != this)
        co_return;
    const QPointer<SupporterInboxScreen> selbst(this);
    // Key and title are copied because the timer goes on behind the open chat and may replace the
    // list they come from.
    const QString key = m_modell->thread(zeile).accountKey;
    const QString titel = m_modell->index(zeile, 0).data(SupporterThreadModell::TitelRolle).toString();
    Clock &clock = m_clock;
    Scheduler &scheduler = m_scheduler;
    QCoro::Task<bool> chat = Navigator::instance().pushUndWarten([key, titel, &clock, &scheduler](QWidget *parent) {
        return new SupporterChatScreen(key, titel, parent, clock, scheduler);
    });
    co_await std::move(chat);
    if (!selbst)
        co_return;
    // Brings the list up to date after the chat without waiting for the next tick; if a fetch is
    // already running, this returns at once.
    co_await aktualisieren();
}

} // namespace tolvek
