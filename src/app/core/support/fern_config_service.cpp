#include "core/support/fern_config_service.h"

#include "core/utils/detached_task.h"

#include <algorithm>

namespace tolvek {

namespace {

QCoro::Task<> rundeOhneErgebnis(FernConfigService &dienst)
{
    co_await dienst.runde();
}

} // namespace

void FernConfigService::zuschauen(bool an)
{
    m_zuschauer = std::clamp(m_zuschauer + (an ? 1 : -1), 0, kMaxZuschauer);
    if (an)
        rundeJetzt();
}

void FernConfigService::rundeJetzt()
{
    startDetached(rundeOhneErgebnis(*this));
}

QString FernConfigService::schoen(const QString &boxNr)
{
    if (boxNr.size() != 8)
        return boxNr;
    return boxNr.left(4) + QLatin1Char(' ') + boxNr.right(4);
}

} // namespace tolvek
