#include "features/shared/bild_rahmen.h"

#include <QChildEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace tolvek {

/// Lies over the black band and takes every press there, so that a video reaching into the band never sees
/// one; it paints nothing.
class BildRahmen::Band : public QWidget
{
public:
    explicit Band(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("bild-rand-band"));
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            event->accept();
            return true;
        default:
            return QWidget::event(event);
        }
    }
};

BildRahmen::BildRahmen(QWidget *child, QWidget *parent)
    : QWidget(parent), m_child(child ? child : new QWidget), m_band(new Band(this)),
      m_info(BildRandInfo::bereitstellen(this))
{
    m_child->setParent(this);
    m_child->installEventFilter(this);
    anordnen();
}

void BildRahmen::setRand(const BildRand &rand, bool tvModus)
{
    m_rand = rand;
    m_tvModus = tvModus;
    anordnen();
}

QRect BildRahmen::innenFlaeche() const
{
    return {QPoint(m_abstaende.left(), m_abstaende.top()), info().innenGroesse.toSize()};
}

BildDaten BildRahmen::innen(const BildDaten &data, const QMarginsF &insets)
{
    if (insets.isNull())
        return data;
    const auto abzueglich = [&insets](const QMarginsF &m) {
        return QMarginsF(std::max(0.0, m.left() - insets.left()), std::max(0.0, m.top() - insets.top()),
                         std::max(0.0, m.right() - insets.right()), std::max(0.0, m.bottom() - insets.bottom()));
    };
    const QSizeF size(std::max(0.0, data.size.width() - insets.left() - insets.right()),
                      std::max(0.0, data.size.height() - insets.top() - insets.bottom()));
    return {size, abzueglich(data.padding), abzueglich(data.viewInsets)};
}

void BildRahmen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    anordnen();
}

void BildRahmen::paintEvent(QPaintEvent *event)
{
    // Without insets the frame is transparent: the window's own background shows.
    if (m_abstaende.isNull())
        return;
    QPainter painter(this);
    const QRegion band = (QRegion(rect()) - QRegion(innenFlaeche())) & event->region();
    for (const QRect &r : band)
        painter.fillRect(r, Qt::black);
}

bool BildRahmen::eventFilter(QObject *watched, QEvent *event)
{
    // A page is polished before it is first shown, so it is laid out inside the insets from the start.
    if (watched == m_child && event->type() == QEvent::ChildPolished)
        if (auto *seite = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            seiteEinruecken(seite);
    return QWidget::eventFilter(watched, event);
}

void BildRahmen::anordnen()
{
    // Whole pixels, so that the published margins and the pages' geometry agree exactly.
    m_abstaende = m_tvModus ? m_rand.abstaendeFuer(size()).toMargins() : QMargins();
    const BildDaten innen = BildRahmen::innen({QSizeF(size()), {}, {}}, QMarginsF(m_abstaende));
    m_info->set(BildRandInfo{QMarginsF(m_abstaende), innen.size});

    m_child->setGeometry(rect());
    for (QWidget *seite : m_child->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        seiteEinruecken(seite);

    m_band->setGeometry(rect());
    m_band->setMask(QRegion(rect()) - QRegion(innenFlaeche()));
    m_band->setVisible(!m_abstaende.isNull());
    m_band->raise();
    update();
}

void BildRahmen::seiteEinruecken(QWidget *seite) const
{
    if (!seite->isWindow())
        seite->setContentsMargins(m_abstaende);
}

} // namespace tolvek
