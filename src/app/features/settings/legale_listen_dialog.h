#pragma once

#include "features/shared/antwort_dialog.h"

#include <QUrl>

namespace tolvek {

/// Where legal, freely receivable playlists are found: a short explanation, the address as a QR code to scan with
/// a phone and as text to select. Outside TV mode a button opens the address in the browser and leaves the dialog
/// open; Close ends it.
class LegaleListenDialog : public AntwortDialog
{
public:
    static constexpr int kQrGroesse = 160;
    static constexpr int kQrRand = 12;

    explicit LegaleListenDialog(QWidget *requester);

    /// The public collection of legal playlists, a value of the build.
    static QUrl adresse();
};

} // namespace tolvek
