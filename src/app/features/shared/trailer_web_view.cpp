#include "features/shared/trailer_web_view.h"

#include "features/shared/trailer_view.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QVBoxLayout>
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

/// The page's end of the bridge: the player page posts its events here as JSON texts.
class TrailerBruecke final : public QObject
{
    Q_OBJECT
public:
    explicit TrailerBruecke(TrailerView *view) : QObject(view), m_view(view) {}

    Q_INVOKABLE void post(const QString &nachricht)
    {
        const std::optional<TrailerEreignis> ereignis = leseTrailerEreignis(nachricht);
        if (!ereignis) {
            qDebug() << "Trailer: unbekannte Nachricht der Seite verworfen";
            return;
        }
        switch (ereignis->art) {
        case TrailerEreignis::Art::bereit:
            Q_EMIT m_view->bereit();
            break;
        case TrailerEreignis::Art::zustand:
            Q_EMIT m_view->zustand(ereignis->wert);
            break;
        case TrailerEreignis::Art::fehler:
            Q_EMIT m_view->fehler(ereignis->wert);
            break;
        }
    }

private:
    TrailerView *m_view;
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

class WebTrailerView final : public TrailerView
{
public:
    WebTrailerView(const QString &videoId, QWidget *parent) : TrailerView(parent)
    {
        auto *web = new QWebEngineView(this);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(web);

        const QString ursprung = trailerSeitenUrsprung();
        auto *seite = new PlayerSeite(QUrl(ursprung), web);
        QWebEngineSettings *einstellungen = seite->settings();
        einstellungen->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
        einstellungen->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
        einstellungen->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);

        auto *kanal = new QWebChannel(seite);
        kanal->registerObject(trailerElementId(videoId), new TrailerBruecke(this));
        seite->setWebChannel(kanal);
        seite->scripts().insert(kanalSkript());

        const QString laden = trailerLadeSkript(videoId);
        connect(seite, &QWebEnginePage::loadFinished, this, [seite, laden](bool ok) {
            if (!ok) {
                qDebug() << "Trailer: die Player-Seite wurde nicht geladen";
                return;
            }
            seite->runJavaScript(laden);
        });
        web->setPage(seite);
        seite->setHtml(trailerSeitenHtml(videoId, ursprung), QUrl(ursprung));
    }
};

} // namespace

void installiereTrailerWebView()
{
    TrailerView::setFabrik(
        [](const QString &videoId, QWidget *parent) -> TrailerView * { return new WebTrailerView(videoId, parent); });
}

} // namespace tolvek

#include "trailer_web_view.moc"
