#include "features/shared/antwort_dialog.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "features/shared/after_frame.h"
#include "features/shared/bild_rahmen.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/focus_wrap.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/pointer_focus.h"
#include "features/shared/text_label.h"

#include <QApplication>
#include <QCoro/QCoroFuture>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvek {

namespace {

constexpr QMargins kPanelMargins{24, 24, 24, 16};
constexpr int kSpacing = 16;
constexpr int kDialogSymbolSize = 32;
// How far an arrow key scrolls content without a control to move to.
constexpr int kScrollStep = 48;
// The shade laid over the window beneath.
constexpr QRgb kShade = 0x8A000000;

// The frame of the window the dialog lies on, or of the window beneath that one (a dialog over a dialog).
BildRahmen *frameBeneath(QWidget *window)
{
    for (QWidget *w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (auto *rahmen = w->findChild<BildRahmen *>())
            return rahmen;
    return nullptr;
}

int heightAt(const QWidget *widget, int width)
{
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

} // namespace

AntwortDialog::AntwortDialog(QWidget *requester, const QString &name, Closing closing)
    : QDialog(requester->window()), m_closing(closing), m_tafel(new QFrame(this)), m_symbol(new TextLabel(m_tafel)),
      m_titel(new TextLabel(m_tafel)), m_koerper(new QWidget), m_flaeche(new QScrollArea), m_inhaltFlaeche(new QWidget),
      m_inhalt(new QVBoxLayout(m_inhaltFlaeche)), m_aktionenZeile(new QWidget),
      m_aktionen(new QHBoxLayout(m_aktionenZeile)), m_gruppe(nullptr), m_rahmen(frameBeneath(requester->window()))
{
    m_promise.start();
    // A child of the window: the shade is painted over what the window shows, not left to a compositor.
    setWindowFlags(Qt::Widget);
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose);
    const AppAccent accent = AppAccent::byName(ProfileManager::instance().effectiveAccent());
    QColor rand = accent.primary();
    rand.setAlphaF(0.45f);
    m_tafel->setObjectName(QStringLiteral("tafel"));
    m_flaeche->setObjectName(QStringLiteral("tafel-flaeche"));
    setStyleSheet(QStringLiteral("QDialog#%1 { background: transparent; border: none; }"
                                 " QFrame#tafel { background-color: %2; border: 1px solid %3; border-radius: 18px; }")
                      .arg(name, accent.surfaceHigh().name(), rand.name(QColor::HexArgb)));

    auto *spalte = new QVBoxLayout(m_tafel);
    spalte->setContentsMargins(kPanelMargins);
    spalte->setSpacing(kSpacing);
    m_symbol->setObjectName(QStringLiteral("tafel-symbol"));
    m_symbol->setAlignment(Qt::AlignCenter);
    m_symbol->hide();
    spalte->addWidget(m_symbol);
    m_titel->setObjectName(QStringLiteral("tafel-titel"));
    m_titel->setTextFormat(Qt::PlainText);
    m_titel->setWordWrap(true);
    m_titel->setFont(textFont(TextStyle::title, m_titel->font()));
    m_titel->hide();
    spalte->addWidget(m_titel);

    // Content and actions form one arrow-key group, so that the remote control reaches every control.
    auto *koerperSpalte = new QVBoxLayout(m_koerper);
    koerperSpalte->setContentsMargins(0, 0, 0, 0);
    koerperSpalte->setSpacing(kSpacing);
    m_inhalt->setContentsMargins(0, 0, 0, 0);
    m_inhalt->setSpacing(0);
    m_flaeche->setWidget(m_inhaltFlaeche);
    m_flaeche->setWidgetResizable(true);
    m_flaeche->setFrameShape(QFrame::NoFrame);
    // The panel shows through the scrolling area, whatever name a dialog gives it.
    m_flaeche->viewport()->setAutoFillBackground(false);
    m_inhaltFlaeche->setAutoFillBackground(false);
    m_flaeche->setFocusPolicy(Qt::NoFocus);
    m_flaeche->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel is measured by the content itself: the scroll area's own minimum (room for its bars) is taller
    // than a line of text and would squeeze the actions below one.
    m_flaeche->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    koerperSpalte->addWidget(m_flaeche, 1);
    m_aktionen->setContentsMargins(0, 0, 0, 0);
    m_aktionen->setSpacing(8);
    m_aktionen->addStretch();
    m_aktionenZeile->hide();
    koerperSpalte->addWidget(m_aktionenZeile);
    m_gruppe = new FocusWrap(m_koerper, m_tafel);
    m_gruppe->setScrollArea(m_flaeche);
    spalte->addWidget(m_gruppe, 1);

    parentWidget()->installEventFilter(this);
    for (QWidget *teil : {static_cast<QWidget *>(m_tafel), m_inhaltFlaeche, m_aktionenZeile})
        teil->installEventFilter(this);
    if (m_rahmen)
        if (const Observable<BildRandInfo> *info = BildRandInfo::maybeOf(m_rahmen))
            connect(info, &ObservableSignal::changed, this, [this] { placePanel(); });
    // The focused control always in view, unless the pointer picked it where it lies.
    PointerFocus::install();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (now && m_inhaltFlaeche->isAncestorOf(now) && !PointerFocus::gave(now))
            showAround(now);
        holdFocus(old, now);
    });
    followWindow();
}

