#include "core/utils/in_stuecken.h"

#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <memory>

namespace tolvek {

namespace {

// One run's pieces. Helpers hold it by a shared pointer: one that starts after the run is over finds no piece left and
// touches nothing else.
struct Lauf {
    qsizetype anzahl = 0;
    qsizetype groesse = 0;
    qsizetype stuecke = 0;
    const std::function<void(qsizetype, qsizetype)> *stueck = nullptr;
    std::atomic<qsizetype> naechstes{0};
    QMutex mutex;
    QWaitCondition fertig;
    qsizetype erledigt = 0; // guarded by mutex
};

// Claims pieces until none is left. A claimed piece is run at once by the thread that claimed it, so the caller waits
// only for threads that are running, never for a task still queued behind others.
void mitarbeiten(Lauf &lauf)
{
    qsizetype getan = 0;
    for (qsizetype i = lauf.naechstes.fetch_add(1); i < lauf.stuecke; i = lauf.naechstes.fetch_add(1), ++getan) {
        const qsizetype ab = i * lauf.groesse;
        (*lauf.stueck)(ab, std::min(lauf.anzahl, ab + lauf.groesse));
    }
    if (getan == 0)
        return;
    QMutexLocker lock(&lauf.mutex);
    lauf.erledigt += getan;
    if (lauf.erledigt == lauf.stuecke)
        lauf.fertig.wakeAll();
}

} // namespace

void inStuecken(qsizetype anzahl, qsizetype groesse, const std::function<void(qsizetype ab, qsizetype bis)> &stueck)
{
    if (anzahl <= groesse) {
        if (anzahl > 0)
            stueck(0, anzahl);
        return;
    }
    auto lauf = std::make_shared<Lauf>();
    lauf->anzahl = anzahl;
    lauf->groesse = groesse;
    lauf->stuecke = (anzahl + groesse - 1) / groesse;
    lauf->stueck = &stueck;
    // Callers run as tasks of the same pool themselves: helpers are only taken where a thread is free, and the
    // caller works through the pieces itself whether or not any helper comes.
    QThreadPool *pool = QThreadPool::globalInstance();
    const qsizetype helfer = std::min<qsizetype>(lauf->stuecke - 1, pool->maxThreadCount());
    for (qsizetype i = 0; i < helfer; ++i)
        if (!pool->tryStart([lauf] { mitarbeiten(*lauf); }))
            break;
    mitarbeiten(*lauf);
    QMutexLocker lock(&lauf->mutex);
    while (lauf->erledigt < lauf->stuecke)
        lauf->fertig.wait(&lauf->mutex);
}

} // namespace tolvek
