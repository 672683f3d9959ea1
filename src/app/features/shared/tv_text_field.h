#pragma once

#include "core/utils/clock.h"
#include "core/utils/scheduler.h"
#include "features/shared/focus_traversal.h"

#include <QCoro/QCoroTask>
#include <QFont>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace tolvek {

/// The one text field of every screen. The arrow keys of the remote control stop on the field without
/// entering it; OK (Select, Enter, Space) opens the on-screen keyboard in TV mode and puts the caret into the
/// editor in pointer mode. In TV mode a character typed on a keyboard at the stop opens the on-screen keyboard
/// with that character typed. A field of digits (a PIN) takes the remote's number keys as they are; OK there opens
/// the digit pad only while the field is empty and otherwise submits what it holds, the menu key opens the pad
/// at any time. While the caret is in the editor, up and down leave it and move on, Escape returns to the stop.
/// A 3-px outline in the accent colour marks the field while either part has the focus.
class TvTextField : public QWidget
{
    Q_OBJECT
public:
    enum class TextInputAction { none, next, done };

    struct Optionen
    {
        /// The focus stop; it belongs to the caller and outlives the field. None: the field's own ("tv-field").
        QWidget *focusNode = nullptr;
        /// The label above the text; also the on-screen keyboard's title.
        QString label;
        QString hint;
        /// The corner radius of an outlined border; none: no border of its own (the focus outline uses 12).
        std::optional<qreal> outlineRadius;
        bool obscureText = false;
        TextInputAction textInputAction = TextInputAction::none;
        std::function<void(const QString &)> onSubmitted;
        std::function<void(const QString &)> onChanged;
        /// Applied to the focus stop, not to the editor.
        bool autofocus = false;
        Qt::InputMethodHints keyboardType = Qt::ImhNone;
        /// Each typed character must match it (for example "[0-9]"); none lets everything through.
        std::optional<QRegularExpression> inputFilter;
        /// The most characters typing may give; 0 for no limit.
        int maxLength = 0;
        Qt::Alignment textAlign = Qt::AlignLeading;
        std::optional<QFont> style;
        bool enabled = true;
    };

    static constexpr int kWeiterVersuche = 10;

    explicit TvTextField(Optionen optionen, QWidget *parent = nullptr, Clock &clock = Clock::system(),
                         Scheduler &scheduler = Scheduler::system());
    ~TvTextField() override;

    QString text() const;
    /// Replaces the text as a whole, as the on-screen keyboard does: neither the filter nor the length limit
    /// applies.
    void setText(const QString &text);
    /// Replaces the label above the text (a change of language); an empty label removes it.
    void setLabel(const QString &label);

    QWidget *focusStop() const { return m_outer; }
    QLineEdit *editor() const { return m_inner; }
    /// The focus is on the stop or in the editor.
    bool isFocused() const { return m_focused; }
    /// The corner radius of the focus outline.
    qreal focusOutlineRadius() const { return m_optionen.outlineRadius.value_or(12); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void activate();
    /// Opens the on-screen keyboard on the field's text with `getippt` appended.
    QCoro::Task<> oeffneEigeneTastatur(QString getippt = {});
    void submitFromEditor();
    /// A field of digits (a PIN): the remote's number keys type into it, and its on-screen keyboard is the pad.
    bool ziffernFeld() const;
    void weiter(FocusDirection direction, int tries = kWeiterVersuche);
    void onFocusChanged();
    void aussehen();

    Optionen m_optionen;
    Clock &m_clock;
    Scheduler &m_scheduler;
    QPointer<QWidget> m_outer;
    bool m_ownOuter;
    QLabel *m_label = nullptr;
    QLineEdit *m_inner;
    bool m_focused = false;
    QMetaObject::Connection m_fokusVerbindung;
    bool m_autofocusDone = false;
};

} // namespace tolvek
