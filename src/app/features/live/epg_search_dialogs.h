#pragma once

#include "features/live/epg_programme_search.h"
#include "features/shared/antwort_dialog.h"

class QLabel;
class QListView;

namespace tolvek {

class TvTextField;

/// Asks for the title to search the guide for: answers the field's text with the search button or when the field
/// is submitted; none when cancelled.
class EpgSearchDialog final : public AntwortDialog
{
public:
    explicit EpgSearchDialog(QWidget *requester);

    TvTextField *field() const { return m_field; }

private:
    TvTextField *m_field;
};

/// Shows how far the search has come; a tap beside it leaves it open. Its cancel button and Back close it
/// unanswered.
class EpgSearchProgress final : public AntwortDialog
{
public:
    EpgSearchProgress(QWidget *requester, int total);

    void setDone(int done, int total);

private:
    QLabel *m_text;
};

/// The hits of a search as a sheet, one line per programme, by start; answers the chosen hit's position in the
/// list, or shows that nothing was found. While channels are left unsearched it says how many were searched and
/// offers to search more, answering `kMore`.
class EpgSearchHitsSheet final : public AntwortDialog
{
public:
    static constexpr const char *kMore = "more";

    EpgSearchHitsSheet(QWidget *requester, const EpgSearchResult &result, int searched, int total);

    /// None when there are no hits.
    QListView *list() const { return m_list; }

private:
    QListView *m_list = nullptr;
};

} // namespace tolvek
