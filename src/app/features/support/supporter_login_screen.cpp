/*
 * Collects the sign-in data and sends it through anmelden(), which the button and the submit
 * action of the password and code fields all start. m_beschaeftigt lets one attempt run at a time
 * and also drives the ring on the button. The service answers with an error text or with nothing
 * for success, and says separately whether it needs a one-time code. The code field exists from
 * the start but stays hidden until then, so the first attempt usually goes out with an empty code
 * and a later one carries it.
 */
#include "features/support/supporter_login_screen.h"

#include "core/config/app_theme.h"
#include "core/support/support_service.h"
#include "core/utils/detached_task.h"
#include "features/shared/focus_ring.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/lade_ring.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_text_field.h"
#include "features/support/support_symbole.h"
#include "features/support/supporter_inbox_screen.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace tolvek {

SupporterLoginScreen::SupporterLoginScreen(QWidget *parent) : SettingsPage(QStringLiteral("supporter-login"), parent)
{
    setFocusPolicy(Qt::ClickFocus);
    const L &l = L::of(this);
    setTitle(l.supSupporterMode());
    QVBoxLayout *spalte = nullptr;
    body()->addWidget(scrollingColumn(spalte));
    spalte->parentWidget()->setMaximumWidth(kBreite);
    spalte->setSpacing(12);

    auto *symbol = new QLabel(this);
    symbol->setPixmap(materialPixmap(kSymbolSupportAgent, 56, AppAccent::textColor(), devicePixelRatioF()));
    spalte->addWidget(symbol, 0, Qt::AlignHCenter);

    // Shared by the password and the code field. The submitted text is ignored, since anmelden()
    // reads all the fields itself.
    const auto anmeldenBeiAbschicken = [this](const QString &) { startDetached(anmelden()); };
    TvTextField::Optionen user;
    user.label = l.setFieldUsername();
    user.outlineRadius = 12;
    user.autofocus = true;
    user.keyboardType = Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText;
    user.textInputAction = TvTextField::TextInputAction::next;
    m_user = new TvTextField(std::move(user), this);
    m_user->focusStop()->setObjectName(QStringLiteral("supporter-login-user"));
    spalte->addWidget(m_user);

    TvTextField::Optionen passwort;
    passwort.label = l.setbVpnPasswordLabel();
    passwort.outlineRadius = 12;
    passwort.obscureText = true;
    passwort.textInputAction = TvTextField::TextInputAction::done;
    passwort.onSubmitted = anmeldenBeiAbschicken;
    m_passwort = new TvTextField(std::move(passwort), this);
    m_passwort->focusStop()->setObjectName(QStringLiteral("supporter-login-passwort"));
    spalte->addWidget(m_passwort);

    TvTextField::Optionen code;
    code.label = l.supOtpLabel();
    code.hint = QStringLiteral("000000");
    code.outlineRadius = 12;
    code.keyboardType = Qt::ImhDigitsOnly;
    // The pattern matches exactly one digit: "7" passes, "12" as a whole would not. It therefore
    // fits a check of single characters, while the length of the code is limited by maxLength.
    code.inputFilter = QRegularExpression(QStringLiteral("^[0-9]$"));
    code.maxLength = 6;
    code.textInputAction = TvTextField::TextInputAction::done;
    code.onSubmitted = anmeldenBeiAbschicken;
    m_code = new TvTextField(std::move(code), this);
    m_code->focusStop()->setObjectName(QStringLiteral("supporter-login-code"));
    m_code->hide();
    spalte->addWidget(m_code);

    auto *laufzeitZeile = new QHBoxLayout;
    laufzeitZeile->addWidget(
        textLabel(l.supStayLoggedIn(), QStringLiteral("supporter-login-laufzeit-text"), TextStyle::body, this), 1);
    m_laufzeit = new QComboBox(this);
    m_laufzeit->setObjectName(QStringLiteral("supporter-login-laufzeit"));
    // Each entry shows a translated text and carries the server's value as its data, so choosing
    // the text for "12h" sends "12h". A value without a case of its own gets the session text, so
    // a new lifetime needs a branch here too. The first entry, "session", is preselected, as a
    // combo box selects the first item it receives.
    for (const QString &wert : kLaufzeiten) {
        const QString text = wert == QLatin1String("1h")    ? l.supTtl1h()
                             : wert == QLatin1String("6h")  ? l.supTtl6h()
                             : wert == QLatin1String("12h") ? l.supTtl12h()
                             : wert == QLatin1String("1d")  ? l.supTtl1d()
                                                            : l.supTtlSession();
        m_laufzeit->addItem(text, wert);
    }
    // Without this the combo box would get its keys directly and eventFilter() would not see them.
    m_laufzeit->installEventFilter(this);
    laufzeitZeile->addWidget(new FocusRing(m_laufzeit, this));
    spalte->addLayout(laufzeitZeile);

    m_fehler = textLabel({}, QStringLiteral("supporter-login-fehler"), TextStyle::body, this, Qt::AlignCenter,
                         AppAccent::errorColor());
    m_fehler->hide();
    spalte->addWidget(m_fehler);

    m_knopf = new QPushButton(l.supLogin(), this);
    m_knopf->setObjectName(QStringLiteral("supporter-login-anmelden"));
    m_knopf->setAutoDefault(false);
    m_knopf->setMinimumHeight(44);
    fuelle(m_knopf);
    connect(m_knopf, &QPushButton::clicked, this, [this] { startDetached(anmelden()); });
    // The layout sits on the button itself, so the ring appears in its middle, where
    // setBeschaeftigt() clears the text for it.
    auto *knopfMitte = new QHBoxLayout(m_knopf);
    knopfMitte->setContentsMargins(0, 0, 0, 0);
    m_ring = new LadeRing(m_knopf, 3);
    m_ring->setFixedSize(24, 24);
    m_ring->hide();
    knopfMitte->addWidget(m_ring, 0, Qt::AlignCenter);
    spalte->addWidget(m_knopf);
}

