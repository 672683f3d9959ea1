#pragma once

#include "features/series/series_list_state.h"
#include "features/shared/katalog_list_screen.h"

#include <functional>

namespace tolvek {

class SeriesRaster;
struct SeriesDetailUmgebung;

/// The series area of the home shell on the common list screen: the series' grid, the series detail page and the
/// series' sheets (`SeriesListState`).
class SeriesListScreen : public KatalogListScreen
{
    Q_OBJECT
public:
    explicit SeriesListScreen(QWidget *parent = nullptr);
    /// For tests: the lists' source, the clock of the age-rating updates and the timers of the search field.
    SeriesListScreen(SeriesQuelle quelle, Scheduler &scheduler, Clock &clock, QWidget *parent = nullptr);
    ~SeriesListScreen() override;

    SeriesListState *state() const { return m_state; }
    SeriesRaster *grid() const { return m_grid; }

    /// For tests: the surroundings of the detail pages this screen opens; unset, the program's own.
    void setDetailUmgebung(std::function<SeriesDetailUmgebung()> umgebung) { m_detailUmgebung = std::move(umgebung); }

private:
    SeriesListScreen(SeriesListState *state, SeriesRaster *grid, Scheduler &scheduler, Clock &clock,
                     QWidget *parent);

    QString titelText(const L &l) const override;
    QString suchHinweis(const L &l) const override;
    QString zaehlerText(const L &l) const override;
    QString keineFreigabeText(const L &l) const override;
    void rasterFuellen(const std::shared_ptr<const std::vector<int>> &sichtbar) override;
    void detailZeigen(int row) override;
    void resumeBlatt(int row) override;
    void merkenBlatt(int row) override;

    QCoro::Task<> openDetail(SeriesItem series, bool autoResume, bool vonVorne);
    QCoro::Task<> resumeMenu(SeriesItem series);

    SeriesListState *m_state;
    SeriesRaster *m_grid;
    std::function<SeriesDetailUmgebung()> m_detailUmgebung;
};

} // namespace tolvek
