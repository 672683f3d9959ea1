#include "core/support/fern_config_service.h"
#include "core/utils/detached_task.h"
#include "features/shared/box_nr_karte.h"
#include "features/shared/category_sidebar.h"
#include "features/shared/load_error.h"
#include "features/shared/pin_dialog.h"
#include "features/shared/track_menus.h"
#include "features/shared/tv_tastatur.h"
#include "features/shared/vollbild_zurueck.h"
#include "features/shared/volume_control.h"
#include "l10n/app_localizations.h"
#include "support/case_names.h"
#include "support/fake_player_controller.h"
#include "support/screen_harness.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tolvek;
using namespace tolvek::test;

namespace {

// The pieces of the kit as a television and a desktop show them, in the program's look: each picture is written
// as "<piece>_tv.png" (1920 × 1080 device pixels) and "<piece>_720p.png" (1280 × 720) for a look by eye.
class KitPictures : public ::testing::TestWithParam<bool>
{
protected:
    KitPictures()
        : h(GetParam() ? std::make_unique<ScreenHarness>(ScreenHarness::kTv) : std::make_unique<ScreenHarness>())
    {
        setLocalizationScope(h->window(), QStringLiteral("en"));
        h->useAppTheme();
    }
    ~KitPictures() override
    {
        for (QDialog *dialog : h->window()->findChildren<QDialog *>())
            dialog->reject();
        h->waitForFrames();
    }

    // Shows `screen` (with what it opens), writes its picture and checks its size.
    void bild(const char *piece, QWidget *screen = nullptr)
    {
        if (screen)
            h->show(screen);
        const QString name =
            QString::fromLatin1(piece) + (GetParam() ? QStringLiteral("_tv") : QStringLiteral("_720p"));
        if (!h->isTv())
            h->hoverSweep();
        const QImage picture = h->savePicture(name);
        EXPECT_EQ(picture.size(), GetParam() ? ScreenHarness::kTvScreen : ScreenHarness::k720p) << piece;
    }

    // A page of the program's background, where the pieces lie.
    QWidget *seite()
    {
        auto *page = new QWidget(h->window());
        page->setAutoFillBackground(true);
        return page;
    }

    std::unique_ptr<ScreenHarness> h;
};

// A service that already knows the box's number and never polls.
class BekannteBox final : public FernConfigService
{
public:
    BekannteBox() { boxNr.set(QStringLiteral("48213907")); }
    QCoro::Task<bool> runde() override { co_return true; }
};

MediaTrackInfo spur(const char *id, const char *language, const char *codec)
{
    MediaTrackInfo track;
    track.id = QString::fromLatin1(id);
    track.language = QString::fromLatin1(language);
    track.codec = QString::fromLatin1(codec);
    return track;
}

TEST_P(KitPictures, Keyboard)
{
    QWidget *page = seite();
    h->show(page);
    startDetached([](QWidget *p) -> QCoro::Task<> {
        co_await TvTastatur::zeigen(p, QStringLiteral("Tolvek"), false, QStringLiteral("Profile name"));
    }(page));
    bild("tastatur");
    // The confirm key is filled with the accent: its focus frame must stand out from that face.
    h->press(Qt::Key_Up);
    h->press(Qt::Key_Up);
    h->press(Qt::Key_Right);
    ASSERT_EQ(h->focusLabel(), "taste-ok");
    bild("tastatur_ok");
    auto *ok = h->window()->findChild<QWidget *>(QStringLiteral("taste-ok"));
    ASSERT_NE(ok, nullptr);
    const QImage taste = ok->grab().toImage();
    const QColor rand = taste.pixelColor(1, taste.height() / 2);
    const QColor flaeche = taste.pixelColor(8, taste.height() / 2);
    EXPECT_GE(qAbs(rand.lightness() - flaeche.lightness()), 60) << "frame " << rand.name().toStdString() << " on face "
                                                                 << flaeche.name().toStdString();
}

TEST_P(KitPictures, PinDialog)
{
    QWidget *page = seite();
    h->show(page);
    startDetached([](QWidget *p) -> QCoro::Task<> { co_await promptPin(p, QStringLiteral("New PIN"), true); }(page));
    bild("pin_dialog");
}

TEST_P(KitPictures, BoxNumberCard)
{
    BekannteBox dienst;
    QWidget *page = seite();
    auto *spalte = new QVBoxLayout(page);
    spalte->setContentsMargins(24, 24, 24, 24);
    spalte->addWidget(new BoxNrKarte(dienst, page));
    spalte->addStretch();
    bild("box_nr_karte", page);
    // The card tells its service when it goes: before the service does.
    delete page;
}

TEST_P(KitPictures, LoadError)
{
    QWidget *page = seite();
    auto *spalte = new QVBoxLayout(page);
    spalte->addWidget(new LoadError(
        {QStringLiteral("Connection failed: Failed host lookup: 'tv.example' (errno = 7)")}, [] {}, page));
    bild("load_error", page);
}

TEST_P(KitPictures, PlayerOverlay)
{
    FakePlayerController player;
    player.sendTracks({{spur("a1", "deu", "aac"), spur("a2", "eng", "ac3")},
                       {spur("s1", "deu", "subrip")},
                       QStringLiteral("a1"),
                       {}});
    auto *page = new QWidget(h->window());
    page->setAutoFillBackground(true);
    QPalette video = page->palette();
    video.setColor(QPalette::Window, QColor(0x20, 0x30, 0x48));
    page->setPalette(video);
    auto *spalte = new QVBoxLayout(page);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->addWidget(new VollbildZurueck(
        QStringLiteral("zurueck"), [] {}, [] {}, QStringLiteral("Arte HD"), page));
    spalte->addStretch();
    auto *unten = new QHBoxLayout;
    unten->setContentsMargins(16, 8, 16, 16);
    unten->addWidget(new TrackMenus(&player, page));
    unten->addStretch();
    unten->addWidget(new VolumeControl(&player, page));
    spalte->addLayout(unten);
    h->show(page);
    page->findChild<QWidget *>(QStringLiteral("track-audio"))->setFocus();
    bild("player_overlay");
}

TEST_P(KitPictures, CategoryColumn)
{
    CategorySidebarInputs in;
    in.categories = {{QStringLiteral("1"), QStringLiteral("Nachrichten"), 48},
                     {QStringLiteral("2"), QStringLiteral("Sport"), 112},
                     {QStringLiteral("3"), QStringLiteral("Dokumentationen und Reportagen aus aller Welt"), 1234},
                     {QStringLiteral("4"), QStringLiteral("Kinder"), 35}};
    in.selectedId = QStringLiteral("2");
    in.onSelect = [](const std::optional<QString> &) {};
    in.onGuide = [] {};
    in.fav = {[] {}, [] { return std::optional<int>(12); }, false};
    in.area = QStringLiteral("live");
    in.width = 230;
    QWidget *page = seite();
    auto *reihe = new QHBoxLayout(page);
    reihe->setContentsMargins(0, 0, 0, 0);
    auto *column = new CategorySidebar(in, page, &h->scheduler(), &h->scheduler().clock);
    reihe->addWidget(column);
    reihe->addWidget(new QLabel(QStringLiteral("Content"), page), 1, Qt::AlignCenter);
    h->show(page);
    column->list()->setFocus();
    column->list()->setCurrentIndex(column->list()->model()->index(3, 0));
    bild("category_sidebar");
}

INSTANTIATE_TEST_SUITE_P(TvAndPointer, KitPictures, ::testing::Bool(), tvOrPointer);

} // namespace
