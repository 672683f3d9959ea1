#pragma once

#include <QCoro/QCoroTask>
#include <QDir>
#include <QList>
#include <QString>

namespace tolvek {

enum class SpeicherArt {
    intern,  ///< a device's internal storage
    wechsel, ///< a removable stick or card
    rechner, ///< a folder of the computer
};

/// A place that folder pickers offer.
struct SpeicherOrt
{
    QString path;
    SpeicherArt art = SpeicherArt::rechner;
    QString label;

    QDir ordner() const { return QDir(path); }
};

class SpeicherOrte
{
public:
    /// The user's home folder ("USERPROFILE", else "HOME") labelled "home" when it exists; else nothing.
    static QCoro::Task<QList<SpeicherOrt>> alle();
    /// Whether a file can be written into `folder` (created when missing), by writing and deleting a probe file; the
    /// disk is touched off the interface thread.
    static QCoro::Task<bool> schreibbar(QString folder);
};

class SpeicherRecht
{
public:
    /// Storage access needs no grant on the desktop.
    static QCoro::Task<bool> erteilt();
};

} // namespace tolvek
