#pragma once

#include <QCoro/QCoroTask>

class QWidget;

namespace tolvek {

/// Once per installation, after the home shell's first frame: a dialog that explains why an own key for the
/// film-metadata service is worth having, shows the service's API-key page as a QR code for a phone and leads to the
/// key screen. It comes only while no key is stored and never to a child profile whose settings need an adult's PIN;
/// the flag that it was shown is stored before it opens, so it never returns however it ends.
class TmdbHint
{
public:
    /// The QR code's side in logical pixels.
    static constexpr int kQrGroesse = 132;

    /// Decides whether the hint is due, shows it over `context` (the home shell) and, on "Set up now", opens the
    /// API-key page in the browser outside TV mode and pushes the key screen, awaiting it. Never fails.
    static QCoro::Task<> maybeShow(QWidget *context);

    /// The API-key page of the film-metadata service, a value of the build.
    static QString apiKeySeite();
};

} // namespace tolvek
