#pragma once

#include "core/epg/epg_repository.h"
#include "core/epg/epg_vorrat.h"
#include "features/live/live_channel_list.h"
#include "features/live/live_screen.h"
#include "features/live/live_screen_state.h"
#include "l10n/app_localizations.h"
#include "support/fake_player_controller.h"
#include "support/fake_scheduler.h"
#include "support/temp_app_root.h"

#include <QEventLoop>
#include <QImage>
#include <QTimer>

#include <memory>

namespace tolvek::bench {

/// The categories "<first>" … "<first + count - 1>" of a generated catalogue.
inline QList<VodCategory> numberedCategories(int first, int count)
{
    QList<VodCategory> out;
    for (int i = first; i < first + count; ++i)
        out.append({QString::number(i), QStringLiteral("Kategorie %1").arg(i), std::nullopt, false});
    return out;
}

inline QCoro::Task<ProviderResult<QList<EpgEntry>>> noGuide(qint64)
{
    co_return ProviderResult<QList<EpgEntry>>{QList<EpgEntry>{}};
}

/// A live screen in a 1280 × 720 window over `channels` in `categories`, whose provider answers at once. The guide's
/// lines stay empty and the preview's player is a stand-in.
struct ShownLiveScreen
{
    ShownLiveScreen(const QList<LiveChannel> &channels, QList<VodCategory> categories)
        : channels(channels), categories(std::move(categories))
    {
        window.resize(1280, 720);
        setLocalizationScope(&window, QStringLiteral("en"));
        window.show();
    }

    ~ShownLiveScreen() { close(); }

    /// A new screen whose load is answered at once, shown until its first rows (of the first category) are painted.
    void open()
    {
        close();
        LiveQuelle quelle;
        quelle.channels = [alle = &channels]() -> QCoro::Task<ProviderResult<QList<LiveChannel>>> {
            co_return {*alle};
        };
        quelle.categories = [liste = categories]() -> QCoro::Task<ProviderResult<QList<VodCategory>>> {
            co_return {liste};
        };
        LivePreviewUmgebung preview;
        preview.controller = [] { return std::make_shared<test::FakePlayerController>(); };
        preview.imHintergrund = [] { return false; };
        screen = new LiveScreen(std::move(quelle), epg, scheduler, scheduler.clock, &window, std::move(preview));
        loadEnded = false;
        QObject::connect(screen->state(), &LiveScreenState::ladungFertig, &window, [this] { loadEnded = true; });
        screen->resize(window.size());
        screen->show();
        // The load ends with its first rows, also none.
        const auto loaded = [this] { return screen->state()->stand() == LiveScreenState::Stand::geladen; };
        if (!loaded()) {
            QEventLoop loop;
            QObject::connect(screen->state(), &LiveScreenState::geaendert, &loop, [&] {
                if (loaded())
                    loop.quit();
            });
            QTimer::singleShot(120'000, &loop, [] { qFatal("The live list did not load"); });
            loop.exec();
        }
        paint();
    }

    /// Waits until the load is wholly done: a long list's first view may be shown before its grouping ends.
    void waitForLoad()
    {
        if (!loadEnded) {
            QEventLoop loop;
            QObject::connect(screen->state(), &LiveScreenState::ladungFertig, &loop, &QEventLoop::quit);
            QTimer::singleShot(120'000, &loop, [] { qFatal("The live list's load did not end"); });
            loop.exec();
        }
        waitForRows();
    }

    /// Waits for the rows of a view that a worker makes.
    void waitForRows()
    {
        LiveScreenState *state = screen->state();
        if (!state->zeilenUnterwegs())
            return;
        QEventLoop loop;
        QObject::connect(state, &LiveScreenState::geaendert, &loop, [&] {
            if (!state->zeilenUnterwegs())
                loop.quit();
        });
        QTimer::singleShot(120'000, &loop, [] { qFatal("The live list's rows did not come"); });
        loop.exec();
    }

    void close()
    {
        delete screen;
        screen = nullptr;
    }

    int rows() const { return screen ? screen->list()->model()->rowCount() : 0; }

    void paint()
    {
        QWidget *viewport = screen->list()->viewport();
        if (image.size() != viewport->size())
            image = QImage(viewport->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        viewport->render(&image);
    }

    const QList<LiveChannel> &channels;
    const QList<VodCategory> categories;
    test::TempAppRoot root;
    test::FakeScheduler scheduler;
    Observable<int> revision{0};
    EpgVorrat vorrat{&scheduler.clock, &scheduler};
    EpgRepository epg{vorrat, revision, &scheduler.clock, [](qint64 id) { return noGuide(id); }};
    QWidget window;
    LiveScreen *screen = nullptr;
    bool loadEnded = false;
    QImage image;
};

} // namespace tolvek::bench
