#pragma once

#include <QObject>
#include <optional>

namespace tolvek {

/// Tells once per open that the stream really delivers picture or sound. The counter of opens and stops
/// lets a waiting error see that a newer open or a stop happened meanwhile.
class LieferBeleg : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool geoeffnet() const { return m_geoeffnet; }
    bool geliefert() const { return m_geliefert; }
    int zaehler() const { return m_zaehler; }

    /// At the start of every open.
    void oeffnenBeginnt();
    /// When the engine has opened the stream.
    void oeffnenFertig(std::optional<int> width, std::optional<int> sampleRate);
    /// When the engine could not load the stream: nothing it reports counts until the next open.
    void oeffnenGescheitert();
    /// On every change of picture width or audio parameters.
    void angabe(std::optional<int> width, std::optional<int> sampleRate);
    /// At stop.
    void geschlossen();
    /// At dispose: no events after this.
    void close();

signals:
    void liefert();

private:
    bool m_geoeffnet = false;
    bool m_geliefert = false;
    bool m_closed = false;
    int m_zaehler = 0;
};

} // namespace tolvek
