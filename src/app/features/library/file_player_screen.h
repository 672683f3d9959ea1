#pragma once

#include "features/library/file_player_state.h"

#include <QMap>
#include <QString>
#include <QWidget>

class QLabel;

namespace tolvek {

class PlayerFlaeche;
class TextLabel;

/// The page that plays a saved recording, a video of the private library or a search hit: a local `file`, else the
/// address `url` of a network share with the request `headers` it needs, under `title` (else the file's name). The
/// title bar over the video area of the film players with a reduced control bar (play/pause, times and slider,
/// track menus, volume), built once the engine is made; an engine error shows in red over the picture until
/// playback runs again. OK pauses, Back leaves the page.
class FilePlayerScreen : public QWidget
{
    Q_OBJECT
public:
    FilePlayerScreen(const QString &file, const QString &url, const QString &title,
                     const QMap<QString, QString> &headers, QWidget *parent = nullptr,
                     FilePlayerUmgebung umgebung = {});
    ~FilePlayerScreen() override;

    const QString &displayTitle() const { return m_titel; }
    FilePlayerState &state() const { return *m_state; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void flaecheBauen();
    void auffrischen();
    void schliessen();
    void fehlerAnordnen();

    QString m_titel;
    FilePlayerState *m_state;
    /// Black until the engine is made; then it holds the player's video area.
    QWidget *m_platz = nullptr;
    PlayerFlaeche *m_flaeche = nullptr;
    QLabel *m_fehler = nullptr;
    bool m_gestartet = false;
};

} // namespace tolvek
