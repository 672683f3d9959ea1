#pragma once

#include "core/library/network_device.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace tolvek {

class NetworkDiscovery;

/// The page that searches the device's own networks for file servers: a search on opening and on "search again",
/// the devices as they are found and then in their sorted order, a cancel that keeps what was found. Choosing a
/// device closes the page with the address it proposes.
class NetworkScanScreen : public QWidget
{
    Q_OBJECT
public:
    /// Makes one search; the page owns it through `parent`.
    using DiscoveryFactory = std::function<NetworkDiscovery *(QObject *parent)>;

    /// How the page makes its searches; an empty factory restores the platform's.
    static void setDiscoveryFactory(DiscoveryFactory factory);

    explicit NetworkScanScreen(QWidget *parent = nullptr);
    ~NetworkScanScreen() override;

    /// Pushes the page and waits for it: the chosen device's proposed address, none when it was left otherwise.
    static QCoro::Task<std::optional<QString>> waehlen();

    /// The devices on display, in their order.
    const QList<NetworkDevice> &devices() const { return m_devices; }
    /// No search runs (any more).
    bool finished() const { return m_finished; }

Q_SIGNALS:
    void gewaehlt(const QString &url);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> suchen();
    void abbrechen();
    void gefunden(const NetworkDevice &device);
    /// The card, buttons and panel after a change of the search's state.
    void zustand();
    /// Cards for the devices from the `ab`-th on; all of them anew with `ab` 0.
    void karten(int ab);
    void waehle(const NetworkDevice &device);

    QPointer<NetworkDiscovery> m_discovery;
    /// Raised by every start and cancel: answers of an older search find another number and are dropped.
    quint64 m_suche = 0;
    QList<NetworkDevice> m_devices;
    bool m_finished = false;
    bool m_gestartet = false;
    QProgressBar *m_fortschritt;
    QLabel *m_laeuft;
    QPushButton *m_sucheKnopf;
    QWidget *m_liste;
    QVBoxLayout *m_listenSpalte;
    QWidget *m_nichts;
};

} // namespace tolvek
