/*
 * Builds the bar from a button and a title label and hands showing and hiding to a LeistenBlende.
 * Arrow down can arrive by two ways, through the event filter on the button or through the bar's
 * own keyPressEvent, and takeDown decides for both. The full title is kept apart from the label's
 * shortened text, so each resize can shorten it afresh.
 */
#include "features/shared/vollbild_zurueck.h"

#include "features/shared/leisten_blende.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>

namespace tolvek {

namespace {

constexpr int kTitlePixel = 18;
constexpr int kZurueckSymbolSize = 24;

} // namespace

VollbildZurueck::VollbildZurueck(const QString &backButtonName, std::function<void()> onBack,
                                 std::function<void()> onDown, const QString &title, QWidget *parent)
    : QWidget(parent), m_onDown(std::move(onDown)), m_back(new QToolButton), m_title(new QLabel)
{
    setFixedHeight(kHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(12);

    m_back->setObjectName(backButtonName);
    m_back->setFocusPolicy(Qt::StrongFocus);
    m_back->setAutoRaise(true);
    m_back->setStyleSheet(QStringLiteral("color: white;"));
    m_back->setIconSize(QSize(kZurueckSymbolSize, kZurueckSymbolSize));
    setSymbol(m_back, MaterialSymbol::arrowBack, Qt::white);
    // The toolkit's own back text, in the toolkit's language.
    m_back->setToolTip(QCoreApplication::translate("QFileDialog", "Back"));
    // The filter sees arrow down before the button does, which would otherwise use it to move the
    // focus.
    m_back->installEventFilter(this);
    connect(m_back, &QToolButton::clicked, this, [onBack = std::move(onBack)] {
        if (onBack)
            onBack();
    });
    layout->addWidget(m_back);

    QFont font = m_title->font();
    font.setPixelSize(kTitlePixel);
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    m_title->setStyleSheet(QStringLiteral("color: white;"));
    m_title->setTextFormat(Qt::PlainText);
    // Ignored keeps the text's width out of the layout's reckoning, so a long title cannot widen
    // the bar.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_title, 1);
    setTitle(title);

    m_blende = new LeistenBlende(this, m_back);
}

void VollbildZurueck::setShown(bool shown)
{
    m_blende->setShown(shown);
}

bool VollbildZurueck::isShown() const
{
    return m_blende->isShown();
}

void VollbildZurueck::setTitle(const QString &title)
{
    m_titleText = title;
    m_title->setVisible(!title.isEmpty());
    // During construction the label has no laid-out width yet; resizeEvent repeats the shortening
    // once it has.
    elideTitle();
}

void VollbildZurueck::elideTitle()
{
    // Starts from m_titleText, as the label's own text may already be cut; a wider bar thus brings
    // words back.
    m_title->setText(m_title->fontMetrics().elidedText(m_titleText, Qt::ElideRight, m_title->width()));
}

bool VollbildZurueck::takeDown(QKeyEvent *event)
{
    // Without the focus on the button the key stays unhandled, and both callers pass it to
    // QWidget.
    if (event->key() != Qt::Key_Down || !m_back->hasFocus())
        return false;
    if (m_onDown)
        m_onDown();
    // Accepted even when m_onDown is empty, so the key does not travel on to the parent widgets.
    event->accept();
    return true;
}

bool VollbildZurueck::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_back && event->type() == QEvent::KeyPress && takeDown(static_cast<QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void VollbildZurueck::keyPressEvent(QKeyEvent *event)
{
    // Inside a focus scope the arrow-key guard passes the button's arrows up to here.
    if (!takeDown(event))
        QWidget::keyPressEvent(event);
}

void VollbildZurueck::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(0, 0, 0, 217));
    gradient.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(rect(), gradient);
}

void VollbildZurueck::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout has already given the title its new width.
    elideTitle();
}

} // namespace tolvek
