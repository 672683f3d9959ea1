#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;

namespace tolvek {

/// A saved recording: its cover (or a television or film symbol), its name with the age badge, run time and size;
/// OK or a click plays it in the file player, the delete button removes the file after a question (its index entry
/// stays) and then runs `onChanged`. The card is the focus node "aufnahme:<file name>", the button
/// "aufnahme-loeschen:<file name>". `abspielen` opens the player instead of the program's own file player.
class RecordingTile : public QWidget
{
    Q_OBJECT
public:
    RecordingTile(const QString &file, const std::optional<QString> &cover, std::optional<int> dur,
                  std::optional<int> fsk, std::function<void()> onChanged, QWidget *parent = nullptr,
                  std::function<void(const QString &)> abspielen = {});

    QPushButton *karte() const { return m_karte; }

private:
    QCoro::Task<> loeschenFragen();

    QString m_file;
    std::function<void()> m_onChanged;
    QPushButton *m_karte;
};

/// The folder of a downloaded series: the cover of its first file, its name and number of episodes; OK or a click
/// runs `oeffnen`, the delete button removes its episodes after a question and then runs `onChanged`. The card is
/// the focus node "serie:<folder name>".
class RecordingFolderRow : public QWidget
{
    Q_OBJECT
public:
    RecordingFolderRow(const QString &folder, const std::optional<QString> &cover, int anzahl,
                       std::function<void()> oeffnen, std::function<void()> onChanged, QWidget *parent = nullptr);

    QPushButton *karte() const { return m_karte; }

private:
    QCoro::Task<> loeschenFragen();

    QString m_folder;
    int m_anzahl;
    std::function<void()> m_onChanged;
    QPushButton *m_karte;
};

/// Pushes the file player for a saved recording.
void aufnahmeAbspielen(const QString &file);

/// The last non-empty segment of a folder's path.
QString ordnerName(const QString &folder);

} // namespace tolvek
