/*
 * Builds a dialog from a text, a code field and two buttons, opens it and waits in a coroutine for
 * its answer. Submitting the field and pressing the main button both end in waehle() with the text
 * in capitals, so either way gives the same result.
 */
#include "features/support/anbieter_code_dialog.h"

#include "core/config/app_theme.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace tolvek {

QCoro::Task<std::optional<QString>> anbieterCodeFragen(QWidget *requester)
{
    auto *dialog = new AntwortDialog(requester, QStringLiteral("support-verbinden"));
    // The coroutine runs up to its first co_await within the call itself, so `requester` and `l`
    // are used only while the caller is still there.
    const L &l = L::of(requester);
    dialog->setTitel(l.supAttachTitle());
    QColor gedaempft = AppAccent::textColor();
    gedaempft.setAlphaF(0.7f);
    dialog->inhalt()->addWidget(textLabel(l.supAttachIntro(), QStringLiteral("support-verbinden-text"), TextStyle::body,
                                          dialog->tafel(), Qt::AlignLeft | Qt::AlignVCenter, gedaempft));
    dialog->inhalt()->addSpacing(12);

    const QPointer<AntwortDialog> d(dialog);
    TvTextField::Optionen optionen;
    optionen.hint = l.supAttachCodeHint();
    optionen.outlineRadius = 12;
    optionen.keyboardType = Qt::ImhUppercaseOnly | Qt::ImhNoPredictiveText;
    optionen.textInputAction = TvTextField::TextInputAction::done;
    // The callbacks hold the dialog through a QPointer, so a submit after its deletion does
    // nothing.
    optionen.onSubmitted = [d](const QString &text) {
        if (d)
            d->waehle(text.toUpper());
    };
    auto *feld = new TvTextField(std::move(optionen), dialog->tafel());
    feld->focusStop()->setObjectName(QStringLiteral("support-verbinden-code"));
    // Codes are written in capitals, also when the on-screen keyboard gives small letters.
    QObject::connect(feld->editor(), &QLineEdit::textChanged, feld, [feld](const QString &text) {
        // Setting the text emits textChanged again; the comparison ends that loop. "ab1" becomes
        // "AB1", and the pass for "AB1" changes nothing.
        const QString gross = text.toUpper();
        if (gross != text)
            feld->setText(gross);
    });
    dialog->inhalt()->addWidget(feld);

    dialog->addTextButton(l.actionCancel(), QStringLiteral("support-verbinden-abbrechen"));
    FokusKnopf *verbinden = dialog->addMainButton(l.supAttachConnect(), QStringLiteral("support-verbinden-ok"), {});
    verbinden->setOnPress([d, feld] {
        if (d)
            d->waehle(feld->text().toUpper());
    });
    // The field is the first stop: the code is what the dialog is for.
    verbinden->setStellvertreter([feld] { return feld->focusStop(); });
    dialog->closeWith(requester);
    auto antwort = AntwortDialog::oeffneUndWarte(dialog);
    co_return co_await antwort;
}

} // namespace tolvek
