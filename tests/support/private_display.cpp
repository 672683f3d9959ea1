#include "support/private_display.h"

#include <QElapsedTimer>
#include <QStandardPaths>

namespace tolvek::test {

namespace {

void beenden(QProcess &prozess)
{
    if (prozess.state() == QProcess::NotRunning)
        return;
    prozess.terminate();
    if (!prozess.waitForFinished(5'000))
        prozess.kill();
}

} // namespace

PrivateDisplay::~PrivateDisplay()
{
    // The manager first: it is a client of the display.
    beenden(m_manager);
    beenden(m_xvfb);
}

std::optional<QString> PrivateDisplay::open(QSize screen)
{
    if (const QString display = qEnvironmentVariable("DISPLAY"); !display.isEmpty())
        return display;
    return startXvfb(screen);
}

std::optional<QString> PrivateDisplay::openManaged(QSize screen)
{
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    if (openbox.isEmpty() || xprop.isEmpty())
        return std::nullopt;
    const std::optional<QString> display = startXvfb(screen);
    if (!display)
        return std::nullopt;
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert(QStringLiteral("DISPLAY"), *display);
    m_manager.setProcessEnvironment(umgebung);
    m_manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_manager.start(openbox, {QStringLiteral("--sm-disable")});
    // The manager runs once it named its check window on the root window: a moment, longer on a busy machine; the
    // bound only catches a manager that never gets there.
    QElapsedTimer uhr;
    uhr.start();
    while (uhr.elapsed() < 60'000 && m_manager.state() != QProcess::NotRunning) {
        QProcess frage;
        frage.setProcessEnvironment(umgebung);
        frage.start(xprop, {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        frage.waitForFinished(5'000);
        if (frage.readAllStandardOutput().contains("window id"))
            return display;
        m_manager.waitForFinished(100);
    }
    return std::nullopt;
}

std::optional<QString> PrivateDisplay::startXvfb(QSize screen)
{
    const QString programm = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (programm.isEmpty())
        return std::nullopt;
    // Xvfb picks a free display number itself and writes it to the descriptor it is given.
    m_xvfb.start(programm, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // A moment on a quiet machine; the bound only catches a server that hangs.
    QByteArray nummer;
    QElapsedTimer uhr;
    uhr.start();
    while (!nummer.contains('\n') && uhr.elapsed() < 60'000 && m_xvfb.state() != QProcess::NotRunning) {
        m_xvfb.waitForReadyRead(500);
        nummer += m_xvfb.readAllStandardOutput();
    }
    if (!nummer.contains('\n'))
        return std::nullopt;
    return QLatin1Char(':') + QString::fromLatin1(nummer).trimmed();
}

} // namespace tolvek::test
