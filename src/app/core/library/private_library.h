#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace tolvek {

/// A category of the private library: a named group of sources (folders and network shares).
struct PrivateCategory
{
    QString id;
    QString name;
    /// The addresses of its sources.
    QStringList sources;
    bool adult = false;
};

/// The user's private media library on local folders and network shares. Plain default until the library subsystem exists: empty.
class PrivateLibrary : public Seam<PrivateLibrary>
{
public:
    virtual ~PrivateLibrary() = default;
    virtual QCoro::Task<> init() { co_return; }
    /// The categories in their stored order, without the adult ones for a child profile.
    virtual QList<PrivateCategory> visible(bool kids) const
    {
        Q_UNUSED(kids);
        return {};
    }
};

} // namespace tolvek
