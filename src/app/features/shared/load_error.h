#pragma once

#include "core/net/http_types.h"
#include "core/xtream/provider_result.h"

#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace tolvek {

/// A failed load as the list screens hand it to `LoadError`: the failure's text form and, when the HTTP client
/// failed with a reply, that reply.
struct LadeFehler
{
    QString text;
    std::optional<HttpAntwort> antwort{};
    /// The server the failure concerns, as the view names it; none: the provider's address.
    std::optional<QString> server{};
    /// The failure concerns another service (the radio directory): the page explains it with `text` alone, without
    /// the advice about the provider's access and without the way to the account details.
    bool andererDienst = false;
    /// The transport failure behind it, when it came from the HTTP client: a reply that broke off in its body reads
    /// as such, not as a server that does not answer.
    std::optional<HttpFehler> transport{};
};

/// A provider operation's failure as a list screen hands it to `LoadError`.
LadeFehler ladeFehlerAus(const ProviderError &error);

/// What kind of failure `LoadError` explains.
enum class LadeFehlerArt {
    vpnSperre,       ///< the provider refuses the VPN's network: status 403 while the VPN is connected
    keineVerbindung, ///< the server's name could not be resolved or the connection not made
    sonstiges,
};

/// The kind of `fehler`, judged by its reply and by `text`, its text as shown.
LadeFehlerArt ladeFehlerArt(const LadeFehler &fehler, const QString &text);

class MessageTexts;

/// What the user reads for a player's error: the message of its kind (no connection, refused, not found, not
/// playable, the missing HEVC decoder, or a source that does not answer, told as the lists tell it), never the
/// engine's own line, which goes to the log.
QString spielerFehlerText(const MessageTexts &t, const QString &fehler);

/// The view that a list screen shows in place of its content when loading failed: what went wrong, the server
/// concerned, what to do, the technical details folded away, and a retry button that takes the focus.
class LoadError : public QWidget
{
    Q_OBJECT
public:
    LoadError(const LadeFehler &fehler, std::function<void()> retry, QWidget *parent = nullptr);

    LadeFehlerArt art() const { return m_art; }

    /// Installs, for the whole application, what the page's "Account details" button does; without it the page
    /// has no such button.
    static void zugangEinsetzen(std::function<void()> aktion);

protected:
    void showEvent(QShowEvent *event) override;

private:
    static std::function<void()> &zugangAktion();
    void fokussiere();

    LadeFehlerArt m_art;
    QPushButton *m_retry;
    bool m_gezeigt = false;
};

} // namespace tolvek
