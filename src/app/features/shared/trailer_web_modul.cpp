#include "features/shared/trailer_web_modul.h"

#include "core/config/fremde_lizenzen.h"
#include "core/utils/eigener_ordner.h"
#include "features/shared/trailer_view.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibrary>
#include <QOpenGLContext>
#include <QVBoxLayout>

#include <memory>
#include <mutex>

// Qt exports this setter for its own web engine, which sets the shared context the same way; there is no public one.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace tolvek {

namespace {

QOpenGLContext *eigenerGemeinsamerKontext = nullptr;

void gemeinsamenKontextFreigeben()
{
    if (QOpenGLContext::globalShareContext() == eigenerGemeinsamerKontext)
        qt_gl_set_global_share_context(nullptr);
    delete eigenerGemeinsamerKontext;
    eigenerGemeinsamerKontext = nullptr;
}

/// The web engine draws through a process-wide shared OpenGL context and crashes without one. The program makes
/// none at start, which would load the graphics driver before the first window; it is made here, before the engine
/// loads, and windows that set up OpenGL afterwards share with it. False when no context can be made.
bool gemeinsamerKontext()
{
    if (QOpenGLContext::globalShareContext())
        return true;
    auto kontext = std::make_unique<QOpenGLContext>();
    kontext->setFormat(QSurfaceFormat::defaultFormat());
    if (!kontext->create())
        return false;
    eigenerGemeinsamerKontext = kontext.release();
    qt_gl_set_global_share_context(eigenerGemeinsamerKontext);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Post routines run in reverse order: the engine's own, added when it starts, ends before this context.
    qAddPostRoutine(gemeinsamenKontextFreigeben);
    return true;
}

/// The module's entry, loaded on the first call; nullptr when the module cannot be used. It is never unloaded:
/// its views may outlive any one page.
TrailerWebEintrag eintrag()
{
    static std::once_flag einmal;
    static TrailerWebEintrag geladen = nullptr;
    std::call_once(einmal, [] {
        geladen = ladeTrailerWebModul(eigenerOrdner() + QLatin1Char('/') + QLatin1String(kTrailerWebDatei));
    });
    return geladen;
}

/// The module's web view inside a trailer view: the page's messages are read here and become the view's events.
class ModulTrailerView final : public TrailerView
{
public:
    ModulTrailerView(TrailerWebEintrag erzeuge, const QString &videoId, QWidget *parent) : TrailerView(parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        const QString ursprung = trailerSeitenUrsprung();
        const TrailerWebSeite seite{trailerSeitenHtml(videoId, ursprung), ursprung, trailerElementId(videoId),
                                    trailerLadeSkript(videoId)};
        m_web = erzeuge(seite, &ModulTrailerView::gemeldet, this, this);
        layout->addWidget(m_web);
    }

    // The web view goes first, while this object can still take its messages.
    ~ModulTrailerView() override { delete m_web; }

private:
    static void gemeldet(void *ziel, const QString &nachricht)
    {
        auto *view = static_cast<ModulTrailerView *>(ziel);
        const std::optional<TrailerEreignis> ereignis = leseTrailerEreignis(nachricht);
        if (!ereignis) {
            qDebug() << "Trailer: unbekannte Nachricht der Seite verworfen";
            return;
        }
        switch (ereignis->art) {
        case TrailerEreignis::Art::bereit:
            Q_EMIT view->bereit();
            break;
        case TrailerEreignis::Art::zustand:
            Q_EMIT view->zustand(ereignis->wert);
            break;
        case TrailerEreignis::Art::fehler:
            Q_EMIT view->fehler(ereignis->wert);
            break;
        }
    }

    QWidget *m_web = nullptr;
};

} // namespace

TrailerWebEintrag ladeTrailerWebModul(const QString &pfad)
{
    if (!gemeinsamerKontext()) {
        qWarning() << "Trailer: ohne OpenGL-Kontext bleibt das Web-Modul ungeladen";
        return nullptr;
    }
    QLibrary modul(pfad);
    modul.setLoadHints(QLibrary::PreventUnloadHint);
    if (!modul.load()) {
        qWarning().noquote() << "Trailer: das Web-Modul laesst sich nicht laden:" << modul.errorString();
        return nullptr;
    }
    const auto eintrag = reinterpret_cast<TrailerWebEintrag>(modul.resolve(kTrailerWebEintrag));
    if (!eintrag)
        qWarning() << "Trailer: das Web-Modul passt nicht zu diesem Programm";
    return eintrag;
}

void installiereTrailerWebModul()
{
    // The module is shipped with the program, so its web engine's notice is due whether it loads or not.
    webEngineLizenzAnmelden();
    TrailerView::setFabrik([](const QString &videoId, QWidget *parent) -> TrailerView * {
        const TrailerWebEintrag erzeuge = eintrag();
        return erzeuge ? new ModulTrailerView(erzeuge, videoId, parent) : nullptr;
    });
}

} // namespace tolvek
