/*
 * Builds the category form, waits for its answer and hands the entered values back; saving them is
 * left to the caller. One coroutine does it all: it fills the dialog from the given category or
 * with defaults, then suspends. The confirm handler copies the fields into a local of the
 * suspended coroutine, and only the answer text decides afterwards whether that copy is returned.
 */
#include "features/library/category_dialog.h"

#include "core/config/app_theme.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/focus_ring.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/text_label.h"
#include "features/shared/trenn_linie.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

const QString kKategorieJa = QStringLiteral("ja");
constexpr int kKategorieDialogBreite = 420;

} // namespace

QString kategorieArtText(const L &l, PrivateKind kind)
{
    // Video leaves the switch by break, so a value outside the enumeration gets the video name too
    // and the function always returns a text.
    switch (kind) {
    case PrivateKind::series:
        return l.libkindSeries();
    case PrivateKind::image:
        return l.libkindImage();
    case PrivateKind::video:
        break;
    }
    return l.libkindVideo();
}

QCoro::Task<std::optional<KategorieAngaben>> kategorieDialog(QWidget *anfrager,
                                                             std::optional<PrivateCategory> kategorie)
{
    const L l = L::of(anfrager);
    auto *dialog = new AntwortDialog(anfrager, QStringLiteral("kategorie-dialog"));
    dialog->setTitel(kategorie ? l.libeditCategory() : l.libnewCategory());
    dialog->setContentWidth(kKategorieDialogBreite);
    QWidget *tafel = dialog->tafel();

    TvTextField::Optionen feldOptionen;
    feldOptionen.label = l.setFieldName();
    feldOptionen.hint = l.libnameHint();
    feldOptionen.autofocus = true;
    auto *feld = new TvTextField(feldOptionen, tafel);
    feld->focusStop()->setObjectName(QStringLiteral("kategorie-name"));
    if (kategorie)
        feld->setText(kategorie->name);
    dialog->inhalt()->addWidget(feld);
    dialog->inhalt()->addSpacing(8);
    dialog->inhalt()->addWidget(
        textLabel(l.libcontentKind(), QStringLiteral("kategorie-art-titel"), TextStyle::caption, tafel));

    auto *arten = new QButtonGroup(dialog);
    const PrivateKind start = kategorie ? kategorie->kind : PrivateKind::video;
    for (PrivateKind kind : {PrivateKind::video, PrivateKind::series, PrivateKind::image}) {
        auto *zeile = new QRadioButton(kategorieArtText(l, kind), tafel);
        zeile->setObjectName(QStringLiteral("kategorie-art-%1").arg(int(kind)));
        zeile->setProperty(kFocusRingProperty, true);
        zeile->setChecked(kind == start);
        // The button's id is the number of its kind, which lets the confirm handler cast
        // checkedId() straight back. One kind is checked from the start and the group is
        // exclusive, so there is always an id to read.
        arten->addButton(zeile, int(kind));
        dialog->inhalt()->addWidget(new FocusRing(zeile, tafel));
    }
    dialog->inhalt()->addWidget(trennLinie(Qt::Horizontal, tafel));
    auto *erwachsen = new QCheckBox(l.libadultOnly(), tafel);
    erwachsen->setObjectName(QStringLiteral("kategorie-erwachsen"));
    erwachsen->setProperty(kFocusRingProperty, true);
    // A new category starts unticked; the flag is read only when a category was given.
    erwachsen->setChecked(kategorie && kategorie->adult);
    dialog->inhalt()->addWidget(new FocusRing(erwachsen, tafel));
    dialog->inhalt()->addWidget(
        textLabel(l.libadultOnlyHint(), QStringLiteral("kategorie-erwachsen-hinweis"), TextStyle::caption, tafel));

    dialog->addTextButton(l.actionCancel(), QStringLiteral("kategorie-abbrechen"));
    // The confirm button of its own: it must do nothing while the name is blank. The answer is read before the
    // dialog goes (it is deleted once it answered).
    KategorieAngaben angaben;
    // angaben is captured by reference: it lives in the coroutine's frame, which stays suspended
    // while the dialog is open.
    auto *ok = new FokusKnopf(
        kategorie ? l.actionSave() : l.setbCreate(),
        [dialog, feld, arten, erwachsen, &angaben] {
            // A name of spaces only becomes empty here and leaves the dialog open without an
            // answer; " Urlaub " is returned as "Urlaub".
            const QString name = feld->text().trimmed();
            if (name.isEmpty())
                return;
            // The values must be stored before waehle(), because that call gives the answer the
            // coroutine waits for.
            angaben = {erwachsen->isChecked(), PrivateKind(arten->checkedId()), name};
            dialog->waehle(kKategorieJa);
        },
        tafel);
    ok->setObjectName(QStringLiteral("kategorie-ok"));
    // Qt can press an auto-default button when Enter is hit elsewhere in a dialog; this one is to
    // be pressed itself.
    ok->setAutoDefault(false);
    // The QPointer makes the callback yield null, not a dangling pointer, once the field is gone.
    ok->setStellvertreter([stopp = QPointer<QWidget>(feld->focusStop())] { return stopp.data(); });
    dialog->aktionen()->addWidget(ok);
    dialog->closeWith(anfrager);

    const std::optional<QString> antwort = co_await AntwortDialog::oeffneUndWarte(dialog);
    // An empty optional differs from every string, so a dialog that closes without an answer also
    // ends here.
    if (antwort != kKategorieJa)
        co_return std::nullopt;
    co_return angaben;
}

} // namespace tolvek
