/*
 * Builds a page's toolbar out of widgets and returns the three pointers that later steps need.
 * seitenLeiste lays out an optional arrow, the title and an empty action row; leistenKnopf then
 * fills that row, so it needs a struct that seitenLeiste returned. The title's text is left for
 * the caller to set.
 */
#include "features/shared/seiten_leiste.h"

#include "core/config/app_theme.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_focus_scope.h"
#include "root/navigator.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace tolvek {

namespace {

constexpr int kLeistenHoehe = 56;

} // namespace

SeitenLeiste seitenLeiste(QWidget *seite, const QString &name, bool zurueck)
{
    SeitenLeiste out;
    // A scope, so that the buttons pass the arrows on to the page instead of moving the Tab focus themselves.
    out.leiste = new TvFocusScope(seite);
    out.leiste->setObjectName(name + QStringLiteral("-leiste"));
    out.leiste->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::titleBar));
    // Without this attribute Qt leaves out the style sheet's background on custom QWidget
    // subclasses.
    out.leiste->setAttribute(Qt::WA_StyledBackground);
    out.leiste->setFixedHeight(kLeistenHoehe);
    auto *zeile = new QHBoxLayout(out.leiste);
    zeile->setContentsMargins(zurueck ? 8 : 16, 0, 8, 0);
    zeile->setSpacing(8);
    if (zurueck) {
        auto *pfeil = new QToolButton(out.leiste);
        pfeil->setObjectName(name + QStringLiteral("-zurueck"));
        pfeil->setAutoRaise(true);
        pfeil->setIconSize({24, 24});
        setSymbol(pfeil, MaterialSymbol::arrowBack);
        // The remote's Back key leaves the page; the arrow is for the pointer.
        pfeil->setFocusPolicy(Qt::NoFocus);
        setSkipTraversal(pfeil);
        // With the page as context the connection ends when the page is destroyed, so the captured
        // pointer stays valid. The check for the top keeps a click from popping a different page.
        QObject::connect(pfeil, &QToolButton::clicked, seite, [seite] {
            if (Navigator::instance().top() == seite)
                Navigator::instance().pop();
        });
        zeile->addWidget(pfeil);
    }
    out.titel = new TextLabel(out.leiste);
    out.titel->setObjectName(name + QStringLiteral("-titel"));
    out.titel->setTextFormat(Qt::PlainText);
    out.titel->setFont(textFont(TextStyle::title, out.titel->font()));
    // The stretch of 1 gives the title the spare width and so pushes the actions to the trailing
    // edge.
    zeile->addWidget(out.titel, 1);
    out.aktionen = new QHBoxLayout;
    out.aktionen->setSpacing(4);
    zeile->addLayout(out.aktionen);
    return out;
}

QPushButton *leistenKnopf(const SeitenLeiste &leiste, const QString &name, MaterialSymbol symbol)
{
    auto *knopf = new QPushButton(leiste.leiste);
    knopf->setObjectName(name);
    knopf->setIcon(materialIcon(symbol, AppAccent::textColor()));
    knopf->setIconSize({24, 24});
    knopf->setFlat(true);
    knopf->setProperty(kFocusRingProperty, true);
    // Each button goes behind the earlier ones, so the order of calls is the order on screen.
    leiste.aktionen->addWidget(new FocusRing(knopf, leiste.leiste));
    return knopf;
}

} // namespace tolvek
