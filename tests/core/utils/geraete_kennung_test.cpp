#include "core/utils/geraete_kennung.h"

#include "support/temp_app_root.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QRegularExpression>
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
    QCoro::Task<QString> erster = GeraeteKennung::instance().lesen();
    QCoro::Task<QString> zweiter = GeraeteKennung::instance().lesen();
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
    EXPECT_EQ(QCoro::waitFor(GeraeteKennung::instance().lesen()), QStringLiteral("box-7"));
}

// The identifier is the only identity of the box towards remote configuration: it must not be guessable, as the
// time of the first start was. New installations get 128 random bits.
TEST(GeraeteKennung, ANewInstallationGetsA128BitRandomIdentifier)
{
    QSet<QString> gesehen;
    for (int i = 0; i < 8; ++i) {
        test::TempAppRoot root;
        const QString kennung = QCoro::waitFor(GeraeteKennung::instance().lesen());
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(kennung).hasMatch()) << kennung.toStdString();
        gesehen.insert(kennung);
    }
    EXPECT_EQ(gesehen.size(), 8);
}
