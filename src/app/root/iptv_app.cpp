#include "root/iptv_app.h"

#include "core/config/app_settings.h"
#include "core/config/locale_controller.h"
#include "core/profiles/profile_manager.h"
#include "features/shared/bild_rahmen.h"
#include "features/startup/splash_screen.h"
#include "root/messenger.h"
#include "root/navigator.h"

#include <QApplication>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tolvek {

IptvApp::IptvApp(QWidget *parent, Scheduler *scheduler, Clock *clock)
    : QWidget(parent), m_routen(new QStackedWidget), m_rahmen(new BildRahmen(m_routen, this))
{
    setObjectName(QStringLiteral("IptvApp"));
    setWindowTitle(QStringLiteral("Tolvek"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_rahmen);
    // The window carries the catalogue, so that dialogs opened on it find it as well as the routes, which are
    // built inside the route stack.
    LocaleController::instance().keepScopeCurrent(window());
    Navigator::instance().attach(m_routen, scheduler, clock);
    Messenger::instance().attach(m_rahmen, scheduler);
    Navigator::instance().replaceAll([](QWidget *routen) { return new SplashScreen(routen); });
    // The route stack stays; only the look is applied again.
    connect(&AppSettings::instance().revision, &ObservableSignal::changed, this, &IptvApp::aktualisieren);
    connect(&AppSettings::instance().bildRand, &ObservableSignal::changed, this, &IptvApp::aktualisieren);
    connect(&LocaleController::instance(), &LocaleController::changed, this, &IptvApp::aktualisieren);
    aktualisieren();
}

IptvApp::~IptvApp()
{
    // The pages go after this body, with the frame they lie in: what they change on their way out must not reach it.
    disconnect(&AppSettings::instance().revision, nullptr, this, nullptr);
    disconnect(&AppSettings::instance().bildRand, nullptr, this, nullptr);
    disconnect(&LocaleController::instance(), nullptr, this, nullptr);
    Navigator::instance().attach(nullptr);
    Messenger::instance().attach(nullptr);
}

void IptvApp::aktualisieren()
{
    // Only a new accent re-styles the application: that is costly, and most revisions change the catalogue.
    if (const AppAccent accent = AppAccent::byName(ProfileManager::instance().effectiveAccent()); accent != m_accent) {
        m_accent = accent;
        const AppTheme theme = accent.theme();
        QApplication::setPalette(theme.palette);
        qApp->setStyleSheet(theme.styleSheet);
    }
    m_rahmen->setRand(AppSettings::instance().bildRand.value(), AppSettings::instance().tvMode);
    if (QWidget *w = window())
        w->setWindowTitle(QStringLiteral("Tolvek"));
}

} // namespace tolvek
