#include "root/messenger.h"

#include "core/config/app_theme.h"
#include "core/config/bild_rand_info.h"
#include "core/utils/mask.h"
#include "core/utils/scheduler.h"
#include "features/shared/text_label.h"

#include <QLabel>

namespace tolvek {

Messenger &Messenger::instance()
{
    static Messenger messenger;
    return messenger;
}

void Messenger::attach(QWidget *host, Scheduler *scheduler)
{
    m_host = host;
    m_scheduler = scheduler ? scheduler : &Scheduler::system();
}

void Messenger::zeigen(const QString &text, qint64 dauerMs, const QColor &hintergrund)
{
    if (!m_host)
        return;
    if (!m_label) {
        m_label = new TextLabel(m_host);
        m_label->setObjectName(QStringLiteral("Messenger"));
        m_label->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::snackBar));
        m_label->setWordWrap(true);
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setAutoFillBackground(true);
        m_label->setTextFormat(Qt::PlainText);
    }
    // Notices carry texts of services and servers, which may quote access data and are never markup.
    m_label->setText(maskiereZugangsdaten(text));
    m_label->setStyleSheet(hintergrund.isValid()
                               ? QStringLiteral("background-color: %1;").arg(hintergrund.name())
                               : QString());
    // Inside the picture border, where the television shows it.
    QRect flaeche = m_host->rect();
    if (const Observable<BildRandInfo> *info = BildRandInfo::maybeOf(m_host))
        flaeche = flaeche.marginsRemoved(info->value().abstaende.toMargins());
    const int w = qMin(flaeche.width() - 32, 640);
    m_label->setFixedWidth(qMax(w, 120));
    m_label->adjustSize();
    m_label->move(flaeche.left() + (flaeche.width() - m_label->width()) / 2,
                  flaeche.bottom() + 1 - m_label->height() - 24);
    m_label->raise();
    m_label->show();
    const quint64 serie = ++m_serie;
    // A newer notice keeps its own full time on screen.
    m_scheduler->nachMs(dauerMs, m_label, [this, serie] {
        if (serie == m_serie && m_label)
            m_label->hide();
    });
}

void Messenger::schliessen()
{
    ++m_serie;
    if (m_label)
        m_label->hide();
}

QString Messenger::sichtbarerText() const
{
    return m_label && !m_label->isHidden() ? m_label->text() : QString();
}

} // namespace tolvek
