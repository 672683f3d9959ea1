/*
 * Composes the bottom sheets on top of `AntwortDialog`. `oeffnen` makes the dialog with its header
 * and divider and returns it; the caller then adds the entries with `eintrag`, which appear in the
 * order of the calls. A click on an entry hands its answer to the dialog, which is where the
 * caller gets it from.
 */
#include "features/shared/listen_blatt.h"

#include "core/config/app_theme.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/focus_ring.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "features/shared/trenn_linie.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace tolvek {

namespace {

constexpr int kBlattBreite = 480;

} // namespace

AntwortDialog *ListenBlatt::oeffnen(QWidget *requester, const QString &name, const QString &bereich,
                                    MaterialSymbol symbol, const QString &titel)
{
    auto *dialog = new AntwortDialog(requester, name);
    dialog->setBottomSheet();
    dialog->setContentWidth(kBlattBreite);
    auto *kopf = new QWidget(dialog->tafel());
    auto *zeile = new QHBoxLayout(kopf);
    zeile->setContentsMargins(0, 0, 0, 4);
    auto *bild = new QLabel(kopf);
    bild->setPixmap(materialPixmap(symbol, 24, AppAccent::textColor(), kopf->devicePixelRatioF()));
    zeile->addWidget(bild);
    auto *kopfzeile = new TextLabel(kopf);
    kopfzeile->setObjectName(bereich + QStringLiteral("-blatt-titel"));
    // Plain text shows a title containing markup characters as it is written.
    kopfzeile->setTextFormat(Qt::PlainText);
    kopfzeile->setFont(textFont(TextStyle::heading, kopfzeile->font()));
    // Measured with the font set just above, so the font has to come first. The title gets 480 -
    // 40 = 440 pixels, the rest is for the 24 pixel symbol and the gaps.
    kopfzeile->setText(kopfzeile->fontMetrics().elidedText(titel, Qt::ElideRight, kBlattBreite - 40));
    zeile->addWidget(kopfzeile, 1);
    dialog->inhalt()->addWidget(kopf);
    dialog->inhalt()->addWidget(trennLinie(Qt::Horizontal, dialog->tafel()));
    dialog->closeWith(requester);
    return dialog;
}

void ListenBlatt::eintrag(AntwortDialog *dialog, const QString &bereich, const QString &antwort,
                          MaterialSymbol symbol, const QString &text, const QString &unterzeile)
{
    // Without `unterzeile` there is no line break, so the button stays one line high.
    auto *knopf = new QPushButton(unterzeile.isEmpty() ? text : text + QLatin1Char('\n') + unterzeile,
                                  dialog->tafel());
    // The area "vod" and the answer "resume" give "vod-blatt-resume".
    knopf->setObjectName(bereich + QStringLiteral("-blatt-") + antwort);
    knopf->setFocusPolicy(Qt::StrongFocus);
    knopf->setFlat(true);
    knopf->setStyleSheet(QStringLiteral("text-align: left; padding: 10px 12px;"));
    setSymbol(knopf, symbol);
    // The dialog is the connection's context, so the connection ends with it, and the answer is
    // captured by value because the parameter is gone by the time of the click.
    QObject::connect(knopf, &QPushButton::clicked, dialog, [dialog, antwort] { dialog->waehle(antwort); });
    dialog->inhalt()->addWidget(new FocusRing(knopf, dialog->tafel()));
}

} // namespace tolvek