AntwortDialog::~AntwortDialog()
{
    antworte(std::nullopt);
}

QCoro::Task<std::optional<QString>> AntwortDialog::oeffneUndWarte(AntwortDialog *dialog)
{
    QFuture<std::optional<QString>> antwort = dialog->antwort();
    const QPointer<QDialog> offen = dialog;
    dialog->open();
    std::optional<QString> ergebnis = co_await antwort;
    if (offen)
        offen->deleteLater();
    co_return ergebnis;
}

void AntwortDialog::setTitel(const QString &text)
{
    m_titel->setText(text);
    m_titel->setHidden(text.isEmpty());
}

void AntwortDialog::setSymbol(MaterialSymbol symbol)
{
    const AppAccent accent = AppAccent::byName(ProfileManager::instance().effectiveAccent());
    m_symbol->setPixmap(materialPixmap(symbol, kDialogSymbolSize, accent.primary(), devicePixelRatioF()));
    m_symbol->setProperty("symbol", static_cast<int>(symbol));
    m_symbol->show();
}

QPushButton *AntwortDialog::addTextButton(const QString &text, const QString &name)
{
    auto *knopf = new QPushButton(text, m_tafel);
    knopf->setObjectName(name);
    knopf->setFlat(true);
    knopf->setAutoDefault(false);
    connect(knopf, &QPushButton::clicked, this, &QDialog::reject);
    m_aktionen->addWidget(knopf);
    return knopf;
}

FokusKnopf *AntwortDialog::addMainButton(const QString &text, const QString &name, const QString &answer, Folge folge)
{
    auto *knopf = new FokusKnopf(
        text, [this, answer] { waehle(answer); }, m_tafel);
    if (!name.isEmpty())
        knopf->setObjectName(name);
    // Asked each time the button would take the focus: the other actions may be added after it.
    if (folge == Folge::endgueltig)
        knopf->setStellvertreter([this, knopf] { return andereAktion(knopf); });
    knopf->setAutoDefault(false);
    m_aktionen->addWidget(knopf);
    m_hauptknopf = knopf;
    return knopf;
}

bool AntwortDialog::drueckeHauptknopf()
{
    if (!m_hauptknopf || !m_hauptknopf->isVisible() || !m_hauptknopf->isEnabled())
        return false;
    m_hauptknopf->click();
    return true;
}

AntwortDialog *AntwortDialog::von(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *dialog = dynamic_cast<AntwortDialog *>(w))
            return dialog;
    return nullptr;
}

