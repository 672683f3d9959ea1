/*
 * Tests how facts about a device are gathered from files below a given root, and how the benchmark
 * gets its memory figures. All but one of the tests lay out small copies of system files in a
 * temporary folder and pass its path as the root; the other reads the machine it runs on. A fact
 * that cannot be found is left out of the map instead of being stored empty or as zero.
 */
#include "core/diagnostics/box_benchmark.h"
#include "core/diagnostics/system_auskunft.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tolvek;

namespace {

// An assertion that fails here ends only this helper, not the calling test. The file is closed on
// return, so its content is there before the reader opens it; an existing file is replaced.
void schreibe(const QString &wurzel, const QString &pfad, const QByteArray &inhalt)
{
    const QString ziel = wurzel + pfad;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ziel).path()));
    QFile f(ziel);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
}

const QByteArray kCpuinfo = "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Celeron(R) J4125 CPU @ "
                            "2.00GHz\nflags\t\t: fpu vme\n\nprocessor\t: 1\nmodel name\t: Intel(R) Celeron(R) J4125 "
                            "CPU @ 2.00GHz\n";
// MemTotal gives 3918852 / 1024 = 3827 MB with the rest cut off, and the free memory is
// MemAvailable, 1572864 / 1024 = 1536 MB; MemFree would give 206.
const QByteArray kMeminfo = "MemTotal:        3918852 kB\nMemFree:          211044 kB\nMemAvailable:    1572864 kB\n";

} // namespace

TEST(SystemAuskunft, ReadsAPcFromDmiCpuinfoAndMeminfo)
{
    QTemporaryDir dir;
    schreibe(dir.path(), QStringLiteral("/sys/class/dmi/id/sys_vendor"), "Intel Corporation\n");
    schreibe(dir.path(), QStringLiteral("/sys/class/dmi/id/product_name"), "NUC8i3BEH\n");
    // Both sources of a model name exist, and the DMI one wins. The length 15 takes the closing
    // zero byte into the file, as a device tree has it.
    schreibe(dir.path(), QStringLiteral("/proc/device-tree/model"), QByteArray("Raspberry Pi 4\0", 15));
    schreibe(dir.path(), QStringLiteral("/proc/cpuinfo"), kCpuinfo);
    schreibe(dir.path(), QStringLiteral("/proc/meminfo"), kMeminfo);

    const QVariantMap fakten = SystemAuskunft::ausOrdner(dir.path(), QStringLiteral("Debian GNU/Linux 12 (bookworm)"),
                                                         QStringLiteral("x86_64"), 4);
    EXPECT_EQ(fakten,
              (QVariantMap{{QStringLiteral("modell"), QStringLiteral("Intel Corporation NUC8i3BEH")},
                           {QStringLiteral("os"), QStringLiteral("Debian GNU/Linux 12 (bookworm)")},
                           {QStringLiteral("cpu"), QStringLiteral("Intel(R) Celeron(R) J4125 CPU @ 2.00GHz (x86_64)")},
                           {QStringLiteral("kerne"), 4},
                           {QStringLiteral("ramTotalMb"), qint64(3827)},
                           {QStringLiteral("ramFreiMb"), qint64(1536)}}));
    EXPECT_FALSE(fakten.contains(QStringLiteral("gpu")));
}

TEST(SystemAuskunft, ABoardWithoutDmiOrProcessorNameAndMissingFilesLeaveFactsOut)
{
    QTemporaryDir dir;
    schreibe(dir.path(), QStringLiteral("/proc/device-tree/model"), QByteArray("Raspberry Pi 4 Model B Rev 1.4\0", 31));
    schreibe(dir.path(), QStringLiteral("/proc/cpuinfo"), "processor\t: 0\nBogoMIPS\t: 108.00\nCPU part\t: 0xd08\n");
    // 500 kB come to 0 whole megabytes, and a total of 0 counts as unknown, like the core count 0
    // and the empty system name passed below.
    schreibe(dir.path(), QStringLiteral("/proc/meminfo"), "MemTotal:  500 kB\n");

    const QVariantMap fakten = SystemAuskunft::ausOrdner(dir.path(), QString(), QStringLiteral("arm64"), 0);
    EXPECT_EQ(fakten, (QVariantMap{{QStringLiteral("modell"), QStringLiteral("Raspberry Pi 4 Model B Rev 1.4")},
                                   {QStringLiteral("cpu"), QStringLiteral("arm64")}}));

    QTemporaryDir leer;
    EXPECT_TRUE(SystemAuskunft::ausOrdner(leer.path(), QString(), QString(), 0).isEmpty());
}

TEST(SystemAuskunft, ThisDeviceIsReadOnceAndTheBenchmarkTakesItsMemoryFromIt)
{
    const QVariantMap fakten = QCoro::waitFor(SystemAuskunft::lesen());
    EXPECT_GT(fakten.value(QStringLiteral("kerne")).toInt(), 0);
    EXPECT_EQ(QCoro::waitFor(SystemAuskunft::lesen()), fakten);
    EXPECT_EQ(QCoro::waitFor(BoxBenchmark::hardware()), fakten);

    // The total is compared by value, the free memory only by presence, because it is read afresh
    // and may have moved since the facts were kept.
    const QVariantMap speicher = QCoro::waitFor(BoxBenchmark::speicher());
    EXPECT_EQ(speicher.value(QStringLiteral("totalMb")), fakten.value(QStringLiteral("ramTotalMb")));
    EXPECT_EQ(speicher.contains(QStringLiteral("availMb")), fakten.contains(QStringLiteral("ramFreiMb")));
    EXPECT_EQ(speicher.size(),
              int(fakten.contains(QStringLiteral("ramTotalMb"))) + int(fakten.contains(QStringLiteral("ramFreiMb"))));
}

// The free memory of a run is that of the run, not that of the first read the facts keep.
TEST(SystemAuskunft, TheBenchmarkReadsTheMemoryAfreshForEveryRun)
{
    QTemporaryDir dir;
    schreibe(dir.path(), QStringLiteral("/proc/meminfo"), kMeminfo);
    EXPECT_EQ(QCoro::waitFor(BoxBenchmark::speicherIn(dir.path())),
              (QVariantMap{{QStringLiteral("totalMb"), qint64(3827)}, {QStringLiteral("availMb"), qint64(1536)}}));
    // The total stays while the available memory drops to 524288 / 1024 = 512 MB, so an answer
    // kept from the first call would still say 1536.
    schreibe(dir.path(), QStringLiteral("/proc/meminfo"), "MemTotal:        3918852 kB\nMemAvailable:     524288 kB\n");
    EXPECT_EQ(QCoro::waitFor(BoxBenchmark::speicherIn(dir.path())),
              (QVariantMap{{QStringLiteral("totalMb"), qint64(3827)}, {QStringLiteral("availMb"), qint64(512)}}));
    QTemporaryDir leer;
    EXPECT_TRUE(QCoro::waitFor(BoxBenchmark::speicherIn(leer.path())).isEmpty());
}
