#pragma once

#include "features/shared/katalog_list_screen.h"
#include "features/vod/vod_list_state.h"

#include <functional>

class QLabel;

namespace tolvek {

class VodFilmGrid;
struct VodDetailUmgebung;

/// The films area of the home shell on the common list screen: the films' grid, the collector line under the count,
/// the name of a category while it loads, the film detail page and the films' sheets (`VodListState`).
class VodListScreen : public KatalogListScreen
{
    Q_OBJECT
public:
    explicit VodListScreen(QWidget *parent = nullptr);
    /// For tests: the lists' source and the timers.
    VodListScreen(VodQuelle quelle, Scheduler &scheduler, Clock &clock, QWidget *parent = nullptr);
    ~VodListScreen() override;

    VodListState *state() const { return m_state; }
    VodFilmGrid *grid() const { return m_grid; }
    QLabel *categoryLine() const { return statusLine(); }

    /// For tests: the surroundings of the detail pages this screen opens; unset, the program's own.
    void setDetailUmgebung(std::function<VodDetailUmgebung()> umgebung) { m_detailUmgebung = std::move(umgebung); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    VodListScreen(VodListState *state, VodFilmGrid *grid, Scheduler &scheduler, Clock &clock, QWidget *parent);

    QString titelText(const L &l) const override;
    QString suchHinweis(const L &l) const override;
    QString zaehlerText(const L &l) const override;
    QString keineFreigabeText(const L &l) const override;
    QString ladeText(const L &l) const override;
    void rasterFuellen(const std::shared_ptr<const std::vector<int>> &sichtbar) override;
    void eigeneZeilenSetzen() override;
    void detailZeigen(int row) override;
    void resumeBlatt(int row) override;
    void merkenBlatt(int row) override;

    QCoro::Task<> openDetail(VodItem film, bool autoPlay);
    QCoro::Task<> resumeMenu(VodItem film);

    VodListState *m_state;
    VodFilmGrid *m_grid;
    QWidget *m_sammler;
    QLabel *m_sammlerText;
    std::function<VodDetailUmgebung()> m_detailUmgebung;
};

} // namespace tolvek
