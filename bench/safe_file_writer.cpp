// A small writer for bench/safe_file_kill.sh: saves a settings-sized file through writeSafe over and over and
// prints the number of each save once it is reported done, so that a kill at any moment can be judged.
//   tolvek_safe_file_writer <file> [writer number]
#include "core/utils/safe_file.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file> [writer number]\n", argv[0]);
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QString writer = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("1");
    // As the program does at its start.
    tolvek::removeLeftoverTemporaries(QFileInfo(file).absolutePath());
    const QString pad(200, QLatin1Char('x'));
    for (qint64 n = 1;; ++n) {
        const QString text = QStringLiteral("{\"n\":%1,\"writer\":%2,\"pad\":\"%3\"}").arg(n).arg(writer, pad);
        if (!QCoro::waitFor(tolvek::writeSafe(file, text))) {
            std::fprintf(stderr, "save %lld failed\n", static_cast<long long>(n));
            return 1;
        }
        std::printf("%lld\n", static_cast<long long>(n));
        std::fflush(stdout);
    }
}