void AntwortDialog::closeWith(QObject *requester)
{
    connect(requester, &QObject::destroyed, this, &QDialog::reject);
}

void AntwortDialog::waehle(const QString &text)
{
    antworte(text);
    m_closingNow = true;
    accept();
}

void AntwortDialog::closeNow()
{
    m_closingNow = true;
    done(Rejected);
}

void AntwortDialog::setOuterMargins(const QMargins &margins)
{
    m_outer = margins;
    // Called from `roomChanged` too, where the placement goes on with the new margins.
    if (!m_placing)
        placePanel();
}

void AntwortDialog::setContentWidth(int width)
{
    m_contentWidth = width;
    placePanel();
}

void AntwortDialog::setPanelMargins(const QMargins &margins)
{
    m_tafel->layout()->setContentsMargins(margins);
    placePanel();
}

void AntwortDialog::setBottomSheet()
{
    m_sheet = true;
    setOuterMargins({});
}

QRect AntwortDialog::innerArea() const
{
    if (!m_rahmen)
        return rect();
    const QRect innen = m_rahmen->innenFlaeche();
    return QRect(mapFromGlobal(m_rahmen->mapToGlobal(innen.topLeft())), innen.size()) & rect();
}

void AntwortDialog::done(int result)
{
    if (m_closing == Closing::never && !m_closingNow)
        return;
    antworte(std::nullopt);
    const bool hatteFokus = isAncestorOf(QApplication::focusWidget());
    QDialog::done(result);
    if (!hatteFokus) {
        // A dialog over this one (a keyboard whose answer closed it) gives the focus back to where this one had it.
        for (QDialog *dialog : parentWidget()->findChildren<QDialog *>(Qt::FindDirectChildrenOnly))
            if (auto *oben = dynamic_cast<AntwortDialog *>(dialog);
                oben && oben->m_vorher && isAncestorOf(oben->m_vorher))
                oben->m_vorher = m_vorher;
        return;
    }
    // What lay beneath (a dialog under a keyboard, say) takes the keys again, its focus where it was; a hidden
    // control never keeps them.
    if (m_vorher && m_vorher->isVisible())
        m_vorher->setFocus(Qt::ActiveWindowFocusReason);
    else if (QWidget *fokus = QApplication::focusWidget(); fokus && isAncestorOf(fokus))
        fokus->clearFocus();
}

void AntwortDialog::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        if (QWidget *fokus = QApplication::focusWidget(); fokus && !isAncestorOf(fokus))
            m_vorher = fokus;
        // On top of the window's pages and of any dialog shown before, before anything takes the focus.
        raise();
    }
    QDialog::setVisible(visible);
    if (!visible) {
        m_platz.reset();
        return;
    }
    // A window takes the focus on activation; a layer takes it itself, unless a control took it while showing:
    // the control the dialog chose before it showed, else the layer until its main button takes it after the
    // first frame, else its first control.
    if (!isAncestorOf(QApplication::focusWidget())) {
        QWidget *ziel = m_erster && m_erster->isVisible() && m_erster->isEnabled() ? m_erster.data() : this;
        ziel->setFocus(Qt::ActiveWindowFocusReason);
    }
    // The panel keeps its top edge from where it first shows: what its layouts have still to take in (a label just
    // shown in a field, the focus just given) counts before that, children before their parents.
    const QList<QWidget *> teile = findChildren<QWidget *>();
    for (auto teil = teile.crbegin(); teil != teile.crend(); ++teil)
        QCoreApplication::sendPostedEvents(*teil, QEvent::LayoutRequest);
    m_platz.reset();
    placePanel();
    afterFrame(this, [this] {
        if (!isVisible() || QApplication::focusWidget() != this)
            return;
        for (const FokusKnopf *knopf : findChildren<FokusKnopf *>())
            if (knopf->isVisible())
                return;
        if (QWidget *erster = ersterHalt())
            erster->setFocus(Qt::ActiveWindowFocusReason);
    });
}

