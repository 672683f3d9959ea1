#pragma once

#include "core/utils/async_mutex.h"
#include "core/utils/seam.h"
#include "core/vpn/vpn_profile.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolvek {

class Clock;

/// The user's VPN accesses and the VPN settings of the installation, kept in "vpn.json". Passwords are sealed
/// with the device key in the file and plain in memory; inside the sync vault, itself encrypted, they travel
/// plain so that every device seals them with its own key. At most 3 live accesses; removed ones stay as
/// tombstones so that the removal reaches the other devices. Every file write, the sync's included, runs in
/// one chain, each reading the file at its own turn.
class VpnStore : public Seam<VpnStore>
{
public:
    explicit VpnStore(Clock *clock = nullptr);
    VpnStore(const VpnStore &) = delete;
    VpnStore &operator=(const VpnStore &) = delete;
    virtual ~VpnStore() = default;

    /// Reads "vpn.json"; never fails. Plain passwords found there are sealed at once when a device key exists.
    virtual QCoro::Task<> load();
    /// Reads the file again after the sync replaced it.
    QCoro::Task<> neuLaden() { return load(); }

    virtual bool enabled() const { return m_enabled; }
    virtual bool autoConnect() const { return m_autoConnect; }
    VpnMode mode() const { return m_mode; }
    const std::optional<QString> &fixedId() const { return m_fixedId; }
    const QStringList &priorityOrder() const { return m_priorityOrder; }
    const std::optional<QString> &adresseOhneVpn() const { return m_adresseOhneVpn; }
    /// Every access in stored order, tombstones included.
    const QList<VpnProfile> &profiles() const { return m_profiles; }
    /// The live accesses in stored order.
    QList<VpnProfile> lebende() const;

    // Each of these saves at once and resolves to false when the file could not be written.
    /// Stores a new or changed access; a fourth live one is not added, but the file is written all the same.
    QCoro::Task<bool> upsert(VpnProfile profile);
    /// Turns the access into a tombstone without configuration and credentials.
    QCoro::Task<bool> remove(QString id);
    /// Replaces each value that is given; `fixedId` cannot be cleared here.
    QCoro::Task<bool> saveSettings(std::optional<bool> enabled, std::optional<bool> autoConnect,
                                   std::optional<VpnMode> mode, std::optional<QString> fixedId);
    /// Stores the public address seen without the VPN when it changed.
    QCoro::Task<bool> merkeAdresseOhneVpn(QString address);

    /// The stored password of this live access cannot be opened on this device.
    bool passwortUnlesbar(const QString &id) const { return m_unlesbar.contains(id); }
    /// The accesses to try, by mode.
    QList<VpnProfile> orderedCandidates() const;

    /// A "vpn.json" text in its vault form: sealed passwords opened; one this device cannot open travels empty
    /// with "at" -1, so that every other device's copy wins the merge. A text without one comes back unchanged.
    static QCoro::Task<QString> fuerAbgleich(QString text);
    /// Writes a "vpn.json" text from the sync into `file` through the write chain.
    QCoro::Task<bool> ausAbgleichSchreiben(QString file, QString text);
    /// The text to write for `text` over the file's `disk` content: passwords sealed (or written empty when
    /// they cannot be), and sealed passwords this device cannot open kept where nothing newer replaces them.
    /// `keep` names the accesses whose unopened password survives an edit without a new one.
    static QCoro::Task<QString> fuerPlatte(QString text, std::optional<QString> disk, QSet<QString> keep);

    static inline const QString kFileName = QStringLiteral("vpn.json");

private:
    QCoro::Task<bool> save();
    QCoro::Task<bool> schreiben(QString file, QString text, QSet<QString> keep);
    QString stateText() const;
    qint64 nowMs() const;

    Clock *m_clock;
    QList<VpnProfile> m_profiles;
    bool m_enabled = false;
    bool m_autoConnect = false;
    VpnMode m_mode = VpnMode::fastest;
    std::optional<QString> m_fixedId;
    QStringList m_priorityOrder;
    std::optional<QString> m_adresseOhneVpn;
    QString m_file;
    QSet<QString> m_unlesbar;
    AsyncMutex m_kette;
};

} // namespace tolvek
