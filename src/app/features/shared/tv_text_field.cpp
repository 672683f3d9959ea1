#include "features/shared/tv_text_field.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/detached_task.h"
#include "features/shared/after_frame.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_tastatur.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QValidator>

namespace tolvek {

namespace {

// A key that types a visible character, not a shortcut; a blank stays the stop's activation key.
bool tipptZeichen(const QKeyEvent &key)
{
    const QString text = key.text();
    return !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace() &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// The inputs that hold addresses and numbers: their own direction is left to right.
constexpr Qt::InputMethodHints kLeftToRightInput = Qt::ImhUrlCharactersOnly | Qt::ImhEmailCharactersOnly |
                                                   Qt::ImhDigitsOnly | Qt::ImhFormattedNumbersOnly |
                                                   Qt::ImhDialableCharactersOnly;

// What typing may give: the length limit and the per-character filter. Text set as a whole passes unchecked,
// as a line edit never validates `setText`.
class Eingabefilter final : public QValidator
{
public:
    Eingabefilter(std::optional<QRegularExpression> zeichen, int maxLength, QObject *parent)
        : QValidator(parent), m_zeichen(std::move(zeichen)), m_maxLength(maxLength)
    {}

    State validate(QString &input, int &) const override
    {
        if (m_maxLength > 0 && input.size() > m_maxLength)
            return Invalid;
        if (m_zeichen)
            for (const QChar c : input)
                if (!m_zeichen->match(QString(c)).hasMatch())
                    return Invalid;
        return Acceptable;
    }

private:
    std::optional<QRegularExpression> m_zeichen;
    int m_maxLength;
};

bool istAktivierung(int key)
{
    return key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Space;
}

// Keys that move between controls, leave the field or open it: they are the stop's, not the editor's.
bool istStoppTaste(int key)
{
    return istAktivierung(key) || key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Up ||
           key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Escape ||
           key == Qt::Key_Enter || key == Qt::Key_Back;
}

// A key that edits a desktop line edit: a character, deleting, the caret's jumps and the editing shortcuts.
bool editiert(const QKeyEvent &key)
{
    const int k = key.key();
    if (istStoppTaste(k) || k == Qt::Key_unknown || (k >= Qt::Key_Shift && k <= Qt::Key_ScrollLock))
        return false;
    if (tipptZeichen(key) || k == Qt::Key_Backspace || k == Qt::Key_Delete || k == Qt::Key_Home || k == Qt::Key_End)
        return true;
    for (const QKeySequence::StandardKey kuerzel :
         {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo,
          QKeySequence::Redo, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord})
        if (key.matches(kuerzel))
            return true;
    return false;
}

} // namespace

TvTextField::TvTextField(Optionen optionen, QWidget *parent, Clock &clock, Scheduler &scheduler)
    : QWidget(parent), m_optionen(std::move(optionen)), m_clock(clock), m_scheduler(scheduler),
      m_outer(m_optionen.focusNode), m_ownOuter(!m_optionen.focusNode)
{
    auto *aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    if (m_ownOuter) {
        m_outer = new QWidget(this);
        m_outer->setObjectName(QStringLiteral("tv-field"));
    }
    aussen->addWidget(m_outer);
    m_outer->setFocusPolicy(Qt::StrongFocus);

    auto *innen = qobject_cast<QVBoxLayout *>(m_outer->layout());
    if (!innen) {
        innen = new QVBoxLayout(m_outer);
        innen->setContentsMargins(0, 0, 0, 0);
        innen->setSpacing(4);
    }
    if (!m_optionen.label.isEmpty()) {
        m_label = new TextLabel(m_optionen.label, m_outer);
        m_label->setObjectName(QStringLiteral("tv-field-label"));
        innen->addWidget(m_label);
    }
    m_inner = new QLineEdit(m_outer);
    m_inner->setObjectName(QStringLiteral("tv-field-edit"));
    // Only activation or a click enters the editor; the arrow keys stop on the outer widget.
    setSkipTraversal(m_inner);
    m_inner->setFocusPolicy(Qt::ClickFocus);
    m_inner->setPlaceholderText(m_optionen.hint);
    m_inner->setEchoMode(m_optionen.obscureText ? QLineEdit::Password : QLineEdit::Normal);
    m_inner->setInputMethodHints(m_optionen.keyboardType);
    // Addresses and numbers read left to right also where the interface runs right to left (Arabic).
    if (m_optionen.keyboardType & kLeftToRightInput)
        m_inner->setLayoutDirection(Qt::LeftToRight);
    m_inner->setAlignment(m_optionen.textAlign);
    if (m_optionen.style)
        m_inner->setFont(*m_optionen.style);
    if (m_optionen.inputFilter || m_optionen.maxLength > 0)
        m_inner->setValidator(new Eingabefilter(m_optionen.inputFilter, m_optionen.maxLength, m_inner));
    innen->addWidget(m_inner);
    setEnabled(m_optionen.enabled);

    connect(m_inner, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_optionen.onChanged)
            m_optionen.onChanged(text);
    });
    m_outer->installEventFilter(this);
    m_inner->installEventFilter(this);
    m_fokusVerbindung = connect(qApp, &QApplication::focusChanged, this, [this] { onFocusChanged(); });
    aussehen();
}

