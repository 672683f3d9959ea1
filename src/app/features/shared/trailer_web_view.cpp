#include "features/shared/trailer_web_modul_api.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace tolvek {

namespace {

bool istWebAdresse(const QUrl &url)
{
    return url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
}

/// The page's end of the bridge: the player page posts its events here as JSON texts, which go to App unread.
class TrailerBruecke final : public QObject
{
    Q_OBJECT
public:
    TrailerBruecke(TrailerWebMelden melden, void *ziel, QObject *parent)
        : QObject(parent), m_melden(melden), m_ziel(ziel)
    {}

    Q_INVOKABLE void post(const QString &nachricht) { m_melden(m_ziel, nachricht); }

private:
    TrailerWebMelden m_melden;
    void *m_ziel;
};

/// A window the player asks for (its link to the video site): the address goes to the system, the window never
/// opens.
class NachAussen final : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        if (istWebAdresse(url))
            QDesktopServices::openUrl(url);
        deleteLater();
        return false;
    }
};

/// Keeps the main frame on the player page; links the user follows from it open in the system's browser.
class PlayerSeite final : public QWebEnginePage
{
public:
    PlayerSeite(QUrl basis, QObject *parent) : QWebEnginePage(parent), m_basis(std::move(basis)) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (!isMainFrame)
            return true;
        // The first load is the player page itself, set as text with the page origin as base address.
        if (!m_geladen || url.matches(m_basis, QUrl::StripTrailingSlash)) {
            m_geladen = true;
            return true;
        }
        if (type == NavigationTypeLinkClicked && istWebAdresse(url))
            QDesktopServices::openUrl(url);
        return false;
    }

    QWebEnginePage *createWindow(WebWindowType) override { return new NachAussen(this); }

private:
    QUrl m_basis;
    bool m_geladen = false;
};

QWebEngineScript kanalSkript()
{
    QFile datei(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    datei.open(QIODevice::ReadOnly);
    QWebEngineScript skript;
    skript.setName(QStringLiteral("qwebchannel"));
    skript.setSourceCode(QString::fromUtf8(datei.readAll()));
    skript.setInjectionPoint(QWebEngineScript::DocumentCreation);
    skript.setWorldId(QWebEngineScript::MainWorld);
    skript.setRunsOnSubFrames(false);
    return skript;
}

QWidget *webAnsicht(const TrailerWebSeite &vorgabe, TrailerWebMelden melden, void *ziel, QWidget *parent)
{
    auto *web = new QWebEngineView(parent);
    auto *seite = new PlayerSeite(QUrl(vorgabe.ursprung), web);
    QWebEngineSettings *einstellungen = seite->settings();
    einstellungen->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    einstellungen->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    einstellungen->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);

    auto *kanal = new QWebChannel(seite);
    kanal->registerObject(vorgabe.kanalName, new TrailerBruecke(melden, ziel, kanal));
    seite->setWebChannel(kanal);
    seite->scripts().insert(kanalSkript());

    const QString laden = vorgabe.ladeSkript;
    QObject::connect(seite, &QWebEnginePage::loadFinished, web, [seite, laden](bool ok) {
        if (!ok) {
            qDebug() << "Trailer: die Player-Seite wurde nicht geladen";
            return;
        }
        seite->runJavaScript(laden);
    });
    web->setPage(seite);
    seite->setHtml(vorgabe.html, QUrl(vorgabe.ursprung));
    return web;
}

} // namespace

} // namespace tolvek

extern "C" __attribute__((visibility("default"))) QWidget *
tolvek_trailer_web_view_v1(const tolvek::TrailerWebSeite &seite, tolvek::TrailerWebMelden melden, void *ziel,
                           QWidget *parent)
{
    return tolvek::webAnsicht(seite, melden, ziel, parent);
}

#include "trailer_web_view.moc"
