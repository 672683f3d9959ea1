#pragma once

#include "core/config/app_settings.h"
#include "core/models/vod_category.h"
#include "core/utils/clock.h"
#include "core/utils/scheduler.h"
#include "core/xtream/provider_result.h"
#include "l10n/app_localizations.h"
#include "support/temp_app_root.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
#include <QTest>
#include <QWidget>

namespace tolvek::bench {

/// A film or series list screen in a 1280 × 720 window over `items` (all of them in the view of all items, no
/// category), shown once its grid has its first tiles. Covers are not fetched: the tiles paint their placeholders.
template <class Screen, class Quelle, class Item> struct ShownListScreen
{
    explicit ShownListScreen(const QList<Item> &items)
    {
        AppSettings::instance().metadatenAutomatik = false;
        Quelle quelle;
        quelle.categories = []() -> QCoro::Task<ProviderResult<QList<VodCategory>>> { co_return {}; };
        quelle.category = [](QString) -> QCoro::Task<ProviderResult<QList<Item>>> { co_return {}; };
        quelle.all = [alle = &items]() -> QCoro::Task<ProviderResult<QList<Item>>> { co_return {*alle}; };
        quelle.refreshAll = [] {};
        window.resize(1280, 720);
        setLocalizationScope(&window, QStringLiteral("en"));
        screen = new Screen(std::move(quelle), Scheduler::system(), Clock::system(), &window);
        screen->resize(window.size());
        window.show();
        if (!QTest::qWaitFor([this] { return screen->grid()->model()->rowCount() > 0; }, 60'000))
            qFatal("The list did not load");
        image = QImage(screen->grid()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }

    void paint()
    {
        image.fill(Qt::black);
        screen->grid()->viewport()->render(&image);
    }

    int tiles() const { return screen->grid()->model()->rowCount(); }

    test::TempAppRoot root;
    QWidget window;
    Screen *screen = nullptr;
    QImage image;
};

} // namespace tolvek::bench