TvTextField::~TvTextField()
{
    // Deleting the parts moves the focus; nothing may reach this half-destroyed field then.
    disconnect(m_fokusVerbindung);
    // A caller's stop deleted first took the editor along.
    if (!m_outer)
        return;
    m_inner->removeEventFilter(this);
    m_outer->removeEventFilter(this);
    if (m_ownOuter)
        return;
    // The caller's stop lives on: take the field's parts out of it and hand it back unparented.
    delete m_label;
    delete m_inner;
    m_outer->setParent(nullptr);
}

QString TvTextField::text() const
{
    return m_inner->text();
}

void TvTextField::setText(const QString &text)
{
    m_inner->setText(text);
}

void TvTextField::setLabel(const QString &label)
{
    m_optionen.label = label;
    if (!m_label && !label.isEmpty() && m_outer) {
        m_label = new TextLabel(m_outer);
        m_label->setObjectName(QStringLiteral("tv-field-label"));
        if (auto *innen = qobject_cast<QVBoxLayout *>(m_outer->layout()))
            innen->insertWidget(0, m_label);
    }
    if (m_label) {
        m_label->setText(label);
        m_label->setVisible(!label.isEmpty());
    }
}

void TvTextField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_optionen.autofocus && !std::exchange(m_autofocusDone, true))
        afterFrame(this, [this] {
            if (m_outer)
                m_outer->setFocus(Qt::OtherFocusReason);
        });
}

bool TvTextField::eventFilter(QObject *watched, QEvent *event)
{
    const bool druck = event->type() == QEvent::KeyPress;
    const bool vorab = event->type() == QEvent::ShortcutOverride;
    if (!druck && !vorab)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const int k = key->key();
    const bool zeiger = !AppSettings::instance().tvMode;
    // With a pointer, what edits the text and reaches the stop (after a refused entry gave the focus back, say)
    // goes into the field with the caret, as on a desktop's line edit; its shortcuts (Ctrl+A) stay the field's.
    if (zeiger && watched == m_outer && QApplication::focusWidget() == m_outer && editiert(*key)) {
        if (vorab) {
            event->accept();
            return true;
        }
        m_inner->setFocus(Qt::OtherFocusReason);
        QCoreApplication::sendEvent(m_inner, event);
        return true;
    }
    // On a television, the remote's number keys type into a field of digits (a PIN) while its stop has the focus,
    // and the menu key opens the pad whatever the field holds.
    if (!zeiger && watched == m_outer && QApplication::focusWidget() == m_outer && ziffernFeld()) {
        if (k == Qt::Key_Backspace || (tipptZeichen(*key) && key->text().at(0).isDigit())) {
            if (druck)
                QCoreApplication::sendEvent(m_inner, event);
            event->accept();
            return true;
        }
        if (k == Qt::Key_Menu) {
            if (druck && !key->isAutoRepeat())
                startDetached(oeffneEigeneTastatur());
            event->accept();
            return true;
        }
    }
    // On a television, a character typed on a keyboard at a text field's stop opens the on-screen keyboard with it, so
    // that the rest of the word is typed there and nothing typed before it opened is lost.
    if (!zeiger && watched == m_outer && QApplication::focusWidget() == m_outer && !ziffernFeld() &&
        tipptZeichen(*key)) {
        if (druck)
            startDetached(oeffneEigeneTastatur(key->text()));
        event->accept();
        return true;
    }
    // Shift+Tab in the editor leaves the field backwards: from the stop, which would hand the focus straight back.
    if (zeiger && druck && watched == m_inner &&
        (k == Qt::Key_Backtab || (k == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier)))) {
        m_outer->setFocus(Qt::OtherFocusReason);
        QCoreApplication::sendEvent(m_outer, event);
        return true;
    }
    // Keys the editor leaves unhandled pass the stop too; only the stop's own focus counts there.
    const bool amStopp = watched == m_outer && QApplication::focusWidget() == m_outer && istAktivierung(k);
    // Up and down in the editor reach the stop as the editor's parent: inside an arrow-key group the application's
    // arrow guard passes them on before the editor's own filter sees them.
    const bool vomEditor =
        watched == m_outer && QApplication::focusWidget() == m_inner && (k == Qt::Key_Up || k == Qt::Key_Down);
    const bool imEditor =
        vomEditor || (watched == m_inner && (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Escape ||
                                             k == Qt::Key_Return || k == Qt::Key_Enter));
    if (!amStopp && !imEditor)
        return false;
    if (vorab) {
        event->accept();
        return true;
    }
    if (key->isAutoRepeat())
        return false;
    if (amStopp)
        activate();
    else if (k == Qt::Key_Return || k == Qt::Key_Enter)
        submitFromEditor();
    else {
        m_outer->setFocus(Qt::OtherFocusReason);
        if (k != Qt::Key_Escape)
            weiter(k == Qt::Key_Up ? FocusDirection::up : FocusDirection::down);
    }
    return true;
}

