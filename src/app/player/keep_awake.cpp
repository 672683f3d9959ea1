#include "player/keep_awake.h"

#include "core/utils/detached_task.h"
#include "core/utils/method_channel.h"

namespace tolvek {

namespace {

int &anzahl()
{
    static int n = 0;
    return n;
}

// A host without the plug-in answers "not implemented"; the display then follows its own rules.
QCoro::Task<> senden(QString methode)
{
    co_await MethodChannel(QStringLiteral("tolvek/keep_awake")).invoke(methode);
}

} // namespace

void KeepAwake::halten()
{
    if (anzahl()++ == 0)
        startDetached(senden(QStringLiteral("enable")));
}

void KeepAwake::loslassen()
{
    if (anzahl() == 0)
        return;
    if (--anzahl() == 0)
        startDetached(senden(QStringLiteral("disable")));
}

int KeepAwake::halter()
{
    return anzahl();
}

} // namespace tolvek
