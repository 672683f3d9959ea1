/*
 * Switches a stack between a ring, a failure view and the loaded page; seiteSetzen has to come
 * before seite, which shows the widget stored there.
 */
#include "features/shared/lade_stapel.h"

#include "features/shared/lade_ring.h"
#include "features/shared/load_error.h"

#include <QVBoxLayout>

namespace tolvek {

LadeStapel::LadeStapel(QWidget *parent) : QStackedWidget(parent), m_laedt(new QWidget(this))
{
    auto *ringMitte = new QVBoxLayout(m_laedt);
    ringMitte->addWidget(new LadeRing(m_laedt), 0, Qt::AlignCenter);
    addWidget(m_laedt);
}

void LadeStapel::seiteSetzen(QWidget *seite)
{
    m_seite = seite;
    addWidget(seite);
}

void LadeStapel::laedt()
{
    setCurrentWidget(m_laedt);
}

void LadeStapel::fehler(const LadeFehler &fehler, std::function<void()> retry)
{
    if (m_fehler && currentWidget() == m_fehler && m_fehlerText == fehler.text)
        return;
    // Deleted later, not at once, because the call may come from the old view's own retry, whose
    // handler is then still running.
    if (m_fehler)
        m_fehler->deleteLater();
    m_fehlerText = fehler.text;
    m_fehler = new LoadError(fehler, std::move(retry), this);
    addWidget(m_fehler);
    setCurrentWidget(m_fehler);
}

void LadeStapel::seite()
{
    if (m_fehler)
        m_fehler->deleteLater();
    setCurrentWidget(m_seite);
}

} // namespace tolvek
