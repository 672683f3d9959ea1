/*
 * Shows the memory figures and keeps them fresh with a chain of single timers: `showEvent` starts
 * a chain, each valid `takt` books the next one, and `hideEvent` ends it by moving `m_serie` on.
 * The texts are written in `aufbauen` alone, which construction, showing, ticks, cleaning up and a
 * language change all go through.
 */
#include "features/settings/memory_tile.h"

#include "core/bilder/bild_cache.h"
#include "core/config/app_theme.h"
#include "core/diagnostics/memory_janitor.h"
#include "core/diagnostics/resident_memory.h"
#include "core/utils/scheduler.h"
#include "features/settings/settings_symbole.h"
#include "features/shared/focus_ring.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kKachelSymbol = 30;

// Counts in units of 1024 * 1024 bytes: 1,572,864 bytes with one decimal give "1.5", 52,428,800
// with none give "50".
QString megabyteText(qint64 bytes, int stellen)
{
    // Figures with a point in every language: the line is a technical readout.
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', stellen);
}

} // namespace

// Scheduler and cache are held as references, so those passed in must outlive the tile.
MemoryTile::MemoryTile(QWidget *parent, Scheduler *scheduler, BildCache *cache, std::function<qint64()> rssMb)
    : QWidget(parent), m_scheduler(scheduler ? *scheduler : Scheduler::system()),
      m_cache(cache ? *cache : BildCache::instance()), m_rssMb(rssMb ? std::move(rssMb) : [] { return residentMb(); })
{
    setObjectName(QStringLiteral("memory-tile"));
    auto *reihe = new QHBoxLayout(this);
    reihe->setContentsMargins(16, 10, 8, 10);
    reihe->setSpacing(16);

    auto *symbol = new QLabel(this);
    symbol->setPixmap(materialPixmap(kSymbolMemory, kKachelSymbol, AppAccent::textColor(), devicePixelRatioF()));
    reihe->addWidget(symbol, 0, Qt::AlignVCenter);

    auto *texte = new QVBoxLayout;
    texte->setSpacing(2);
    m_titel = textLabel({}, QStringLiteral("memory-titel"), TextStyle::heading, this);
    QFont fett = m_titel->font();
    fett.setWeight(QFont::DemiBold);
    m_titel->setFont(fett);
    QColor gedaempft = AppAccent::textColor();
    gedaempft.setAlphaF(0.7f);
    m_zeile = textLabel({}, QStringLiteral("memory-zeile"), TextStyle::body, this, Qt::AlignLeft | Qt::AlignVCenter,
                        gedaempft);
    texte->addWidget(m_titel);
    texte->addWidget(m_zeile);
    reihe->addLayout(texte, 1);

    m_aufraeumen = new QPushButton(this);
    m_aufraeumen->setObjectName(QStringLiteral("memory-aufraeumen"));
    m_aufraeumen->setFlat(true);
    connect(m_aufraeumen, &QPushButton::clicked, this, [this] { aufraeumen(); });
    reihe->addWidget(new FocusRing(m_aufraeumen, this), 0, Qt::AlignVCenter);

    aufbauen();
}

QString MemoryTile::zeile() const
{
    return m_zeile->text();
}

void MemoryTile::aufbauen()
{
    // Without texts for this widget the labels stay as they are; a later call fills them.
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    const qint64 rss = m_rssMb();
    m_titel->setText(texte->setMemoryTitle());
    // A negative reading stands for an unknown size and becomes "?", while 0 is shown as a figure.
    m_zeile->setText(texte->setMemoryLine(rss < 0 ? QStringLiteral("?") : QString::number(rss),
                                          QString::number(m_cache.count()), QString::number(m_cache.maxBilder()),
                                          megabyteText(m_cache.bytes(), 1), megabyteText(m_cache.maxBytes(), 0)));
    m_aufraeumen->setText(texte->setMemoryCleanUp());
}

void MemoryTile::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    aufbauen();
    // Each showing gets a number of its own. Shown (1), hidden (2) and shown again (3) within one
    // interval, the pending tick of series 1 finds 3 and stops, so two chains never run side by
    // side.
    const quint64 serie = ++m_serie;
    m_scheduler.nachMs(kTaktMs, this, [this, serie] { takt(serie); });
}

void MemoryTile::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    ++m_serie;
}

void MemoryTile::takt(quint64 serie)
{
    // Returning before the next timer is booked is what ends an outdated chain.
    if (serie != m_serie)
        return;
    aufbauen();
    m_scheduler.nachMs(kTaktMs, this, [this, serie] { takt(serie); });
}

void MemoryTile::aufraeumen()
{
    MemoryJanitor::instance().entlaste(QStringLiteral("von Hand"), true, true);
    // Shows the new figures at once instead of at the next tick, up to 5 seconds later.
    aufbauen();
    Messenger::instance().schliessen();
    Messenger::instance().zeigen(L::of(this).setMemoryFreed(), kHinweisMs);
}

void MemoryTile::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The texts are set from code, so they have to be fetched again in the new language; the
    // figures are refreshed along with them.
    if (event->type() == QEvent::LanguageChange)
        aufbauen();
}

} // namespace tolvek