bool SupporterLoginScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The remote's OK opens the list of lifetimes; the arrows inside it choose.
    if (watched == m_laufzeit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select) {
            m_laufzeit->showPopup();
            // Consumes the key, so that the combo box does not handle it a second time. Other keys
            // go on to the base class and reach the box as usual.
            return true;
        }
    }
    return SettingsPage::eventFilter(watched, event);
}

// Flag, button text and ring change together here. The button stays enabled, so presses during an
// attempt still arrive and are turned away by the check in anmelden().
void SupporterLoginScreen::setBeschaeftigt(bool an)
{
    m_beschaeftigt = an;
    m_knopf->setText(an ? QString() : L::of(this).supLogin());
    m_ring->setVisible(an);
}

QCoro::Task<> SupporterLoginScreen::anmelden()
{
    if (m_beschaeftigt)
        co_return;
    const QPointer<SupporterLoginScreen> selbst(this);
    setBeschaeftigt(true);
    m_fehler->hide();
    SupportService &dienst = SupportService::instance();
    // Name and code are trimmed, since blanks around them are typing slips; the password goes out
    // as typed, because blanks may belong to it.
    QCoro::Task<std::optional<QString>> anmeldung = dienst.supporterLogin(
        m_user->text().trimmed(), m_passwort->text(), m_code->text().trimmed(), m_laufzeit->currentData().toString());
    const std::optional<QString> fehler = co_await std::move(anmeldung);
    if (!selbst)
        co_return;
    setBeschaeftigt(false);
    // Comes before the error check because the request for a code can arrive together with an
    // error text, and the return below would then leave the field hidden. The focus moves only
    // when the field appears, so a later refusal leaves it where it is.
    if (dienst.otpNeeded() && !m_code->isVisible()) {
        m_code->show();
        m_code->focusStop()->setFocus(Qt::OtherFocusReason);
    }
    if (fehler) {
        m_fehler->setText(*fehler);
        m_fehler->show();
        co_return;
    }
    // Replacing takes this page off the navigator, so Back from the inbox does not lead to the
    // sign-in; no member is used after this.
    Navigator::instance().replace(this, [](QWidget *parent) { return new SupporterInboxScreen(parent); });
}

} // namespace tolvek
