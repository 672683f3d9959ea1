#include "core/utils/geraete_kennung.h"

#include "core/utils/app_paths.h"
#include "core/utils/safe_file.h"

#include <QDebug>
#include <QRandomGenerator>

#include <array>

namespace tolvek {

GeraeteKennung &GeraeteKennung::instance()
{
    static GeraeteKennung kennung;
    return kennung;
}

QCoro::Task<QString> GeraeteKennung::lesen()
{
    const std::shared_ptr<AsyncMutex> folge = m_folge;
    const AsyncMutex::Guard guard = co_await folge->lock();
    const QString ordner = AppPaths::supportDir();
    const QString pfad = ordner.isEmpty() ? QString() : ordner + QStringLiteral("/device.id");
    if (m_kennung && m_pfad == pfad)
        co_return QString(*m_kennung); // a copy: returning the member itself would move it out
    QString kennung;
    if (!pfad.isEmpty()) {
        QCoro::Task<SafeRead> lesen = readSafe(pfad, [](const QString &t) { return !t.trimmed().isEmpty(); });
        const SafeRead gelesen = co_await std::move(lesen);
        kennung = gelesen.content.value_or(QString()).trimmed();
    }
    if (kennung.isEmpty()) {
        // The system's source: secure random numbers, and no library that might be missing.
        std::array<quint32, 4> zufall{};
        QRandomGenerator::system()->fillRange(zufall.data(), zufall.size());
        kennung = QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(zufall.data()), sizeof(zufall)).toHex());
        // Kept from now on: the installation keeps its place in every rollout and its name towards support.
        if (!pfad.isEmpty()) {
            QCoro::Task<bool> schreiben = writeSafe(pfad, kennung);
            const bool gespeichert = co_await std::move(schreiben);
            if (!gespeichert)
                qDebug().noquote() << QStringLiteral("Geraetekennung: device.id nicht gespeichert");
        }
    }
    m_pfad = pfad;
    m_kennung = kennung;
    co_return kennung;
}

} // namespace tolvek
