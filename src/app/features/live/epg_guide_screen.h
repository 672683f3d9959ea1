#pragma once

#include "core/models/live_channel.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace tolvek {

/// The programme-guide grid of the live channels. Placeholder until the grid is built: an empty page that
/// Escape and Back leave.
class EpgGuideScreen : public QWidget
{
    Q_OBJECT
public:
    /// `streamId` names the channel to select; the full-screen player passes its own.
    explicit EpgGuideScreen(QList<LiveChannel> channels, std::optional<qint64> streamId = std::nullopt,
                            QWidget *parent = nullptr);

    const QList<LiveChannel> &channels() const { return m_channels; }
    std::optional<qint64> streamId() const { return m_streamId; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QList<LiveChannel> m_channels;
    std::optional<qint64> m_streamId;
};

} // namespace tolvek
