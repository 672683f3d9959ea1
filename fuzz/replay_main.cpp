#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// Runs a fuzz target's entry function once on each file given and on each file in the folders given, in name order:
// the seeds as a test, without libFuzzer. A stop in the entry function names the input it stopped on.
int main(int argc, char **argv)
{
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const QString given = QString::fromLocal8Bit(argv[i]);
        if (!QFileInfo(given).isDir()) {
            files << given;
            continue;
        }
        QStringList inFolder;
        for (QDirIterator it(given, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            inFolder << it.next();
        inFolder.sort();
        files << inFolder;
    }
    for (const QString &file : std::as_const(files)) {
        QFile input(file);
        if (!input.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s cannot be read\n", qPrintable(file));
            return 1;
        }
        const QByteArray bytes = input.readAll();
        std::fprintf(stderr, "%s\n", qPrintable(file));
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    }
    std::printf("%lld inputs replayed\n", static_cast<long long>(files.size()));
    // A folder without seeds is a mistake of the build, not a pass.
    return files.isEmpty() ? 1 : 0;
}
