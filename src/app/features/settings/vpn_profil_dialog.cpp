/*
 * Asks for the data of a VPN profile in a dialog and returns the finished profile, or nothing if
 * the user did not save or left the configuration empty. bearbeiten() builds the fields, waits for
 * the answer and makes the profile from a copy of the fields taken when Save was pressed. While
 * the dialog is open, dateiLaden() can fill the configuration from a file, which dateiLesen()
 * reads on a worker thread. Nothing is written to the store here; that is left to the caller.
 */
#include "features/settings/vpn_profil_dialog.h"

#include "core/config/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/vpn/vpn_store.h"
#include "features/settings/file_browser_screen.h"
#include "features/settings/settings_symbole.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/focus_ring.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>

namespace tolvek::VpnProfilDialog {

namespace {

constexpr int kBreite = 480;
// Text rows the configuration field shows at once; longer text scrolls.
constexpr int kZeilen = 6;
// The answer the Save button gives. bearbeiten() treats every other answer as a cancel.
const QString kSpeichern = QStringLiteral("speichern");

/// What the dialog held when Save was pressed; the fields go with the dialog.
struct Eingabe
{
    QString name;
    QString ovpn;
    QString user;
    QString passwort;
};

/// The configuration field keeps the arrows inside its text; on its first line up, on its last line down leave it,
/// as from every other stop of the dialog.
class OvpnFeld final : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    // A block is a line of the text, not a row on the screen: if the first line wraps to three
    // rows, Up leaves the field from any of them. In a text of one line, or none, both arrows
    // leave.
    void keyPressEvent(QKeyEvent *event) override
    {
        const QTextCursor cursor = textCursor();
        if (event->key() == Qt::Key_Up && cursor.block() == document()->firstBlock()) {
            focusPreviousChild();
            return;
        }
        if (event->key() == Qt::Key_Down && cursor.block() == document()->lastBlock()) {
            focusNextChild();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
};

// The wall clock in microseconds, written in base 36 to keep it short: 1 000 000 becomes "lfls".
// Two ids differ as long as the clock has moved on between the calls.
QString neueId()
{
    const auto jetzt = std::chrono::system_clock::now().time_since_epoch();
    return QString::number(std::chrono::duration_cast<std::chrono::microseconds>(jetzt).count(), 36);
}

// Lets the user pick a file and puts its text into the configuration field. Dialog and fields come
// as QPointer because the dialog may be gone after either of the two waits.
QCoro::Task<> dateiLaden(QPointer<AntwortDialog> dialog, QPointer<TvTextField> name, QPointer<QPlainTextEdit> ovpn,
                         QPointer<QLabel> fehler)
{
    const L t = L::of(dialog);
    // The browser is a page beneath the dialog's layer: the dialog steps aside until a file is chosen.
    dialog->hide();
    QCoro::Task<std::optional<QString>> wahl = FileBrowserScreen::waehlen(
        {QStringLiteral("ovpn"), QStringLiteral("conf"), QStringLiteral("txt")}, t.setbVpnPickOvpn(), false);
    const std::optional<QString> pfad = co_await std::move(wahl);
    if (!dialog)
        co_return;
    // Shown again before the choice is looked at, so the dialog also returns when the browser was
    // left without a file.
    dialog->show();
    if (!pfad)
        co_return;
    const QString datei = *pfad;
    // Read on a worker thread so that a slow drive does not hold up the interface. The lambda owns
    // a copy of the path and touches no widget.
    QFuture<std::optional<QString>> lesen = QtConcurrent::run([datei] { return dateiLesen(datei); });
    const std::optional<QString> text = co_await lesen;
    // This second wait can outlast the dialog too, so everything used below is checked anew.
    if (!dialog || !name || !ovpn || !fehler)
        co_return;
    // In the dialog, not as a notice of the window: that would lie beneath the dialog's dimming.
    fehler->setText(text ? QString() : t.setbFileNotReadable());
    fehler->setVisible(!text);
    if (!text)
        co_return;
    // Replaces the whole configuration, and only after a successful read; a failed one leaves the
    // typed text alone. The name is filled in only while it is blank, so one already typed is
    // kept.
    ovpn->setPlainText(*text);
    if (name->text().trimmed().isEmpty())
        name->setText(nameAusDatei(datei));
}

// No submit handler is set, so finishing a field does not save the profile; that takes the Save
// button.
TvTextField *textFeld(const QString &label, const QString &name, bool verdeckt, QWidget *parent)
{
    TvTextField::Optionen optionen;
    optionen.label = label;
    optionen.outlineRadius = 4;
    optionen.obscureText = verdeckt;
    optionen.textInputAction = TvTextField::TextInputAction::next;
    auto *feld = new TvTextField(std::move(optionen), parent);
    feld->setObjectName(name);
    return feld;
}

} // namespace

// Gives nothing for a file that cannot be opened or read, exceeds kDateiMax or is not valid UTF-8.
// An empty file is no failure and gives an empty text.
std::optional<QString> dateiLesen(const QString &pfad)
{
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly) || datei.size() > kDateiMax)
        return std::nullopt;
    // One byte more than allowed tells a file that grew since its size was asked.
    const QByteArray inhalt = datei.read(kDateiMax + 1);
    // read() may return part of the data when an error occurs, so the error state is asked as well
    // as the size.
    if (inhalt.size() > kDateiMax || datei.error() != QFileDevice::NoError)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    // decode() converts only when its result is assigned to a string, so hasError() has to be
    // asked after this line.
    QString text = utf8.decode(inhalt);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

// Drops only the .ovpn ending, in any case: "Home.OVPN" becomes "Home", while "home.conf" stays
// whole. The 5 is the length of that ending.
QString nameAusDatei(const QString &pfad)
{
    QString name = QFileInfo(pfad).fileName();
    if (name.endsWith(QStringLiteral(".ovpn"), Qt::CaseInsensitive))
        name.chop(5);
    return name;
}

// With a profile given the dialog edits it, without one it adds a new one. The profile is held by
// value, so it is still there after the wait.
QCoro::Task<std::optional<VpnProfile>> bearbeiten(QWidget *anfrager, std::optional<VpnProfile> profil)
{
    const L t = L::of(anfrager);
    auto *dialog = new AntwortDialog(anfrager, QStringLiteral("vpn-dialog"));
    dialog->setTitel(profil ? t.setbVpnEdit() : t.setbVpnAdd());
    dialog->setContentWidth(kBreite);
    QWidget *tafel = dialog->tafel();

    auto *name = textFeld(t.setbVpnNameExample(), QStringLiteral("vpn-name"), false, tafel);
    name->setText(profil ? profil->name : QString());
    dialog->inhalt()->addWidget(name);

    auto *laden = new QPushButton(t.setbVpnLoadOvpn(), tafel);
    laden->setObjectName(QStringLiteral("vpn-laden"));
    // Keeps Return in another field from pressing this button as the dialog's default.
    laden->setAutoDefault(false);
    laden->setFocusPolicy(Qt::StrongFocus);
    setSymbol(laden, kSymbolFolder);
    dialog->inhalt()->addWidget(new FocusRing(laden, tafel), 0, Qt::AlignLeading);
    QLabel *fehler = textLabel({}, QStringLiteral("vpn-datei-fehler"), TextStyle::caption, tafel,
                               Qt::AlignLeading | Qt::AlignVCenter, AppAccent::errorColor());
    fehler->setWordWrap(true);
    // Takes no room until dateiLaden() has a failed read to report.
    fehler->hide();
    dialog->inhalt()->addWidget(fehler);

    dialog->inhalt()->addWidget(
        textLabel(t.setbVpnOvpnConfigLabel(), QStringLiteral("vpn-ovpn-label"), TextStyle::caption, tafel));
    auto *ovpn = new OvpnFeld(tafel);
    ovpn->setObjectName(QStringLiteral("vpn-ovpn"));
    ovpn->setPlainText(profil ? profil->ovpn : QString());
    // Tab moves on to the next stop instead of putting a tab into the text.
    ovpn->setTabChangesFocus(true);
    const int zeile = ovpn->fontMetrics().lineSpacing();
    // Rows plus the document margin and the frame, each above and below: with a line spacing of
    // 20, a margin of 4 and a frame of 1 this is 120 + 8 + 2 = 130.
    ovpn->setFixedHeight(kZeilen * zeile + 2 * int(ovpn->document()->documentMargin()) + 2 * ovpn->frameWidth());
    dialog->inhalt()->addWidget(new FocusRing(ovpn, tafel, 4));

    auto *user = textFeld(t.setbVpnUserLabel(), QStringLiteral("vpn-user"), false, tafel);
    user->setText(profil ? profil->username : QString());
    dialog->inhalt()->addWidget(user);
    auto *passwort = textFeld(t.setbVpnPasswordLabel(), QStringLiteral("vpn-passwort"), true, tafel);
    passwort->setText(profil ? profil->password : QString());
    dialog->inhalt()->addWidget(passwort);
    // Only a profile that already exists can have a stored password that the store reports as
    // unreadable.
    if (profil && VpnStore::instance().passwortUnlesbar(profil->id)) {
        QLabel *hinweis =
            textLabel(t.setbVpnPasswortUnlesbar(), QStringLiteral("vpn-passwort-hinweis"), TextStyle::caption, tafel);
        hinweis->setWordWrap(true);
        hinweis->setMaximumHeight(4 * hinweis->fontMetrics().lineSpacing() + 4);
        dialog->inhalt()->addWidget(hinweis);
    }

    QObject::connect(laden, &QPushButton::clicked, dialog, [dialog, name, ovpn, fehler] {
        startDetached(dateiLaden(QPointer<AntwortDialog>(dialog), QPointer<TvTextField>(name),
                                 QPointer<QPlainTextEdit>(ovpn), QPointer<QLabel>(fehler)));
    });

    // Shared between the click handler, which fills it, and this coroutine, which reads it after
    // the dialog has closed.
    auto eingabe = std::make_shared<Eingabe>();
    dialog->addTextButton(t.actionCancel(), QStringLiteral("vpn-abbrechen"));
    // Filled, but not a main button: the name field keeps the focus it takes when the dialog opens.
    auto *speichern = new QPushButton(t.actionSave(), tafel);
    speichern->setObjectName(QStringLiteral("vpn-speichern"));
    speichern->setAutoDefault(false);
    speichern->setFocusPolicy(Qt::StrongFocus);
    fuelle(speichern);
    QObject::connect(speichern, &QPushButton::clicked, dialog, [dialog, eingabe, name, ovpn, user, passwort] {
        *eingabe = {name->text(), ovpn->toPlainText(), user->text(), passwort->text()};
        dialog->waehle(kSpeichern);
    });
    dialog->aktionen()->addWidget(speichern);
    name->focusStop()->setFocus(Qt::OtherFocusReason);
    dialog->closeWith(anfrager);

    const std::optional<QString> antwort = co_await AntwortDialog::oeffneUndWarte(dialog);
    // An empty configuration looks the same to the caller as a cancel. Comparing the optional
    // directly also covers a dialog that closed without an answer.
    if (antwort != kSpeichern || eingabe->ovpn.trimmed().isEmpty())
        co_return std::nullopt;
    VpnProfile neu;
    // An edited profile keeps its id, so the caller can tell which one it replaces.
    neu.id = profil ? profil->id : neueId();
    // A blank name falls back to "VPN", so the profile never goes out without one.
    neu.name = eingabe->name.trimmed().isEmpty() ? QStringLiteral("VPN") : eingabe->name.trimmed();
    neu.ovpn = eingabe->ovpn.trimmed();
    neu.username = eingabe->user.trimmed();
    // Not trimmed, unlike the other entries: blanks at the ends may belong to the password.
    neu.password = eingabe->passwort;
    co_return neu;
}

} // namespace tolvek::VpnProfilDialog
