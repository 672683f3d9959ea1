#include "features/support/runder_knopf.h"

#include "features/shared/focus_ring.h"
#include "features/shared/lade_ring.h"
#include "features/shared/symbol_icon.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedLayout>

namespace tolvek {

RunderKnopf::RunderKnopf(const QString &name, MaterialSymbol symbol, const QString &tooltip, QWidget *parent)
    : QWidget(parent), m_symbol(symbol)
{
    auto *stapel = new QStackedLayout(this);
    stapel->setStackingMode(QStackedLayout::StackAll);
    m_knopf = new QPushButton(this);
    m_knopf->setObjectName(name);
    m_knopf->setFlat(true);
    m_knopf->setFixedSize(kGroesse, kGroesse);
    m_knopf->setIconSize({24, 24});
    m_knopf->setToolTip(tooltip);
    m_knopf->setAutoDefault(false);
    m_knopf->setStyleSheet(
        QStringLiteral("QPushButton { border: none; border-radius: %1px; padding: 0; }").arg(kGroesse / 2));
    setSymbol(m_knopf, symbol);
    connect(m_knopf, &QPushButton::clicked, this, [this] {
        if (!m_wartet)
            emit gedrueckt();
    });
    stapel->addWidget(new FocusRing(m_knopf, this, kGroesse / 2.0 + FocusRing::kInset));

    auto *mitte = new QWidget(this);
    mitte->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *zeile = new QHBoxLayout(mitte);
    zeile->setContentsMargins(0, 0, 0, 0);
    m_ring = new LadeRing(mitte, 3);
    m_ring->setFixedSize(24, 24);
    zeile->addWidget(m_ring, 0, Qt::AlignCenter);
    stapel->addWidget(mitte);
    mitte->raise();
    m_ring->hide();
}

void RunderKnopf::setWartet(bool an)
{
    m_wartet = an;
    m_ring->setVisible(an);
    if (an)
        m_knopf->setIcon(QIcon());
    else
        setSymbol(m_knopf, m_symbol);
}

} // namespace tolvek
