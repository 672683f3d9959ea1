#include "core/storage/ordner_inhalt.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tolvek {

namespace {

bool endetAuf(const QString &name, const QStringList &endungen)
{
    const QString klein = name.toLower();
    return std::any_of(endungen.cbegin(), endungen.cend(),
                       [&klein](const QString &endung) { return klein.endsWith(QLatin1Char('.') + endung); });
}

void nachPfadOrdnen(QStringList &pfade)
{
    // Names equal but for case keep one order, whatever order the disk gives.
    std::sort(pfade.begin(), pfade.end(), [](const QString &a, const QString &b) {
        const QString x = a.toLower();
        const QString y = b.toLower();
        return x != y ? x < y : a < b;
    });
}

} // namespace

std::optional<OrdnerInhalt> ordnerInhalt(const QString &ordner, const QStringList &endungen)
{
    // An empty listing and a refused one look alike to QDir: ask whether the folder can be read and entered first.
    const QFileInfo info(ordner);
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        return std::nullopt;
    QDir::Filters filter = QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot;
    if (!endungen.isEmpty())
        filter |= QDir::Files;
    OrdnerInhalt inhalt;
    const QFileInfoList eintraege = QDir(ordner).entryInfoList(filter, QDir::NoSort);
    for (const QFileInfo &eintrag : eintraege) {
        if (eintrag.isDir()) {
            if (!eintrag.fileName().startsWith(QLatin1Char('.')))
                inhalt.ordner << eintrag.absoluteFilePath();
        } else if (endetAuf(eintrag.fileName(), endungen)) {
            inhalt.dateien << eintrag.absoluteFilePath();
        }
    }
    nachPfadOrdnen(inhalt.ordner);
    nachPfadOrdnen(inhalt.dateien);
    return inhalt;
}

} // namespace tolvek
