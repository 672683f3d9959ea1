#pragma once

#include "core/player/engine_module_api.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tolvek {

class L;

/// One open-source or attribution notice for the licence page.
struct LizenzEintrag
{
    QStringList pakete;
    QString text;
};

/// The notices of what this build contains. Each entry is made only when the licence page asks for it, in the
/// language of the catalogue it is given; the licence texts themselves stay as their authors wrote them.
class FremdeLizenzen
{
public:
    using Quelle = std::function<LizenzEintrag(const L &t)>;

    static void anmelden(Quelle quelle);
    /// Every registered notice, in the order of registration.
    static QList<LizenzEintrag> alle(const L &t);
    static qsizetype anzahl();
};

/// Registers the notices of the libraries this build links, with the versions and licences they report at run
/// time, and of the data and names the program uses.
void fremdeLizenzenAnmelden();

/// Registers the notice of the web engine that the trailer module brings (Qt WebEngine with Chromium). Called by
/// the build that ships that module, once; later calls add nothing.
void webEngineLizenzAnmelden();

/// A licence as a library reports it at run time ("GPL version 2 or later"), with the licence texts this build
/// ships for it.
struct ReportedLicence
{
    QString reported;   ///< the reported text, trimmed
    QStringList assets; ///< files below ":/assets/lizenzen/"; empty when no text fits
    int strictness = 0; ///< higher is stricter: LGPL 2.1 < LGPL 3 < GPL 2 < GPL 3 < not redistributable; 0 unknown
};

ReportedLicence reportedLicence(const QString &reported);
/// How the notices name the licence in the catalogue's language; a licence not known by its reported text.
QString licenceName(const ReportedLicence &licence, const L &t);
/// The strictest of several reported licences (each of FFmpeg's libraries reports its own).
ReportedLicence strictestLicence(const QStringList &reported);
/// The licence of a libmpv build, read from its build configuration: without GPL parts only when built so.
ReportedLicence mpvLicence(const QString &configuration);

/// What the media libraries say about themselves at run time. Asked once, when the licence page first wants the
/// notices: that loads the engine module and briefly starts an engine that opens nothing. All fields are empty
/// when the module cannot be loaded.
LinkedMediaLibraries linkedMediaLibraries();

} // namespace tolvek
