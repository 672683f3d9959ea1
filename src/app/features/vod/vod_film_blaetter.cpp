#include "features/vod/vod_film_blaetter.h"

#include "core/config/app_theme.h"
#include "core/models/vod_item.h"
#include "core/profiles/profile_manager.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/focus_ring.h"
#include "features/shared/material_symbol.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "features/shared/trenn_linie.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace tolvek {

namespace {

constexpr int kBlattBreite = 480;

AntwortDialog *blatt(QWidget *requester, const QString &name, const VodItem &film)
{
    auto *dialog = new AntwortDialog(requester, name);
    dialog->setBottomSheet();
    dialog->setContentWidth(kBlattBreite);
    auto *kopf = new QWidget(dialog->tafel());
    auto *zeile = new QHBoxLayout(kopf);
    zeile->setContentsMargins(0, 0, 0, 4);
    auto *symbol = new QLabel(kopf);
    symbol->setPixmap(materialPixmap(MaterialSymbol::movie, 24, AppAccent::textColor(), kopf->devicePixelRatioF()));
    zeile->addWidget(symbol);
    auto *titel = new TextLabel(kopf);
    titel->setObjectName(QStringLiteral("vod-blatt-titel"));
    titel->setTextFormat(Qt::PlainText);
    titel->setFont(textFont(TextStyle::heading, titel->font()));
    titel->setText(titel->fontMetrics().elidedText(film.title(), Qt::ElideRight, kBlattBreite - 40));
    zeile->addWidget(titel, 1);
    dialog->inhalt()->addWidget(kopf);
    dialog->inhalt()->addWidget(trennLinie(Qt::Horizontal, dialog->tafel()));
    dialog->closeWith(requester);
    return dialog;
}

void eintrag(AntwortDialog *dialog, const QString &antwort, MaterialSymbol symbol, const QString &text)
{
    auto *knopf = new QPushButton(text, dialog->tafel());
    knopf->setObjectName(QStringLiteral("vod-blatt-") + antwort);
    knopf->setFocusPolicy(Qt::StrongFocus);
    knopf->setFlat(true);
    knopf->setStyleSheet(QStringLiteral("text-align: left; padding: 10px 12px;"));
    setSymbol(knopf, symbol);
    QObject::connect(knopf, &QPushButton::clicked, dialog, [dialog, antwort] { dialog->waehle(antwort); });
    dialog->inhalt()->addWidget(new FocusRing(knopf, dialog->tafel()));
}

void merkenEintrag(AntwortDialog *dialog, const VodItem &film, const L &l)
{
    const bool gemerkt = ProfileManager::instance().isGemerkt(QStringLiteral("vod"), film.streamId());
    eintrag(dialog, VodFilmBlatt::kMerken, gemerkt ? MaterialSymbol::bookmark : MaterialSymbol::bookmarkBorder,
            gemerkt ? l.gemNichtMehrMerken() : l.gemMerken());
}

} // namespace

AntwortDialog *VodFilmBlatt::merken(QWidget *requester, const VodItem &film)
{
    AntwortDialog *dialog = blatt(requester, QStringLiteral("vod-merken-blatt"), film);
    merkenEintrag(dialog, film, L::of(dialog));
    return dialog;
}

AntwortDialog *VodFilmBlatt::resume(QWidget *requester, const VodItem &film)
{
    AntwortDialog *dialog = blatt(requester, QStringLiteral("vod-resume-blatt"), film);
    const L l = L::of(dialog);
    eintrag(dialog, kWeiter, MaterialSymbol::playArrow, l.continueWatching());
    eintrag(dialog, kVonVorn, MaterialSymbol::replay, l.vsPlayFromStart());
    eintrag(dialog, kEntfernen, MaterialSymbol::deleteBin, l.vsRemoveFromContinue());
    merkenEintrag(dialog, film, l);
    return dialog;
}

} // namespace tolvek
