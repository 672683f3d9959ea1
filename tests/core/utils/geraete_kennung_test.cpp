#include "core/utils/geraete_kennung.h"

#include "support/fake_clock.h"
#include "support/temp_app_root.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <gtest/gtest.h>

using namespace tolvek;

namespace {

QString dateiInhalt(const QString &pfad)
{
    QFile datei(pfad);
    return datei.open(QIODevice::ReadOnly) ? QString::fromUtf8(datei.readAll()) : QString();
}

} // namespace

TEST(GeraeteKennung, OverlappingReadersOfAFreshInstallationGetTheOneIdentifierThatIsKept)
{
    test::TempAppRoot root;
    test::FakeClock clock;
    QCoro::Task<QString> erster = GeraeteKennung::instance().lesen(clock);
    clock.advanceMs(5);
    QCoro::Task<QString> zweiter = GeraeteKennung::instance().lesen(clock);
    const QString a = QCoro::waitFor(std::move(erster));
    const QString b = QCoro::waitFor(std::move(zweiter));
    EXPECT_FALSE(a.isEmpty());
    EXPECT_EQ(a, b);
    EXPECT_EQ(dateiInhalt(root.supportFile(QStringLiteral("device.id"))), a);

    // Another installation reads its own file, trimmed, and makes nothing.
    test::TempAppRoot andere;
    QFile datei(andere.supportFile(QStringLiteral("device.id")));
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    datei.write(" box-7\n");
    datei.close();
    EXPECT_EQ(QCoro::waitFor(GeraeteKennung::instance().lesen(clock)), QStringLiteral("box-7"));
}
