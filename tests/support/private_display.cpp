#include "support/private_display.h"

#include <QElapsedTimer>
#include <QStandardPaths>

namespace tolvek::test {

PrivateDisplay::~PrivateDisplay()
{
    if (m_xvfb.state() == QProcess::NotRunning)
        return;
    m_xvfb.terminate();
    if (!m_xvfb.waitForFinished(5'000))
        m_xvfb.kill();
}

std::optional<QString> PrivateDisplay::open(QSize screen)
{
    if (const QString display = qEnvironmentVariable("DISPLAY"); !display.isEmpty())
        return display;
    const QString programm = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (programm.isEmpty())
        return std::nullopt;
    // Xvfb picks a free display number itself and writes it to the descriptor it is given.
    m_xvfb.start(programm, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray nummer;
    QElapsedTimer uhr;
    uhr.start();
    while (!nummer.contains('\n') && uhr.elapsed() < 10'000 && m_xvfb.state() != QProcess::NotRunning) {
        m_xvfb.waitForReadyRead(500);
        nummer += m_xvfb.readAllStandardOutput();
    }
    if (!nummer.contains('\n'))
        return std::nullopt;
    return QLatin1Char(':') + QString::fromLatin1(nummer).trimmed();
}

} // namespace tolvek::test