void AntwortDialog::holdFocus(QWidget *old, QWidget *now)
{
    if (!isVisible()) {
        // A control asked for the focus while the dialog is built or waits to show: it gets it when the dialog
        // shows, and until then the keys stay where they were.
        if (now && isAncestorOf(now)) {
            m_erster = now;
            if (old && !isAncestorOf(old) && old->isVisible())
                old->setFocus(Qt::OtherFocusReason);
            else
                now->clearFocus();
        }
        return;
    }
    // Only the dialog on top holds the keys, and only against what lies beneath it in its window: a menu or
    // another window opened from it keeps its focus.
    if (topDialogLayer(parentWidget()) != this || (now && now->window() != window()))
        return;
    if (now && (now == this || isAncestorOf(now)))
        return;
    // A page beneath asked for the focus, or the focused control went away: it comes back to the layer.
    QWidget *zurueck =
        old && (old == this || isAncestorOf(old)) && old->isVisible() && old->isEnabled() ? old : ersterHalt();
    (zurueck ? zurueck : this)->setFocus(Qt::OtherFocusReason);
}

QWidget *AntwortDialog::ersterHalt() const
{
    const QList<QWidget *> stopps = traversableDescendants(m_tafel);
    return stopps.isEmpty() ? nullptr : stopps.first();
}

void AntwortDialog::antworte(std::optional<QString> text)
{
    if (m_answered)
        return;
    m_answered = true;
    m_promise.addResult(std::move(text));
    m_promise.finish();
}

void AntwortDialog::roomChanged(int) {}

bool AntwortDialog::event(QEvent *event)
{
    if (event->type() == QEvent::Show)
        placePanel();
    return QDialog::event(event);
}

bool AntwortDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        followWindow();
    // Content that changes its size (a text, a part shown or hidden) resizes the panel.
    if ((watched == m_tafel || watched == m_inhaltFlaeche || watched == m_aktionenZeile) &&
        event->type() == QEvent::LayoutRequest)
        afterFrame(this, [this] { placePanel(); });
    return QDialog::eventFilter(watched, event);
}

bool AntwortDialog::focusNextPrevChild(bool next)
{
    const QList<QWidget *> stopps = traversableDescendants(m_tafel);
    if (stopps.isEmpty())
        return false;
    // A part of a stop (a text field's editor, which Tab skips) counts as its stop.
    qsizetype hier = -1;
    for (QWidget *w = QApplication::focusWidget(); w && w != m_tafel && hier < 0; w = w->parentWidget())
        hier = stopps.indexOf(w);
    const qsizetype n = stopps.size();
    const qsizetype dort = hier < 0 ? (next ? 0 : n - 1) : (hier + (next ? 1 : n - 1)) % n;
    stopps.at(dort)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void AntwortDialog::showAround(QWidget *focus)
{
    m_flaeche->ensureWidgetVisible(focus, 0, 0);
    const QRectF hier = windowRect(focus);
    bool darunter = false;
    bool darueber = false;
    for (const QWidget *stop : traversableDescendants(m_inhaltFlaeche)) {
        if (stop == focus || stop->isAncestorOf(focus) || focus->isAncestorOf(stop))
            continue;
        const QRectF dort = windowRect(stop);
        darunter = darunter || dort.top() >= hier.bottom();
        darueber = darueber || dort.bottom() <= hier.top();
    }
    // Text after the last control, or before the first, comes into view with it: no other stop leads there.
    QScrollBar *bar = m_flaeche->verticalScrollBar();
    if (!darunter)
        bar->setValue(bar->maximum());
    else if (!darueber)
        bar->setValue(0);
}

void AntwortDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // No control took the arrow: the content scrolls, so that the remote reaches every line of it.
        QScrollBar *bar = m_flaeche->verticalScrollBar();
        const int vorher = bar->value();
        bar->setValue(vorher + (event->key() == Qt::Key_Down ? 1 : -1) * kScrollStep);
        event->setAccepted(bar->value() != vorher);
        return;
    }
    case Qt::Key_Back:
    case Qt::Key_Escape:
        event->accept();
        if (m_closing != Closing::never)
            reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // OK presses only the focused control; the dialog has no default button that a stray OK would press.
        event->accept();
        return;
    default:
        // The keys stay with the layer, as they stayed with the dialog's window: nothing beneath acts on them.
        event->accept();
    }
}

