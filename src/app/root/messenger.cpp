/*
 * Shows one text label at a time over a host widget and hides it after a delay. A host must be
 * attached first; the label is made with the first notice and then reused. Each placement asks for
 * the room that the picture border and the visible navigation leave, and events of the host or a
 * bar repeat it. A running number ties each delayed hide to the notice that started it.
 */
#include "root/messenger.h"

#include "core/config/app_theme.h"
#include "core/config/bild_rand_info.h"
#include "core/utils/mask.h"
#include "core/utils/scheduler.h"
#include "features/shared/text_label.h"

#include <QEvent>
#include <QLabel>

#include <algorithm>

namespace tolvek {

Messenger &Messenger::instance()
{
    static Messenger messenger;
    return messenger;
}

void Messenger::attach(QWidget *host, Scheduler *scheduler)
{
    if (m_host)
        m_host->removeEventFilter(this);
    m_host = host;
    m_scheduler = scheduler ? scheduler : &Scheduler::system();
    if (m_host)
        m_host->installEventFilter(this);
}

void Messenger::keepClearOf(QWidget *navigation)
{
    // Destroyed bars leave null pointers behind; they are dropped here so that the list does not
    // grow.
    m_navigation.removeAll(nullptr);
    if (!navigation || m_navigation.contains(navigation))
        return;
    m_navigation.append(navigation);
    navigation->installEventFilter(this);
}

bool Messenger::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        // isHidden() tells only of the label's own state, so a notice is also moved while its
        // window is not visible.
        if (m_label && !m_label->isHidden())
            platzieren();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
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
        // A notice offers nothing to press: a click on it belongs to what lies below.
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Notices carry texts of services and servers, which may quote access data and are never markup.
    m_label->setText(maskiereZugangsdaten(text));
    // Without a valid colour the sheet is emptied, or the label would keep the previous notice's
    // background.
    m_label->setStyleSheet(hintergrund.isValid() ? QStringLiteral("background-color: %1;").arg(hintergrund.name())
                                                 : QString());
    // Placed after text and style are set, since the label's size follows from both.
    platzieren();
    m_label->raise();
    m_label->show();
    // If notice 2 replaces notice 1, the first timer finds 1 != 2 and leaves the label alone.
    const quint64 serie = ++m_serie;
    // A newer notice keeps its own full time on screen.
    m_scheduler->nachMs(dauerMs, m_label, [this, serie] {
        if (serie == m_serie && m_label)
            m_label->hide();
    });
}

QRect Messenger::raum() const
{
    // Inside the picture border, where the television shows it.
    QRect raum = m_host->rect();
    if (const Observable<BildRandInfo> *info = BildRandInfo::maybeOf(m_host))
        raum = raum.marginsRemoved(info->value().abstaende.toMargins());
    for (const QPointer<QWidget> &navigation : m_navigation) {
        if (!navigation || !navigation->isVisible() || !m_host->isAncestorOf(navigation))
            continue;
        const QRect leiste(navigation->mapTo(m_host, QPoint()), navigation->size());
        if (!leiste.intersects(raum))
            continue;
        // The longer side tells a bar from a rail, its centre which edge it takes. QRect's bottom
        // is inclusive: in a room of rows 0 to 719, a bar with top 660 leaves bottom 659, and a
        // label 40 high lands at 659 + 1 - 40 - 24 = 596.
        if (leiste.width() >= leiste.height()) {
            if (leiste.center().y() >= raum.center().y())
                raum.setBottom(std::min(raum.bottom(), leiste.top() - 1));
            else
                raum.setTop(std::max(raum.top(), leiste.bottom() + 1));
        } else if (leiste.center().x() < raum.center().x()) {
            raum.setLeft(std::max(raum.left(), leiste.right() + 1));
        } else {
            raum.setRight(std::min(raum.right(), leiste.left() - 1));
        }
    }
    return raum;
}

void Messenger::platzieren()
{
    if (!m_host || !m_label)
        return;
    const QRect raum = this->raum();
    // A room 1280 wide gives 640, one of 500 gives 468; below 152 the minimum of 120 holds.
    m_label->setFixedWidth(qMax(qMin(raum.width() - 32, 640), 120));
    m_label->adjustSize();
    m_label->move(raum.left() + (raum.width() - m_label->width()) / 2,
                  raum.bottom() + 1 - m_label->height() - kAbstand);
}

void Messenger::schliessen()
{
    // Makes the pending delayed hide stale.
    ++m_serie;
    if (m_label)
        m_label->hide();
}

QString Messenger::sichtbarerText() const
{
    return m_label && !m_label->isHidden() ? m_label->text() : QString();
}

} // namespace tolvek
