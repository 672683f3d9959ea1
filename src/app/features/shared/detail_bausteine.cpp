/*
 * Builds the small widgets that detail pages assemble into bars and fact rows; the fact row reuses
 * the plain text line for its label.
 */
#include "features/shared/detail_bausteine.h"

#include "features/shared/text_label.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace tolvek {

QToolButton *leistenKnopf(const QString &name, QWidget *parent)
{
    auto *knopf = new QToolButton(parent);
    knopf->setObjectName(name);
    knopf->setFocusPolicy(Qt::StrongFocus);
    knopf->setAutoRaise(true);
    knopf->setIconSize(QSize(28, 28));
    return knopf;
}

TextLabel *textZeile(const QString &name, TextStyle stil, QWidget *parent)
{
    auto *zeile = new TextLabel(parent);
    zeile->setObjectName(name);
    zeile->setTextFormat(Qt::PlainText);
    zeile->setFont(textFont(stil, zeile->font()));
    return zeile;
}

// The parent must not be null: its pixel ratio decides how finely the symbol is drawn. The label's
// name derives from the row's, so "vod-laufzeit" holds "vod-laufzeit-text". Hiding the returned
// box hides symbol and text together.
QWidget *faktZeile(const QString &name, MaterialSymbol symbol, const QColor &farbe, TextLabel **text, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    auto *reihe = new QHBoxLayout(box);
    reihe->setContentsMargins(0, 0, 0, 0);
    reihe->setSpacing(4);
    auto *zeichen = new TextLabel(box);
    zeichen->setPixmap(materialPixmap(symbol, 18, farbe, parent->devicePixelRatioF()));
    reihe->addWidget(zeichen);
    *text = textZeile(name + QStringLiteral("-text"), TextStyle::body, box);
    reihe->addWidget(*text);
    return box;
}

} // namespace tolvek
