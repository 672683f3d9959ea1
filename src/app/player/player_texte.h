#pragma once

#include <QString>

namespace tolvek {

/// The message texts the player code shows outside a screen. Until the message catalogue exists the
/// default answers with the English texts; the catalogue installs its own implementation.
class PlayerTexte
{
public:
    virtual ~PlayerTexte() = default;

    /// Shown in place of the error code "HEVC_OHNE_GPU".
    virtual QString playerHevcOhneGpu() const;
    /// The language part of a track tagged as the original language.
    virtual QString trackOriginal() const;

    /// The texts in use; the default until `setAktuell` installs others.
    static const PlayerTexte &aktuell();
    /// Installs the texts in use (not owned); nullptr restores the default.
    static void setAktuell(const PlayerTexte *texte);
};

} // namespace tolvek
