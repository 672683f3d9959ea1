#pragma once

#include "core/models/vod_item.h"
#include "core/xtream/xtream_client.h"

#include <QHash>
#include <QWidget>

namespace tolvek {

/// The detail page of one film with its player. Plain default until the films subsystem builds it: a page that
/// knows its film, its provider client and whether it plays at once, shows the film's title and closes on Back.
class VodDetailScreen : public QWidget
{
    Q_OBJECT
public:
    VodDetailScreen(VodItem film, XtreamClient client, bool autoPlay, QHash<QString, QString> kategorieNamen,
                    QWidget *parent = nullptr);

    const VodItem &film() const { return m_film; }
    const XtreamClient &client() const { return m_client; }
    bool autoPlay() const { return m_autoPlay; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    VodItem m_film;
    XtreamClient m_client;
    bool m_autoPlay;
    QHash<QString, QString> m_kategorieNamen;
};

} // namespace tolvek
