#pragma once

#include "features/search/global_search_state.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace tolvek {

class PlakatAbruf;
class Scheduler;
class SearchResultModel;
class TvTextField;
class XtreamClient;
struct VodDetailUmgebung;

/// What the search screen works with; empty members take the program's own.
struct GlobalSearchUmgebung
{
    GlobalSearchState::Suche suche;
    std::function<QCoro::Task<QList<LiveChannel>>()> alleSender;
    /// Drops the search's cached lists when the user leaves the area.
    std::function<void()> vergessen;
    Scheduler *scheduler = nullptr;
    /// What a film page opened from a hit works with.
    std::function<VodDetailUmgebung()> filmUmgebung;
};

/// The search area of the home shell: one field searches the films, series and live channels of the access, the
/// broadcaster library, the private library and the recordings at once; the hits come grouped by area, and a hit
/// opens the page that fits it. In TV mode the focus comes back into the results when that page closes.
class GlobalSearchScreen : public QWidget
{
    Q_OBJECT
public:
    explicit GlobalSearchScreen(QWidget *parent = nullptr);
    explicit GlobalSearchScreen(GlobalSearchUmgebung umgebung, QWidget *parent = nullptr);
    ~GlobalSearchScreen() override;

    GlobalSearchState &state() const { return *m_state; }
    QListView *ergebnisse() const { return m_liste; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void auffrischen();
    void texteSetzen();
    QCoro::Task<> oeffnen(SearchHit hit);
    /// The live player over every live hit, starting at `sender`.
    QCoro::Task<std::function<QWidget *(QWidget *)>> senderSeite(LiveChannel sender);
    XtreamClient &serienZugang();

    GlobalSearchUmgebung m_umgebung;
    GlobalSearchState *m_state;
    std::unique_ptr<XtreamClient> m_serienZugang;
    QPushButton *m_nochmal = nullptr;
    TvTextField *m_feld = nullptr;
    QToolButton *m_leeren = nullptr;
    QStackedWidget *m_stapel = nullptr;
    QLabel *m_hinweis = nullptr;
    QListView *m_liste = nullptr;
    SearchResultModel *m_model = nullptr;
    PlakatAbruf *m_plakate = nullptr;
};

} // namespace tolvek
