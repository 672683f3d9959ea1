#include "features/support/lange_nachricht.h"

#include "core/config/app_theme.h"
#include "core/utils/detached_task.h"
#include "features/shared/after_frame.h"
#include "features/shared/antwort_dialog.h"
#include "l10n/app_localizations.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

namespace tolvek {

namespace {

/// A paragraph the view lays out in one piece; a longer one is broken at its last space before this length.
constexpr qsizetype kAbsatz = 1000;
/// About how much of the text the view takes per turn of the event loop: a whole message at once would hold the
/// interface thread for seconds.
constexpr qsizetype kStueck = 20'000;
constexpr int kAnsichtHoehe = 260;

/// Appends the paragraph that begins at `anfang` to `aus`, ended by a line break unless it ends the text: up to the
/// text's next line break, or where a paragraph would run longer than `kAbsatz` at its last space (anywhere when it
/// has none, but never between the halves of a character). Answers where the next paragraph begins. Looks at no
/// more than `kAbsatz` + 1 characters.
qsizetype absatzAnhaengen(QStringView text, qsizetype anfang, QString &aus)
{
    const QStringView rest = text.sliced(anfang);
    const QStringView fenster = rest.left(kAbsatz + 1);
    if (const qsizetype umbruch = fenster.indexOf(QLatin1Char('\n')); umbruch >= 0) {
        aus += fenster.left(umbruch + 1);
        return anfang + umbruch + 1;
    }
    if (rest.size() <= kAbsatz) {
        aus += rest;
        return text.size();
    }
    qsizetype schnitt = fenster.lastIndexOf(QLatin1Char(' '));
    if (schnitt <= 0) {
        schnitt = kAbsatz;
        if (rest.at(schnitt - 1).isHighSurrogate())
            --schnitt;
    }
    aus += rest.left(schnitt);
    aus += QLatin1Char('\n');
    return anfang + (rest.at(schnitt) == QLatin1Char(' ') ? schnitt + 1 : schnitt);
}

/// Appends the next piece of `text` from `anfang` on to the view, whole paragraphs of about `kStueck` characters,
/// and comes back after the frame for the rest while the view lives.
void weiterLaden(QPlainTextEdit *ansicht, const QString &text, qsizetype anfang)
{
    QString stueck;
    stueck.reserve(kStueck + kAbsatz + 1);
    while (anfang < text.size() && stueck.size() < kStueck)
        anfang = absatzAnhaengen(text, anfang, stueck);
    QTextCursor ende(ansicht->document());
    ende.movePosition(QTextCursor::End);
    ende.insertText(stueck);
    if (anfang < text.size())
        afterFrame(ansicht, [ansicht, text, anfang] { weiterLaden(ansicht, text, anfang); });
}

} // namespace

QString einzeilig(QStringView text, qsizetype hoechstens)
{
    QString aus;
    aus.reserve(hoechstens + 1);
    bool luecke = false;
    for (qsizetype i = 0; i < text.size() && aus.size() <= hoechstens; ++i) {
        const QChar zeichen = text.at(i);
        if (zeichen.isSpace()) {
            luecke = !aus.isEmpty();
            continue;
        }
        if (luecke)
            aus += QLatin1Char(' ');
        luecke = false;
        aus += zeichen;
    }
    if (aus.size() <= hoechstens)
        return aus;
    aus.truncate(hoechstens - 1);
    while (!aus.isEmpty() && (aus.back().isSpace() || aus.back().isHighSurrogate()))
        aus.chop(1);
    return aus + QChar(0x2026);
}

QString ueberbreiteGekuerzt(const QString &text, const QFontMetrics &schrift, int breite)
{
    QString aus;
    aus.reserve(text.size());
    qsizetype anfang = 0;
    while (anfang < text.size()) {
        if (text.at(anfang).isSpace()) {
            aus += text.at(anfang++);
            continue;
        }
        qsizetype ende = anfang;
        while (ende < text.size() && !text.at(ende).isSpace())
            ++ende;
        const QString wort = text.sliced(anfang, ende - anfang);
        // Only a run that could be too wide is measured.
        const bool zuBreit =
            wort.size() * qsizetype(schrift.maxWidth()) > breite && schrift.horizontalAdvance(wort) > breite;
        aus += zuBreit ? schrift.elidedText(wort, Qt::ElideRight, breite) : wort;
        anfang = ende;
    }
    return aus;
}

void ganzeNachrichtZeigen(QWidget *requester, const QString &text)
{
    auto *dialog = new AntwortDialog(requester, QStringLiteral("ganze-nachricht"));
    const L &l = L::of(requester);
    dialog->setContentWidth(AntwortDialog::kMaxWidth);
    auto *ansicht = new QPlainTextEdit(dialog->tafel());
    ansicht->setObjectName(QStringLiteral("ganze-nachricht-text"));
    ansicht->setReadOnly(true);
    ansicht->setTextInteractionFlags(Qt::NoTextInteraction);
    ansicht->setFocusPolicy(Qt::StrongFocus);
    ansicht->setFrameShape(QFrame::NoFrame);
    ansicht->setFont(textFont(TextStyle::body));
    ansicht->setFixedHeight(kAnsichtHoehe);
    ansicht->viewport()->setAutoFillBackground(false);
    ansicht->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    // Only the paragraphs in sight are laid out; the rest of the text follows piece by piece.
    ansicht->document()->setUndoRedoEnabled(false);
    weiterLaden(ansicht, text, 0);
    dialog->inhalt()->addWidget(ansicht);
    dialog->addMainButton(l.actionClose(), QStringLiteral("ganze-nachricht-zu"), QStringLiteral("zu"));
    dialog->closeWith(requester);
    startDetached([](AntwortDialog *d) -> QCoro::Task<> { co_await AntwortDialog::oeffneUndWarte(d); }(dialog));
}

} // namespace tolvek
