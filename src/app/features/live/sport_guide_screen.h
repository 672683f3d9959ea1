#pragma once

#include "core/models/live_channel.h"

#include <QList>
#include <QWidget>

namespace tolvek {

/// The sport guide as a page of its own, opened from the live channel list with the loaded channels.
/// Placeholder until the guide is built: an empty page that Escape and Back leave.
class SportGuideScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SportGuideScreen(QList<LiveChannel> channels, QWidget *parent = nullptr);

    const QList<LiveChannel> &channels() const { return m_channels; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QList<LiveChannel> m_channels;
};

} // namespace tolvek
