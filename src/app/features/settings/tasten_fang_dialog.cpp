#include "features/settings/tasten_fang_dialog.h"

#include "core/config/app_theme.h"
#include "features/shared/after_frame.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kBreite = 380;

/// Eats the repeats of a held key until it is let go: the dialog closes on the key's first press, and the repeats
/// that follow would otherwise move the focus on the page below. A fresh press or the release ends it.
class WiederholungSchlucken final : public QObject
{
public:
    explicit WiederholungSchlucken(int taste) : QObject(qApp), m_taste(taste) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        const auto *taste = static_cast<QKeyEvent *>(event);
        if (taste->key() != m_taste)
            return false;
        if (taste->isAutoRepeat())
            return true;
        deleteLater();
        return false;
    }

private:
    int m_taste;
};

/// The prompt: it keeps the focus and answers the dialog with the first key pressed.
class TastenPrompt final : public TextLabel
{
public:
    TastenPrompt(const QString &text, std::function<void(int)> gefangen, QWidget *parent)
        : TextLabel(parent), m_gefangen(std::move(gefangen))
    {
        setObjectName(QStringLiteral("tasten-fang-prompt"));
        setText(text);
        setWordWrap(true);
        setFont(textFont(TextStyle::body, font()));
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    bool event(QEvent *event) override
    {
        // Tab and the shortcuts would never reach the key handler otherwise.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        return TextLabel::event(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        event->accept();
        if (event->isAutoRepeat() || m_fertig)
            return;
        m_fertig = true;
        new WiederholungSchlucken(event->key());
        m_gefangen(event->key());
    }
    void keyReleaseEvent(QKeyEvent *event) override { event->accept(); }
    void focusOutEvent(QFocusEvent *event) override
    {
        TextLabel::focusOutEvent(event);
        // Nothing inside the dialog but Cancel may hold the focus, and Cancel is for the pointer.
        const QPointer<TastenPrompt> self(this);
        afterFrame(this, [self] {
            if (self && self->isVisible() && self->window()->isActiveWindow())
                self->setFocus(Qt::OtherFocusReason);
        });
    }

private:
    std::function<void(int)> m_gefangen;
    bool m_fertig = false;
};

/// The dialog: nothing closes it but Cancel, a click beside the panel, or a key.
class TastenFangDialog final : public AntwortDialog
{
public:
    TastenFangDialog(QWidget *context, const QString &aktion)
        : AntwortDialog(context, QStringLiteral("tasten-fang"), Closing::never)
    {
        const L l = L::of(this);
        setTitel(l.setLearnKeyTitle());
        setContentWidth(kBreite);
        m_prompt = new TastenPrompt(
            l.setLearnKeyPrompt(aktion), [this](int taste) { waehle(QString::number(taste)); }, tafel());
        inhalt()->addWidget(m_prompt);
        QPushButton *abbrechen = addTextButton(l.actionCancel(), QStringLiteral("tasten-fang-abbrechen"));
        // Cancel is for the pointer: the remote's OK is a key to learn.
        abbrechen->setFocusPolicy(Qt::NoFocus);
        // A dialog that nothing else closes needs its Cancel to close it.
        connect(abbrechen, &QPushButton::clicked, this, [this] { closeNow(); });
        closeWith(context);
    }

    TastenPrompt *prompt() const { return m_prompt; }

protected:
    bool event(QEvent *event) override
    {
        const bool ergebnis = AntwortDialog::event(event);
        if (event->type() == QEvent::Show) {
            const QPointer<TastenPrompt> prompt(m_prompt);
            afterFrame(this, [prompt] {
                if (prompt)
                    prompt->setFocus(Qt::OtherFocusReason);
            });
        }
        return ergebnis;
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (!tafel()->geometry().contains(event->position().toPoint())) {
            closeNow();
            return;
        }
        AntwortDialog::mousePressEvent(event);
    }

private:
    TastenPrompt *m_prompt;
};

} // namespace

QCoro::Task<std::optional<int>> tasteFangen(QWidget *context, QString aktion)
{
    auto *dialog = new TastenFangDialog(context, aktion);
    const std::optional<QString> antwort = co_await AntwortDialog::oeffneUndWarte(dialog);
    if (!antwort)
        co_return std::nullopt;
    co_return antwort->toInt();
}

} // namespace tolvek
