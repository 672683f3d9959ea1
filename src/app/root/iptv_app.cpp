#include "root/iptv_app.h"

#include "features/shared/bild_rahmen.h"
#include "features/startup/start_screens.h"
#include "root/messenger.h"
#include "root/navigator.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace tolvek {

IptvApp::IptvApp(QWidget *parent, Scheduler *scheduler)
    : QWidget(parent), m_routen(new QStackedWidget), m_rahmen(new BildRahmen(m_routen, this))
{
    setObjectName(QStringLiteral("IptvApp"));
    setWindowTitle(QStringLiteral("Tolvek"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_rahmen);
    Navigator::instance().attach(m_routen);
    Messenger::instance().attach(this, scheduler);
    Navigator::instance().replaceAll([] { return new SplashScreen; });
    aktualisieren();
}

IptvApp::~IptvApp()
{
    Navigator::instance().attach(nullptr);
    Messenger::instance().attach(nullptr);
}

void IptvApp::aktualisieren()
{
    if (QWidget *w = window())
        w->setWindowTitle(QStringLiteral("Tolvek"));
}

} // namespace tolvek
