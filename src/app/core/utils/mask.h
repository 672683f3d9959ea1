#pragma once

#include <QString>
#include <QStringList>

namespace tolvek {

/// The credentials and server addresses of the current access that masking hides besides the fixed patterns.
struct MaskSecrets
{
    QString user;
    QString password;
    QString host;
    QStringList adressen;
};

/// Replaces the values masking hides. The settings store publishes them whenever it loads or writes the access;
/// until then only the fixed patterns apply. Safe to call while another thread masks.
void setMaskSecrets(MaskSecrets secrets);

/// Removes user names, passwords, tokens and configured server addresses from a text before it is
/// logged or shown. With `hostAuch` false the configured addresses stay visible.
QString maskiereZugangsdaten(const QString &text, bool hostAuch = true);

} // namespace tolvek
