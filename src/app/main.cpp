#include "core/utils/method_channel.h"
#include "host/host_api.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#define TOLVEK_EXPORT extern "C" __attribute__((visibility("default")))

TOLVEK_EXPORT int tolvek_app_api_version()
{
    return TOLVEK_HOST_API_VERSION;
}

TOLVEK_EXPORT int tolvek_app_main_v1(const TolvekHost *host)
{
    if (!host || host->apiVersion != TOLVEK_HOST_API_VERSION || !host->contentSlot)
        return 1;
    tolvek::MethodChannel::setRegistry(host->channels);
    auto *layout = new QVBoxLayout(host->contentSlot);
    layout->addWidget(new QLabel(QStringLiteral("Tolvek"), host->contentSlot), 0, Qt::AlignCenter);
    return 0;
}
