#include "features/support/support_abzeichen.h"

#include "core/config/app_theme.h"
#include "core/support/support_service.h"

#include <QPainter>

namespace tolvek {

namespace {

// The badge reaches this far beyond the icon's upper right corner.
constexpr int kUeberstand = 6;

} // namespace

SupportAbzeichen::SupportAbzeichen(MaterialSymbol icon, QWidget *parent) : QWidget(parent), m_icon(icon)
{
    setObjectName(QStringLiteral("support-abzeichen"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&SupportService::instance().ungelesen(), &ObservableSignal::changed, this, [this] { folgen(); });
    folgen();
}

void SupportAbzeichen::folgen()
{
    m_anzahl = SupportService::instance().ungelesen().value();
    setToolTip(abzeichenSichtbar() ? QString::number(m_anzahl) : QString());
    update();
}

QSize SupportAbzeichen::sizeHint() const
{
    return QSize(kGroesse + kUeberstand, kGroesse + kUeberstand);
}

void SupportAbzeichen::paintEvent(QPaintEvent *)
{
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing);
    paintMaterialSymbol(maler, QRectF(0, kUeberstand, kGroesse, kGroesse), m_icon, AppAccent::textColor());
    if (!abzeichenSichtbar())
        return;
    const QString zahl = QString::number(m_anzahl);
    QFont schrift = font();
    schrift.setPixelSize(11);
    schrift.setBold(true);
    const int breite = std::max(kAbzeichen, QFontMetrics(schrift).horizontalAdvance(zahl) + 8);
    const QRectF abzeichen(width() - breite, 0, breite, kAbzeichen);
    maler.setPen(Qt::NoPen);
    maler.setBrush(AppAccent::errorColor());
    maler.drawRoundedRect(abzeichen, kAbzeichen / 2.0, kAbzeichen / 2.0);
    maler.setPen(Qt::white);
    maler.setFont(schrift);
    maler.drawText(abzeichen, Qt::AlignCenter, zahl);
}

} // namespace tolvek
