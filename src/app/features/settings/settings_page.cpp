/*
 * Builds the frame that the settings pages share: a bar of fixed height with a back arrow, a title
 * and room for actions, above a body layout that starts out empty. A derived page fills that body,
 * for instance with the scroll area from `scrollingColumn`, which it has to add to a layout
 * itself. The title starts empty and can be set again at any time without a new frame. Keys that
 * reach the page are offered to `seitenTaste` first.
 */
#include "features/settings/settings_page.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "features/shared/after_frame.h"
#include "features/shared/centered_column.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/seiten_tasten.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "root/navigator.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvek {

// `name` also prefixes the names of the parts: `settings-root` gives `settings-root-bar`,
// `settings-root-back` and `settings-root-title`.
SettingsPage::SettingsPage(const QString &name, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(name + QStringLiteral("-bar"));
    bar->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::titleBar));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(kBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 12, 0);
    row->setSpacing(8);
    auto *back = new QToolButton(bar);
    back->setObjectName(name + QStringLiteral("-back"));
    back->setAutoRaise(true);
    back->setIconSize({24, 24});
    back->setStyleSheet(QStringLiteral("QToolButton { padding: 5px; border-radius: 20px; }"));
    setSymbol(back, MaterialSymbol::arrowBack);
    // The remote's Back key leaves the page; the arrow is for the pointer.
    back->setFocusPolicy(Qt::NoFocus);
    setSkipTraversal(back);
    // A page embedded in another widget is not the top route; without the check its arrow would
    // pop whatever page is on top.
    connect(back, &QToolButton::clicked, this, [this] {
        if (Navigator::instance().top() == this)
            Navigator::instance().pop();
    });
    row->addWidget(back);
    m_back = back;
    m_title = textLabel({}, name + QStringLiteral("-title"), TextStyle::title, bar);
    m_title->setWordWrap(false);
    row->addWidget(m_title, 1);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(8);
    row->addLayout(m_actions);
    column->addWidget(bar);

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    column->addLayout(m_body, 1);
}

void SettingsPage::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString SettingsPage::title() const
{
    return m_title->text();
}

QWidget *SettingsPage::scrollingColumn(QVBoxLayout *&inner)
{
    auto *area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's width, so the column can become narrower than `kColumnMax`
    // instead of being cut at the side.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The remote scrolls by the focus; a bar would only narrow the television's page.
    if (AppSettings::instance().tvMode)
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFocusPolicy(Qt::NoFocus);
    auto *page = new QWidget(area);
    page->setAutoFillBackground(false);
    auto *column = new QWidget(page);
    column->setMaximumWidth(kColumnMax);
    inner = new QVBoxLayout(column);
    inner->setContentsMargins(16, 12, 16, 24);
    inner->setSpacing(0);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(centeredColumn(column));
    // Takes the spare height, so that short content stays at the top.
    outer->addStretch(1);
    area->setWidget(page);
    area->viewport()->setAutoFillBackground(false);
    return area;
}

QLabel *SettingsPage::hintLabel(const QString &name)
{
    QColor muted = AppAccent::textColor();
    muted.setAlphaF(0.7f);
    QLabel *label = textLabel({}, name, TextStyle::body, this, Qt::AlignLeft | Qt::AlignVCenter, muted);
    label->setContentsMargins(16, 12, 16, 12);
    return label;
}

void SettingsPage::focusWithFirstFrame(QWidget *target)
{
    // The target can be deleted before the frame comes; the guarded pointer then reads null and
    // the page itself takes the focus.
    const QPointer<QWidget> ziel(target);
    afterFrame(this, [this, ziel] {
        QWidget *fokus = ziel && ziel->isVisible() ? ziel.data() : this;
        fokus->setFocus(Qt::OtherFocusReason);
    });
}

void SettingsPage::keyPressEvent(QKeyEvent *event)
{
    // What `seitenTaste` leaves goes to `QWidget`, which ignores it and so lets it travel on to
    // the parent.
    if (!seitenTaste(this, event))
        QWidget::keyPressEvent(event);
}

} // namespace tolvek
