#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace tolvek {

/// The outcome of an access probe; never stored.
enum class ZugangBefund {
    gut,             ///< the server accepted the access
    abgelehnt,       ///< the server answered and refused
    nichtErreichbar, ///< no usable answer
    adresseUnlesbar, ///< the server address is not a valid address
};

/// Checks once whether an Xtream Codes server accepts an access before it is stored.
class ZugangProbe
{
public:
    /// Never fails; every problem maps to one of the outcomes. Its own client: no failover, gate or repeats,
    /// so a probe of new data never touches the stored access's addresses.
    static QCoro::Task<ZugangBefund> pruefe(QString server, QString password, QString user);
};

} // namespace tolvek
