/*
 * Fills the dialog from top to bottom with the explanation, the QR code, the same address as text
 * and the buttons, all in the requester's language at the time of opening. Code, text and browser
 * button all take their target from `adresse`, so they cannot disagree.
 */
#include "features/settings/legale_listen_dialog.h"

#include "core/config/app_settings.h"
#include "core/config/build_values.h"
#include "features/pairing/qr_feld.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvek {

LegaleListenDialog::LegaleListenDialog(QWidget *requester)
    : AntwortDialog(requester, QStringLiteral("legale-listen"))
{
    const L t = L::of(requester);
    setTitel(t.setLegalPlaylistsTitle());
    inhalt()->setSpacing(16);
    inhalt()->addWidget(textLabel(t.setLegalPlaylistsBody(), QStringLiteral("legale-listen-text"), TextStyle::body,
                                  tafel()));

    const QString text = adresse().toString();
    auto *qr = new QrFeld(text, kQrGroesse, kQrRand, tafel());
    qr->setObjectName(QStringLiteral("legale-listen-qr"));
    inhalt()->addWidget(qr, 0, Qt::AlignHCenter);

    auto *zeile = new TextLabel(text, tafel());
    zeile->setObjectName(QStringLiteral("legale-listen-adresse"));
    zeile->setKeepsOwnDirection(true);
    // Keeps the label from detecting markup, so the address appears character by character as it
    // is.
    zeile->setTextFormat(Qt::PlainText);
    zeile->setAlignment(Qt::AlignCenter);
    zeile->setWordWrap(true);
    // Selectable with the pointer only: on the remote the text is no stop of the focus.
    zeile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    zeile->setFocusPolicy(Qt::NoFocus);
    QFont schrift = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed font brings a size of its own; the caption size fits it to the other
    // texts.
    schrift.setPixelSize(textPixelSize(TextStyle::caption));
    zeile->setFont(schrift);
    inhalt()->addWidget(zeile);

    // A television has no browser to hand the address to.
    if (!AppSettings::instance().tvMode) {
        auto *browser = new QPushButton(t.setOpenInBrowser(), tafel());
        browser->setObjectName(QStringLiteral("legale-listen-browser"));
        browser->setFlat(true);
        // Push buttons in a QDialog are auto-default and may become the one that Enter presses;
        // this one stays out of that.
        browser->setAutoDefault(false);
        connect(browser, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(adresse()); });
        aktionen()->addWidget(browser);
    }
    addMainButton(t.actionClose(), QStringLiteral("legale-listen-schliessen"), QStringLiteral("schliessen"));
}

QUrl LegaleListenDialog::adresse()
{
    // QStringLiteral needs a literal at compile time, so the build must define the macro as a
    // quoted string.
    return QUrl(QStringLiteral(TOLVEK_LEGAL_PLAYLISTS_URL));
}

} // namespace tolvek
