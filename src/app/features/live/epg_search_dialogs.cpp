/*
 * Holds the three dialogs of the guide's programme search: one asks for the title, one shows the
 * progress, one lists the hits. None of them searches; the first and the last answer with a string
 * through `waehle`, and the progress dialog is fed from outside through `setDone`. The hits sheet
 * answers a row number as text, which is a position in the `result.hits` it was given, so the
 * caller must look it up in that same list.
 */
#include "features/live/epg_search_dialogs.h"

#include "core/config/app_theme.h"
#include "features/live/epg_search_hits_model.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/lade_ring.h"
#include "features/shared/material_symbol.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvek {

namespace {

constexpr int kHitsWidth = 560;
// Used for the grid of the list and for its fixed height, which have to agree for whole rows to
// show.
constexpr int kHitHeight = 52;
// Further hits are reached by scrolling inside the list.
constexpr int kHitsShown = 7;

} // namespace

EpgSearchDialog::EpgSearchDialog(QWidget *requester) : AntwortDialog(requester, QStringLiteral("epg-search"))
{
    const L t = L::of(requester);
    setTitel(t.liveSearchProgramme());
    TvTextField::Optionen optionen;
    optionen.hint = t.liveTitleHint();
    optionen.autofocus = true;
    optionen.textInputAction = TvTextField::TextInputAction::done;
    // The text is answered as it was typed, even when empty; `EpgProgrammeSearch::normalise` is
    // where a query too short to search is told apart.
    optionen.onSubmitted = [this](const QString &text) { waehle(text); };
    m_field = new TvTextField(std::move(optionen), tafel());
    m_field->setObjectName(QStringLiteral("epg-search-field"));
    inhalt()->addWidget(m_field);
    addTextButton(t.actionCancel(), QStringLiteral("epg-search-cancel"));
    // Filled, but not a main button: the field keeps the focus it takes when the dialog opens.
    auto *search = new QPushButton(t.actionSearch(), tafel());
    search->setObjectName(QStringLiteral("epg-search-go"));
    search->setAutoDefault(false);
    search->setFocusPolicy(Qt::StrongFocus);
    fuelle(search);
    connect(search, &QPushButton::clicked, this, [this] { waehle(m_field->text()); });
    aktionen()->addWidget(search);
    m_field->focusStop()->setFocus(Qt::OtherFocusReason);
    closeWith(requester);
}

EpgSearchProgress::EpgSearchProgress(QWidget *requester, int total)
    : AntwortDialog(requester, QStringLiteral("epg-search-progress"), Closing::back)
{
    const L t = L::of(requester);
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    auto *ring = new LadeRing(tafel());
    ring->setFixedSize(32, 32);
    row->addWidget(ring);
    // Starts at 0 of `total`, so the dialog has its text before the first batch reports.
    m_text = textLabel(t.liveLoadingProgramme(0, total), QStringLiteral("epg-search-progress-text"), TextStyle::body,
                       tafel());
    row->addWidget(m_text, 1);
    inhalt()->addLayout(row);
    QPushButton *cancel = addTextButton(t.actionCancel(), QStringLiteral("epg-search-stop"));
    cancel->setFocus(Qt::OtherFocusReason);
    closeWith(requester);
}

void EpgSearchProgress::setDone(int done, int total)
{
    // The texts are looked up from the dialog itself, since the requester is not kept after
    // construction.
    m_text->setText(L::of(this).liveLoadingProgramme(done, total));
}

EpgSearchHitsSheet::EpgSearchHitsSheet(QWidget *requester, const EpgSearchResult &result, int searched, int total)
    : AntwortDialog(requester, QStringLiteral("epg-search-hits"))
{
    const L t = L::of(requester);
    setBottomSheet();
    setContentWidth(kHitsWidth);
    setTitel(t.liveSearchProgramme());
    // Stands before the early return for an empty result, so a sheet without hits is tied to its
    // requester too. The offer to search more also comes before that return, because a round
    // without hits may still leave channels to search.
    closeWith(requester);
    // Far from every channel of a long list is searched at once: the sheet says how many were, and offers more.
    if (searched < total) {
        inhalt()->addWidget(textLabel(t.liveChannelsSearched(searched, total), QStringLiteral("epg-search-searched"),
                                      TextStyle::caption, tafel()));
        QPushButton *more = addTextButton(t.liveSearchMoreChannels(), QStringLiteral("epg-search-more"));
        // `addTextButton` gives a button that acts on this dialog by itself, as the cancel button
        // of the progress dialog shows. That connection is removed, so a click answers `kMore` and
        // nothing else.
        disconnect(more, nullptr, this, nullptr);
        connect(more, &QPushButton::clicked, this, [this] { waehle(QString::fromLatin1(kMore)); });
    }
    if (result.hits.isEmpty()) {
        inhalt()->addWidget(
            textLabel(t.liveNoMatches(), QStringLiteral("epg-search-none"), TextStyle::body, tafel(), Qt::AlignCenter));
        // `m_list` stays null here, which is what `list()` then returns.
        return;
    }
    // `found` counts every hit, `hits` holds only those kept: with 730 found and 500 kept the line
    // names both numbers.
    if (result.found > result.hits.size())
        inhalt()->addWidget(textLabel(t.liveHitsShown(int(result.hits.size()), result.found),
                                      QStringLiteral("epg-search-capped"), TextStyle::caption, tafel()));
    m_list = new QListView(tafel());
    m_list->setObjectName(QStringLiteral("epg-search-list"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize({20, 20});
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A view does not own its model, so the list is made its parent and deletes it.
    m_list->setModel(new EpgSearchHitsModel(result.hits, m_list));
    // Three hits give 3 * 52 + 4 = 160 pixels; seven or more give 7 * 52 + 4 = 368.
    m_list->setFixedHeight(std::min(int(result.hits.size()), kHitsShown) * kHitHeight + 4);
    m_list->setGridSize({kHitsWidth, kHitHeight});
    // Gives the list a current line from the start, so that OK has a hit to choose at once. It
    // needs the model set above.
    m_list->setCurrentIndex(m_list->model()->index(0, 0));
    // A click, or OK on the current line (the application's rule for item views).
    const auto choose = [this](const QModelIndex &index) { waehle(QString::number(index.row())); };
    connect(m_list, &QAbstractItemView::clicked, this, choose);
    connect(m_list, &QAbstractItemView::activated, this, choose);
    inhalt()->addWidget(m_list);
    m_list->setFocus(Qt::OtherFocusReason);
}

} // namespace tolvek
