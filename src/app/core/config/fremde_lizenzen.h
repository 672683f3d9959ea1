#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tolvek {

/// One open-source or attribution notice for the licence page.
struct LizenzEintrag
{
    QStringList pakete;
    QString text;
};

/// The notices of what this build contains. Each entry is made only when the licence page asks for it.
class FremdeLizenzen
{
public:
    using Quelle = std::function<LizenzEintrag()>;

    static void anmelden(Quelle quelle);
    /// Every registered notice, in the order of registration.
    static QList<LizenzEintrag> alle();
    static qsizetype anzahl();
};

/// Registers the notices of the libraries this build links, with the versions they report at run time,
/// and of the data and names the program uses.
void fremdeLizenzenAnmelden();

} // namespace tolvek
