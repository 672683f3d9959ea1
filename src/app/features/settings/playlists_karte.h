#pragma once

#include <QCoro/QCoroTask>
#include <QFrame>

#include <optional>

class QVBoxLayout;

namespace tolvek {

class PlaylistEintrag;

/// The stored playlists of the access settings: the active one marked, a tap switches to a line, each line can be
/// renamed and deleted (the last one only after a question, and then the setup takes over), and a new line of any
/// kind can be added. It keeps nothing and reads the lines anew after every change, with the focus on the row acted
/// on; `geaendert` tells the page that the active line may be another one now.
class PlaylistsKarte : public QFrame
{
    Q_OBJECT
public:
    explicit PlaylistsKarte(QWidget *parent = nullptr);

    /// The subtitle of a stored line by its kind; a sealed line never shows an address, a playlist's address
    /// never its credentials.
    static QString untertitel(const PlaylistEintrag &entry);

    /// Reads the stored lines anew, after a change made elsewhere on the page. With `fokus` the focus goes to the
    /// row of that line, or of the last one when there are fewer, or to "New playlist" when there is none.
    void aufbauen(std::optional<qsizetype> fokus = std::nullopt);

Q_SIGNALS:
    void geaendert();

private:
    QCoro::Task<> wechseln(QString id, qsizetype zeile);
    QCoro::Task<> loeschen(QString id, qsizetype zeile);
    /// Asks for a new line and adds it, unchecked, as the active one.
    QCoro::Task<> hinzufuegen();
    /// Asks for a new name of the line `id`, its present name prefilled.
    QCoro::Task<> umbenennen(QString id, QString name, qsizetype zeile);

    QVBoxLayout *m_zeilen;
    QWidget *m_liste = nullptr;
};

} // namespace tolvek
