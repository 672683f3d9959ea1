#pragma once

#include "core/support/sprach_anhang.h"
#include "core/support/support_service.h"
#include "core/utils/clock.h"
#include "core/utils/scheduler.h"
#include "core/utils/single_shot.h"
#include "features/settings/settings_page.h"

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace tolvek {

class ChatInputBar;
class ChatVerlaufAnsicht;
class ChatVerlaufModell;
class FocusRing;
class LadeRing;

/// The customer's conversation with support, of the current access or, opened with an account key, of a saved
/// playlist's access: every request of the support service names that key while the screen is open. It exchanges
/// keys first, shows the conversation as bubbles and fetches what is new every 10 seconds, one fetch at a time;
/// text and voice messages are sent from the input bar. While the channel is ready it shows the rotating
/// remote-help code; when the key exchange failed, or the playlist has no support, a hint takes the input bar's
/// place. The bar's actions connect to a provider's support by code and open the supporter mode.
class SupportChatScreen : public SettingsPage
{
    Q_OBJECT
public:
    static constexpr qint64 kAktualisierenMs = 10'000;

    explicit SupportChatScreen(std::optional<QString> accountKey = std::nullopt,
                               std::optional<QString> playlistName = std::nullopt, QWidget *parent = nullptr,
                               Clock &clock = Clock::system(), Scheduler &scheduler = Scheduler::system());
    ~SupportChatScreen() override;

    SupportKanal kanal() const { return m_kanal; }
    bool laedt() const { return m_laedt; }
    ChatVerlaufModell *modell() const { return m_modell; }
    ChatInputBar *eingabe() const { return m_eingabe; }

    /// "ABC DEF": the six characters of a remote-help code in two groups.
    static QString codeGruppiert(const QString &code);

private:
    QCoro::Task<> oeffnen();
    QCoro::Task<> aktualisieren();
    void takt();
    /// Awaits a send and refreshes after a taken message.
    QCoro::Task<bool> gesendet(QCoro::Task<bool> senden);
    QCoro::Task<> verbinden();
    /// The name the support side sees, read at each use.
    QString anzeigeName() const;
    void zeigen();
    /// The focus on the control the page is for: the text field, else the way to connect.
    void fokusSetzen();
    QWidget *hinweisBauen();

    std::optional<QString> m_accountKey;
    SingleShot m_takt;
    SupportKanal m_kanal = SupportKanal::bereit;
    bool m_laedt = true;
    bool m_holt = false;
    ChatVerlaufModell *m_modell;
    QPushButton *m_verbindenAktion;
    QWidget *m_codeKarte;
    QLabel *m_code;
    QStackedLayout *m_verlaufStapel;
    LadeRing *m_lade;
    ChatVerlaufAnsicht *m_ansicht;
    QLabel *m_leer;
    QWidget *m_nichts;
    ChatInputBar *m_eingabe;
    QWidget *m_hinweis;
    QLabel *m_hinweisSymbol;
    QLabel *m_hinweisText;
    /// Why the chat offers no voice messages, shown under the input bar; empty when it does.
    QLabel *m_ohneSprache;
    FocusRing *m_verbindenRing;
    QLabel *m_ueberApp;
};

} // namespace tolvek
