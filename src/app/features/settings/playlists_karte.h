#pragma once

#include <QCoro/QCoroTask>
#include <QFrame>

class QVBoxLayout;

namespace tolvek {

class PlaylistEintrag;

/// The stored playlists of the access settings: the active one marked, a tap switches to a line, each line can be
/// renamed and deleted (the last one only after a question), and a new line of any kind can be added. It keeps nothing and reads the lines anew after every change;
/// `geaendert` tells the page that the active line may be another one now.
class PlaylistsKarte : public QFrame
{
    Q_OBJECT
public:
    explicit PlaylistsKarte(QWidget *parent = nullptr);

    /// The subtitle of a stored line by its kind; a sealed line never shows an address.
    static QString untertitel(const PlaylistEintrag &entry);

Q_SIGNALS:
    void geaendert();

private:
    void aufbauen();
    QCoro::Task<> wechseln(QString id);
    QCoro::Task<> loeschen(QString id);
    /// Asks for a new line and adds it, unchecked, as the active one.
    QCoro::Task<> hinzufuegen();
    /// Asks for a new name of the line `id`, its present name prefilled.
    QCoro::Task<> umbenennen(QString id, QString name);

    QVBoxLayout *m_zeilen;
    QWidget *m_liste = nullptr;
};

} // namespace tolvek
