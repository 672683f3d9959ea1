#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace tolvek {

/// Checks once, before an M3U address is stored, whether it answers a playlist: one short request whose first
/// bytes must read as one. The rest of the list is not fetched.
class M3uProbe
{
public:
    /// The bytes of the answer that are looked at.
    static constexpr qint64 kAnfangBytes = 8 * 1024;
    /// The connect and receive time-outs, and the bound of the whole request.
    static constexpr int kFristMs = 10'000;

    /// True when the address answers a playlist. Never fails: an address that is not http or https, no answer in
    /// time, a status outside 200–299 or an answer of another kind all give false.
    static QCoro::Task<bool> antwortetPlaylist(QString adresse);
};

} // namespace tolvek
