#pragma once

#include "core/models/series_item.h"
#include "core/xtream/xtream_client.h"

#include <QWidget>

namespace tolvek {

/// The detail page of one series with its episode player. Plain default until the series subsystem builds it: a
/// page that knows its series, its provider client and how it resumes, shows the series' title and closes on Back.
class SeriesDetailScreen : public QWidget
{
    Q_OBJECT
public:
    SeriesDetailScreen(SeriesItem series, XtreamClient client, bool autoResume, bool vonVorne,
                       QWidget *parent = nullptr);

    const SeriesItem &series() const { return m_series; }
    bool autoResume() const { return m_autoResume; }
    bool vonVorne() const { return m_vonVorne; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    SeriesItem m_series;
    XtreamClient m_client;
    bool m_autoResume;
    bool m_vonVorne;
};

} // namespace tolvek
