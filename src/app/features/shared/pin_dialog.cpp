/*
 * Asks for a PIN and checks it against one profile or a list of guards. PinDialog collects and
 * validates the entry, promptPin turns it into an awaitable answer, and the two verify coroutines
 * first let unprotected cases through, then await that answer and compare it. A missing answer and
 * a wrong PIN both end in false, but a wrong PIN also raises a notice. Since the context widget
 * can vanish during the wait, nothing after it touches the raw pointer.
 */
#include "features/shared/pin_dialog.h"

#include "core/config/app_theme.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kBreite = 320;

// Holds the entry fields, a hidden error line and the two buttons. The OK button and submitting a
// field both go through submit(), which answers only with a valid entry.
class PinDialog final : public AntwortDialog
{
public:
    PinDialog(QWidget *context, const QString &title, bool confirm, Clock &clock, Scheduler &scheduler)
        : AntwortDialog(context, QStringLiteral("pin-dialog")), m_confirm(confirm)
    {
        const L l = L::of(this);
        setTitel(title);
        titel()->setObjectName(QStringLiteral("pin-titel"));
        setContentWidth(kBreite);

        m_pin = pinFeld(l.shPin(), true, clock, scheduler);
        m_pin->setObjectName(QStringLiteral("pin-feld"));
        inhalt()->addWidget(m_pin);
        if (confirm) {
            inhalt()->addSpacing(12);
            m_wiederholung = pinFeld(l.shPinRepeat(), false, clock, scheduler);
            m_wiederholung->setObjectName(QStringLiteral("pin-wiederholung"));
            inhalt()->addWidget(m_wiederholung);
        }
        m_fehler = textLabel(QString(), QStringLiteral("pin-fehler"), TextStyle::body, tafel(),
                             Qt::AlignLeft | Qt::AlignVCenter, AppAccent::errorColor());
        m_fehler->setContentsMargins(0, 8, 0, 0);
        m_fehler->hide();
        inhalt()->addWidget(m_fehler);

        QPushButton *abbrechen = addTextButton(l.actionCancel(), QStringLiteral("pin-abbrechen"));
        // Down from the fields lands on OK: a viewer who goes down to confirm must not throw the entry away.
        // Cancel stays beside it, one step to the left.
        setOnlyFromItsRow(abbrechen);
        auto *ok = new QPushButton(l.actionOk(), tafel());
        ok->setObjectName(QStringLiteral("pin-ok"));
        // A push button inside a QDialog is auto-default unless told otherwise, and Enter could
        // then press it from another control.
        ok->setAutoDefault(false);
        fuelle(ok);
        connect(ok, &QPushButton::clicked, this, [this] { submit(); });
        aktionen()->addWidget(ok);

        // A caller that goes away takes its dialog along, unanswered.
        closeWith(context);
    }

private:
    // Builds one masked field for at most four digits. Only the first field asks for autofocus, so
    // the repeat field does not compete for it.
    TvTextField *pinFeld(const QString &label, bool autofocus, Clock &clock, Scheduler &scheduler)
    {
        TvTextField::Optionen o;
        o.label = label;
        o.outlineRadius = 4;
        o.obscureText = true;
        o.keyboardType = Qt::ImhDigitsOnly;
        o.inputFilter = QRegularExpression(QStringLiteral("^[0-9]$"));
        o.maxLength = 4;
        o.textAlign = Qt::AlignCenter;
        QFont schrift = font();
        schrift.setPixelSize(24);
        schrift.setLetterSpacing(QFont::AbsoluteSpacing, 16);
        o.style = schrift;
        o.autofocus = autofocus;
        o.onSubmitted = [this](const QString &) { submit(); };
        return new TvTextField(std::move(o), this, clock, scheduler);
    }

    // Checks the form first and the repeat second: 12 gets the four-digit error, while 1234
    // repeated as 1243 or not repeated yet gets the mismatch. Each rejection returns before
    // waehle(), so the viewer can try again.
    void submit()
    {
        const QString pin = m_pin->text();
        // Four ASCII digits only: the on-screen keyboard bypasses the field's digit filter.
        static const QRegularExpression vierZiffern(QStringLiteral("^[0-9]{4}$"));
        const L l = L::of(this);
        if (!vierZiffern.match(pin).hasMatch()) {
            zeigeFehler(l.shPinFourDigits());
            return;
        }
        // m_confirm is tested first because the repeat field is null without it.
        if (m_confirm && m_wiederholung->text() != pin) {
            zeigeFehler(l.shPinMismatch());
            return;
        }
        waehle(pin);
    }

    void zeigeFehler(const QString &text)
    {
        m_fehler->setText(text);
        m_fehler->show();
    }

    bool m_confirm;
    TvTextField *m_pin;
    TvTextField *m_wiederholung = nullptr;
    QLabel *m_fehler;
};

// Shows the wrong-PIN notice, but only on a screen that is still there.
void falschePin(const QPointer<QWidget> &context)
{
    if (context)
        Messenger::instance().zeigen(L::of(context).shWrongPin());
}

} // namespace

QCoro::Task<std::optional<QString>> promptPin(QWidget *context, QString title, bool confirm, Clock &clock,
                                              Scheduler &scheduler)
{
    // A null context gives no answer at once, without building a dialog; callers cannot tell it
    // from a cancel.
    if (!context)
        co_return std::nullopt;
    auto *dialog = new PinDialog(context, title, confirm, clock, scheduler);
    std::optional<QString> pin = co_await AntwortDialog::oeffneUndWarte(dialog);
    co_return pin;
}

QCoro::Task<bool> verifyProfilePin(QWidget *context, Profile profile, Clock &clock, Scheduler &scheduler)
{
    if (!profile.hatPin())
        co_return true;
    if (!context)
        co_return false;
    // The wait can outlast the widget, so a QPointer is taken before it and reads null afterwards
    // if the screen is gone. The title is also built beforehand, while context can still be used.
    const QPointer<QWidget> screen = context;
    const QString title = L::of(context).shPinForProfile(profile.name);
    const std::optional<QString> pin = co_await promptPin(context, title, false, clock, scheduler);
    if (!pin)
        co_return false;
    if (profile.pinPasst(*pin))
        co_return true;
    falschePin(screen);
    co_return false;
}

QCoro::Task<bool> verifyAdultPin(QWidget *context, QList<Profile> guards, Clock &clock, Scheduler &scheduler)
{
    if (guards.isEmpty())
        co_return true;
    // A single guard takes the by-name route, which also returns true without a dialog if that
    // guard has no PIN.
    if (guards.size() == 1) {
        const Profile guard = guards.first();
        const bool ok = co_await verifyProfilePin(context, guard, clock, scheduler);
        co_return ok;
    }
    if (!context)
        co_return false;
    const QPointer<QWidget> screen = context;
    const QString title = L::of(context).kinderschutzPinTitel();
    const std::optional<QString> pin = co_await promptPin(context, title, false, clock, scheduler);
    if (!pin)
        co_return false;
    // One entry is compared with the whole list, so the viewer need not say whose PIN it is.
    if (pinOeffnet(*pin, guards))
        co_return true;
    falschePin(screen);
    co_return false;
}

} // namespace tolvek
