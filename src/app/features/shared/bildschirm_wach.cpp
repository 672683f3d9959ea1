/*
 * Pairs each hold on the display with one release: the constructor and `setOn` store the wish,
 * `abgleichen` acts only on a difference, and the destructor gives back a hold that is still
 * applied.
 */
#include "features/shared/bildschirm_wach.h"

#include "player/keep_awake.h"

#include <QVBoxLayout>

namespace tolvek {

BildschirmWach::BildschirmWach(bool on, QWidget *child, QWidget *parent) : QWidget(parent), m_on(on)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    abgleichen();
}

BildschirmWach::~BildschirmWach()
{
    if (m_applied)
        KeepAwake::loslassen();
}

void BildschirmWach::setOn(bool on)
{
    m_on = on;
    abgleichen();
}

void BildschirmWach::abgleichen()
{
    // Setting the same value twice must not count this wrapper twice.
    if (m_on == m_applied)
        return;
    m_applied = m_on;
    if (m_applied)
        KeepAwake::halten();
    else
        KeepAwake::loslassen();
}

} // namespace tolvek
