#include "features/support/lange_nachricht.h"

#include "core/config/app_theme.h"
#include "core/utils/detached_task.h"
#include "features/shared/antwort_dialog.h"
#include "l10n/app_localizations.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tolvek {

namespace {

/// A paragraph the view lays out in one piece; a longer one is broken at its last space before this length.
constexpr qsizetype kAbsatz = 1000;
constexpr int kAnsichtHoehe = 260;

/// `text` with a line break wherever a paragraph would run longer than `kAbsatz`: the view lays out paragraph by
/// paragraph, only those in sight.
QString inAbsaetzen(const QString &text)
{
    QString aus;
    aus.reserve(text.size() + text.size() / kAbsatz + 1);
    qsizetype anfang = 0;
    while (anfang < text.size()) {
        const qsizetype umbruch = text.indexOf(QLatin1Char('\n'), anfang);
        const qsizetype ende = umbruch < 0 ? text.size() : umbruch;
        if (ende - anfang <= kAbsatz) {
            aus += QStringView(text).mid(anfang, ende - anfang + (umbruch < 0 ? 0 : 1));
            anfang = ende + 1;
            continue;
        }
        qsizetype schnitt = text.lastIndexOf(QLatin1Char(' '), anfang + kAbsatz);
        if (schnitt <= anfang)
            schnitt = anfang + kAbsatz;
        // Never between the halves of a character outside the basic plane.
        if (text.at(schnitt - 1).isHighSurrogate())
            --schnitt;
        aus += QStringView(text).mid(anfang, schnitt - anfang);
        aus += QLatin1Char('\n');
        anfang = text.at(schnitt) == QLatin1Char(' ') ? schnitt + 1 : schnitt;
    }
    return aus;
}

} // namespace

QString gekappt(const QString &text, qsizetype hoechstens)
{
    if (text.size() <= hoechstens)
        return text;
    qsizetype ende = hoechstens;
    if (text.at(ende - 1).isHighSurrogate())
        --ende;
    return QStringView(text).left(ende).trimmed().toString() + QChar(0x2026);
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
    ansicht->setPlainText(inAbsaetzen(text));
    dialog->inhalt()->addWidget(ansicht);
    dialog->addMainButton(l.actionClose(), QStringLiteral("ganze-nachricht-zu"), QStringLiteral("zu"));
    dialog->closeWith(requester);
    startDetached([](AntwortDialog *d) -> QCoro::Task<> { co_await AntwortDialog::oeffneUndWarte(d); }(dialog));
}

} // namespace tolvek