void TvTextField::activate()
{
    // The mode in effect now, not when the field was built.
    if (!AppSettings::instance().tvMode) {
        m_inner->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Digits the remote typed are confirmed by OK, as the pad's own OK would; the pad opens on an empty field.
    if (ziffernFeld() && !m_inner->text().isEmpty() &&
        (m_optionen.onSubmitted || m_optionen.textInputAction == TextInputAction::next)) {
        if (const auto onSubmitted = m_optionen.onSubmitted)
            onSubmitted(m_inner->text());
        else
            weiter(FocusDirection::down);
        return;
    }
    startDetached(oeffneEigeneTastatur());
}

QCoro::Task<> TvTextField::oeffneEigeneTastatur(QString getippt)
{
    const QPointer<TvTextField> self = this;
    const QString text = m_inner->text() + getippt;
    const bool obscure = m_optionen.obscureText;
    const std::optional<QString> label =
        m_optionen.label.isEmpty() ? std::nullopt : std::optional<QString>(m_optionen.label);
    const TvTastatur::Art art = ziffernFeld() ? TvTastatur::Art::ziffern : TvTastatur::Art::text;
    std::optional<QString> neu = co_await TvTastatur::zeigen(this, text, obscure, label, m_clock, m_scheduler, art);
    if (!self || !neu)
        co_return;
    setText(*neu);
    // A callback may close the screen and take the field along.
    const auto onSubmitted = m_optionen.onSubmitted;
    const TextInputAction aktion = m_optionen.textInputAction;
    if (const auto onChanged = m_optionen.onChanged)
        onChanged(*neu);
    if (onSubmitted)
        onSubmitted(*neu);
    else if (self && aktion == TextInputAction::next)
        weiter(FocusDirection::down);
}

bool TvTextField::ziffernFeld() const
{
    return m_optionen.keyboardType & Qt::ImhDigitsOnly;
}

void TvTextField::submitFromEditor()
{
    m_outer->setFocus(Qt::OtherFocusReason);
    if (const auto onSubmitted = m_optionen.onSubmitted) {
        onSubmitted(m_inner->text());
        return;
    }
    // With a pointer, Return in a dialog's field answers the dialog, as a desktop dialog's default button does.
    if (AntwortDialog *dialog = AppSettings::instance().tvMode ? nullptr : AntwortDialog::von(this);
        dialog && dialog->drueckeHauptknopf())
        return;
    if (m_optionen.textInputAction == TextInputAction::next)
        weiter(FocusDirection::down);
}

void TvTextField::weiter(FocusDirection direction, int tries)
{
    if (QApplication::focusWidget() == m_outer) {
        moveFocusDirectional(nullptr, direction);
        return;
    }
    // The focus comes back to the stop only after a closing dialog or a request has taken effect.
    if (tries > 0)
        afterFrame(this, [this, direction, tries] { weiter(direction, tries - 1); });
}

void TvTextField::onFocusChanged()
{
    QWidget *focus = QApplication::focusWidget();
    const bool focused = focus && (focus == m_outer || focus == m_inner);
    if (focused == m_focused)
        return;
    m_focused = focused;
    aussehen();
}

void TvTextField::aussehen()
{
    const qreal radius = focusOutlineRadius();
    if (m_focused) {
        const QColor primary = AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary();
        m_inner->setStyleSheet(QStringLiteral("QLineEdit { border: 3px solid %1; border-radius: %2px; padding: 4px; }")
                                   .arg(primary.name())
                                   .arg(radius));
    } else if (m_optionen.outlineRadius) {
        m_inner->setStyleSheet(
            QStringLiteral("QLineEdit { border: 1px solid palette(mid); border-radius: %1px; padding: 6px; }")
                .arg(radius));
    } else {
        m_inner->setStyleSheet(QString());
    }
}

} // namespace tolvek
