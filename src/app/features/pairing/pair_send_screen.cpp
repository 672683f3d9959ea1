/*
 * Keeps an input view and a done view in one scrolling column and shows one of them at a time. The
 * button and the field's submit both start senden(), which awaits the service and records the
 * outcome in m_sendet, m_fertig and m_fehler. aktualisieren() turns these flags into texts,
 * visibility and the button's state, so it has to run after a change to them. The page may be
 * destroyed while the service is still working, so senden() checks that it still exists before it
 * touches a member again.
 */
#include "features/pairing/pair_send_screen.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/detached_task.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/lade_ring.h"
#include "features/shared/material_symbol.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_focus_scope.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace tolvek {

namespace {

constexpr int kPairSendCodePixel = 22;
constexpr int kPairSendRingPixel = 20;
constexpr int kPairSendHaken = 96;

// Typed letters become capitals, as the code is shown on the other device.
class PairGrossbuchstaben final : public QValidator
{
public:
    using QValidator::QValidator;
    // Returning Acceptable for any input means that the validator rewrites but never rejects:
    // "ab1c" becomes "AB1C", and an empty text passes too.
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

PairSendScreen::PairSendScreen(QWidget *parent, PairService &service)
    : SettingsPage(QStringLiteral("pair-send"), parent), m_service(service)
{
    QVBoxLayout *spalte = nullptr;
    // Inside a scope the scroll area lets the arrows pass on to the page, which moves the focus.
    auto *bereich = new TvFocusScope(this);
    auto *bereichSpalte = new QVBoxLayout(bereich);
    bereichSpalte->setContentsMargins(0, 0, 0, 0);
    // scrollingColumn() hands its column back through spalte, which is null until then; both views
    // are added to it further down.
    bereichSpalte->addWidget(scrollingColumn(spalte));
    body()->addWidget(bereich);

    m_eingabe = new QWidget(this);
    auto *eingabe = new QVBoxLayout(m_eingabe);
    eingabe->setContentsMargins(0, 0, 0, 0);
    eingabe->setSpacing(16);
    m_intro = textLabel({}, QStringLiteral("pair-send-intro"), TextStyle::body, m_eingabe, Qt::AlignCenter);
    eingabe->addWidget(m_intro);

    TvTextField::Optionen optionen;
    optionen.label = L::of(this).supPairCodeLabel();
    optionen.hint = L::of(this).supPairCodeHint();
    optionen.outlineRadius = 12;
    optionen.textInputAction = TvTextField::TextInputAction::done;
    QFont schrift = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    schrift.setPixelSize(kPairSendCodePixel);
    schrift.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    optionen.style = schrift;
    optionen.onSubmitted = [this](const QString &text) { startDetached(senden(text)); };
    // Comparing first ends the loop that setText() could start by reporting its own change: "ab"
    // is replaced by "AB", and "AB" passes untouched.
    optionen.onChanged = [this](const QString &text) {
        // The on-screen keyboard hands its text over whole, past the editor's validator.
        if (text != text.toUpper())
            m_feld->setText(text.toUpper());
    };
    // Both handlers in optionen reach m_feld through the captured page when they run, so they can
    // be written before the field exists.
    m_feld = new TvTextField(std::move(optionen), m_eingabe);
    m_feld->focusStop()->setObjectName(QStringLiteral("pair-code-field"));
    m_feld->editor()->setValidator(new PairGrossbuchstaben(m_feld->editor()));
    eingabe->addWidget(m_feld);

    m_fehlerText = textLabel({}, QStringLiteral("pair-send-error"), TextStyle::body, m_eingabe, Qt::AlignCenter,
                             AppAccent::errorColor());
    eingabe->addWidget(m_fehlerText);

    m_senden = new QPushButton(m_eingabe);
    m_senden->setObjectName(QStringLiteral("pair-send-button"));
    fuelle(m_senden);
    m_senden->setMinimumHeight(44);
    // The ring lies inside the button, centred where the label is drawn; aktualisieren() empties
    // the label while the ring shows, so the two do not overlap.
    auto *knopfZeile = new QHBoxLayout(m_senden);
    knopfZeile->setContentsMargins(0, 0, 0, 0);
    m_ring = new LadeRing(m_senden);
    m_ring->setObjectName(QStringLiteral("pair-send-ring"));
    m_ring->setFixedSize(kPairSendRingPixel, kPairSendRingPixel);
    knopfZeile->addWidget(m_ring, 0, Qt::AlignCenter);
    connect(m_senden, &QPushButton::clicked, this, [this] { startDetached(senden(m_feld->text())); });
    eingabe->addWidget(m_senden);
    spalte->addWidget(m_eingabe);

    m_erledigt = new QWidget(this);
    auto *erledigt = new QVBoxLayout(m_erledigt);
    erledigt->setContentsMargins(0, 24, 0, 0);
    erledigt->setSpacing(16);
    auto *haken = new TextLabel(m_erledigt);
    haken->setObjectName(QStringLiteral("pair-sent-check"));
    haken->setAlignment(Qt::AlignCenter);
    haken->setPixmap(materialPixmap(MaterialSymbol::check, kPairSendHaken,
                                    AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary(),
                                    devicePixelRatioF()));
    erledigt->addWidget(haken);
    m_erledigtText = textLabel({}, QStringLiteral("pair-sent-done"), TextStyle::heading, m_erledigt, Qt::AlignCenter);
    erledigt->addWidget(m_erledigtText);
    m_fertigKnopf = new QPushButton(m_erledigt);
    m_fertigKnopf->setObjectName(QStringLiteral("pair-sent-close"));
    fuelle(m_fertigKnopf);
    m_fertigKnopf->setMinimumHeight(44);
    connect(m_fertigKnopf, &QPushButton::clicked, this, [this] {
        // pop() takes no page argument, so this check keeps a late click from closing a page that
        // has since come to lie on top.
        if (Navigator::instance().top() == this)
            Navigator::instance().pop();
    });
    erledigt->addWidget(m_fertigKnopf, 0, Qt::AlignHCenter);
    spalte->addWidget(m_erledigt);

    // Fills in the texts left empty above and hides the done view; it touches widgets of both
    // views, so it has to follow their creation.
    aktualisieren();
    // The field waits for the user's choice: on a remote OK would open the keyboard at once.
    focusWithFirstFrame(this);
}

// Steps in only while the page itself holds the focus and the input view is visible. Once a child
// has the focus, or the done view is shown, arrows take the normal way through SettingsPage.
void PairSendScreen::keyPressEvent(QKeyEvent *event)
{
    // Nothing is focused on opening; the first arrow of the remote enters the page at its code field.
    if (hasFocus() && directionOfKey(event->key()) && m_feld->isVisible()) {
        m_feld->focusStop()->setFocus(Qt::OtherFocusReason);
        event->accept();
        return;
    }
    SettingsPage::keyPressEvent(event);
}

void PairSendScreen::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    // Running the full update is enough for a new language, as it sets the title and the labels
    // again; an error already shown keeps the service's wording.
    if (event->type() == QEvent::LanguageChange)
        aktualisieren();
}

// Takes the text by value, so that the coroutine owns it after the handler that started it has
// returned.
QCoro::Task<> PairSendScreen::senden(QString text)
{
    // Disabling the button does not stop the field's submit, so a second start during a running
    // send, or after a successful one, has to end here.
    if (m_sendet || m_fertig)
        co_return;
    // Has to be read before aktualisieren() disables the button, because a disabled widget loses
    // the focus.
    const bool knopfHatteFokus = m_senden->hasFocus();
    m_sendet = true;
    m_fehler.reset();
    aktualisieren();
    const QPointer<PairSendScreen> self = this;
    const std::optional<QString> fehler = co_await m_service.send(std::move(text));
    if (!self)
        co_return;
    m_sendet = false;
    m_fehler = fehler;
    // The service reports success by returning no text. Any string, even an empty one, counts as a
    // failure and keeps the input view open.
    m_fertig = !fehler;
    aktualisieren();
    // Disabling the button moved the focus on; it comes back to where the user pressed.
    if (m_fertig)
        focusWithFirstFrame(m_fertigKnopf);
    else if (knopfHatteFokus)
        m_senden->setFocus(Qt::OtherFocusReason);
}

void PairSendScreen::aktualisieren()
{
    const L texte = L::of(this);
    setTitle(texte.supSendTitle());
    m_intro->setText(texte.supSendIntro());
    m_feld->setLabel(texte.supPairCodeLabel());
    m_feld->editor()->setPlaceholderText(texte.supPairCodeHint());
    m_fehlerText->setText(m_fehler.value_or(QString()));
    m_fehlerText->setVisible(m_fehler.has_value());
    m_senden->setEnabled(!m_sendet);
    m_senden->setText(m_sendet ? QString() : texte.supSendCreds());
    m_ring->setVisible(m_sendet);
    m_eingabe->setVisible(!m_fertig);
    m_erledigt->setVisible(m_fertig);
    m_erledigtText->setText(texte.supSentDone());
    m_fertigKnopf->setText(texte.supDone());
}

} // namespace tolvek