void AntwortDialog::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (m_closing == Closing::backOrOutside && !m_tafel->geometry().contains(event->position().toPoint()))
        reject();
}

void AntwortDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(kShade));
}

void AntwortDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placePanel();
}

void AntwortDialog::followWindow()
{
    setGeometry(parentWidget()->rect());
}

void AntwortDialog::placePanel()
{
    // Actions that callers add to the row themselves count as well as those added here.
    m_aktionenZeile->setVisible(hasActions());
    const QRect area = innerArea();
    m_placing = true;
    roomChanged(area.height());
    m_placing = false;
    const QRect room = area.marginsRemoved(m_outer);
    const QSize size = panelSize(room.size());
    int oben = m_sheet ? room.bottom() + 1 - size.height() : room.y() + (room.height() - size.height()) / 2;
    if (!m_sheet && m_platz && m_platz->room == room) {
        // Content that changes grows or shrinks the shown panel downwards, so that what lies under the pointer stays
        // put; only a panel that would run past the bottom of the room moves up, as far as it must.
        oben = std::max(room.top(), std::min(m_platz->oben, room.bottom() + 1 - size.height()));
    }
    if (isVisible())
        m_platz = Platz{room, oben};
    m_tafel->setGeometry(QRect(room.x() + (room.width() - size.width()) / 2, oben, size.width(), size.height()));
}

bool AntwortDialog::hasActions() const
{
    for (int i = 0; i < m_aktionen->count(); ++i)
        if (const QWidget *w = m_aktionen->itemAt(i)->widget(); w && !w->isHidden())
            return true;
    return false;
}

QWidget *AntwortDialog::andereAktion(const QWidget *ausser) const
{
    for (int i = 0; i < m_aktionen->count(); ++i)
        if (QWidget *w = m_aktionen->itemAt(i)->widget();
            w && w != ausser && !w->isHidden() && w->focusPolicy() != Qt::NoFocus)
            return w;
    return nullptr;
}

QSize AntwortDialog::panelSize(const QSize &room) const
{
    const QMargins rand = m_tafel->layout()->contentsMargins();
    const int neben = rand.left() + rand.right() + 2 * m_tafel->frameWidth();
    const int breitester = std::max(room.width() - neben, 0);
    const QSize aktionen = m_aktionenZeile->isHidden() ? QSize() : m_aktionenZeile->sizeHint();
    // Text wraps at the panel's widest; content that cannot be narrower (a keyboard) keeps its own width.
    int breite = m_contentWidth.value_or(
        std::max(std::min(std::max(m_inhaltFlaeche->sizeHint().width(), aktionen.width()), kMaxWidth - neben),
                 std::max(m_inhaltFlaeche->minimumSizeHint().width(), aktionen.width())));
    breite = std::min(breite, breitester);

    int hoehe = rand.top() + rand.bottom() + 2 * m_tafel->frameWidth();
    if (!m_symbol->isHidden())
        hoehe += m_symbol->sizeHint().height() + kSpacing;
    if (!m_titel->isHidden())
        hoehe += heightAt(m_titel, breite) + kSpacing;
    hoehe += heightAt(m_inhaltFlaeche, breite);
    if (!m_aktionenZeile->isHidden())
        hoehe += kSpacing + aktionen.height();
    // A content that must scroll needs room for the scroll bar beside it.
    if (hoehe > room.height() && !m_contentWidth)
        breite = std::min(breite + m_flaeche->verticalScrollBar()->sizeHint().width(), breitester);
    return {breite + neben, std::min(hoehe, std::max(room.height(), 0))};
}

} // namespace tolvek
