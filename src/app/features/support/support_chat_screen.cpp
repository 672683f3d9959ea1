#include "features/support/support_chat_screen.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/notifications/local_notifications.h"
#include "core/support/remote_service.h"
#include "core/support/sprach_aufnahme.h"
#include "core/utils/detached_task.h"
#include "features/settings/settings_symbole.h"
#include "features/shared/after_frame.h"
#include "features/shared/box_nr_karte.h"
#include "features/shared/focus_ring.h"
#include "features/shared/lade_ring.h"
#include "features/shared/material_symbol.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_text_field.h"
#include "features/support/anbieter_code_dialog.h"
#include "features/support/chat_input_bar.h"
#include "features/support/chat_verlauf_ansicht.h"
#include "features/support/chat_verlauf_modell.h"
#include "features/support/runder_knopf.h"
#include "features/support/support_symbole.h"
#include "features/support/supporter_login_screen.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "root/navigator.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tolvek {

namespace {

QLabel *symbolBild(MaterialSymbol symbol, int groesse, const QColor &farbe, QWidget *parent)
{
    auto *bild = new QLabel(parent);
    bild->setFixedSize(groesse, groesse);
    bild->setPixmap(materialPixmap(symbol, groesse, farbe, parent->devicePixelRatioF()));
    return bild;
}

QColor gedaempft(qreal alpha = 0.7)
{
    QColor farbe = AppAccent::textColor();
    farbe.setAlphaF(float(alpha));
    return farbe;
}

QCoro::Task<> hinweisIdMerken(qint64 id)
{
    QCoro::Task<bool> speichern = AppSettings::instance().saveSupportHinweisId(id);
    co_await std::move(speichern);
}

} // namespace

SupportChatScreen::SupportChatScreen(std::optional<QString> accountKey, std::optional<QString> playlistName,
                                     QWidget *parent, Clock &clock, Scheduler &scheduler)
    : SettingsPage(QStringLiteral("support-chat"), parent), m_accountKey(std::move(accountKey)),
      m_takt(scheduler, this), m_modell(new ChatVerlaufModell(false, this))
{
    setFocusPolicy(Qt::ClickFocus);
    const L &l = L::of(this);
    setTitle(playlistName && !playlistName->isEmpty() ? l.supTitle() + QStringLiteral(" · ") + *playlistName
                                                      : l.supTitle());
    auto *verbindenAktion =
        new RunderKnopf(QStringLiteral("support-chat-verbinden"), kSymbolLink, l.supAttachTitle(), this);
    m_verbindenAktion = verbindenAktion->knopf();
    connect(verbindenAktion, &RunderKnopf::gedrueckt, this, [this] { startDetached(verbinden()); });
    barActions()->addWidget(verbindenAktion);
    auto *supporterAktion =
        new RunderKnopf(QStringLiteral("support-chat-supporter"), kSymbolSupportAgent, l.supSupporterMode(), this);
    connect(supporterAktion, &RunderKnopf::gedrueckt, this,
            [] { Navigator::instance().push([](QWidget *parent) { return new SupporterLoginScreen(parent); }); });
    barActions()->addWidget(supporterAktion);

    auto *spalte = new QWidget(this);
    spalte->setMaximumWidth(kColumnMax);
    auto *inhalt = new QVBoxLayout(spalte);
    inhalt->setContentsMargins(12, 8, 12, 8);
    inhalt->setSpacing(8);
    // The column fills the height; beside it, on wide windows, stays room.
    auto *mitte = new QHBoxLayout;
    mitte->addStretch(0);
    mitte->addWidget(spalte, 1);
    mitte->addStretch(0);
    body()->addLayout(mitte, 1);

    // The remote-help code: only while the channel is ready and the service has one.
    m_codeKarte = new QFrame(spalte);
    m_codeKarte->setObjectName(QStringLiteral("support-chat-code-karte"));
    m_codeKarte->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::card));
    m_codeKarte->setAttribute(Qt::WA_StyledBackground);
    auto *codeZeile = new QHBoxLayout(m_codeKarte);
    codeZeile->setContentsMargins(16, 10, 16, 10);
    codeZeile->setSpacing(12);
    codeZeile->addWidget(symbolBild(MaterialSymbol::lock, 24, AppAccent::textColor(), m_codeKarte));
    QLabel *codeHinweis = textLabel(l.supRemoteCodeHint(), QStringLiteral("support-chat-code-hinweis"),
                                    TextStyle::caption, m_codeKarte, Qt::AlignLeft | Qt::AlignVCenter, gedaempft());
    codeZeile->addWidget(codeHinweis, 1);
    m_code = new QLabel(m_codeKarte);
    m_code->setObjectName(QStringLiteral("support-chat-code"));
    QFont codeSchrift(QStringLiteral("DejaVu Sans Mono"));
    codeSchrift.setStyleHint(QFont::Monospace);
    codeSchrift.setPixelSize(26);
    codeSchrift.setBold(true);
    codeSchrift.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    m_code->setFont(codeSchrift);
    m_code->setTextFormat(Qt::PlainText);
    codeZeile->addWidget(m_code);
    inhalt->addWidget(m_codeKarte);

    inhalt->addWidget(new BoxNrKarte(spalte));

    // The conversation: loading, the bubbles, the empty text, or nothing.
    auto *verlauf = new QWidget(spalte);
    m_verlaufStapel = new QStackedLayout(verlauf);
    auto *ladeFeld = new QWidget(verlauf);
    auto *ladeMitte = new QVBoxLayout(ladeFeld);
    m_lade = new LadeRing(ladeFeld);
    ladeMitte->addWidget(m_lade, 0, Qt::AlignCenter);
    m_verlaufStapel->addWidget(ladeFeld);
    m_ansicht = new ChatVerlaufAnsicht(m_modell, verlauf);
    m_verlaufStapel->addWidget(m_ansicht);
    m_leer = textLabel(l.supEmpty(), QStringLiteral("support-chat-leer"), TextStyle::body, verlauf, Qt::AlignCenter,
                       gedaempft());
    m_verlaufStapel->addWidget(m_leer);
    m_nichts = new QWidget(verlauf);
    m_verlaufStapel->addWidget(m_nichts);
    inhalt->addWidget(verlauf, 1);

    const auto text = [this](QString nachricht) {
        return gesendet(SupportService::instance().send(std::move(nachricht), anzeigeName()));
    };
    const auto sprache = [this](SprachAnhang anhang) {
        return gesendet(SupportService::instance().sendSprache(std::move(anhang), anzeigeName()));
    };
    m_eingabe = new ChatInputBar(text, SprachAufnahme::verfuegbar() ? StimmAktion(sprache) : StimmAktion(), spalte,
                                 clock, scheduler);
    inhalt->addWidget(m_eingabe);
    // An installation without the recorder's libraries offers no microphone; the user learns why.
    m_ohneSprache = textLabel(SprachAufnahme::bausteinFehlt() ? L::of(this).supVoiceUnavailable() : QString(),
                              QStringLiteral("support-chat-ohne-sprache"), TextStyle::caption, spalte,
                              Qt::AlignLeft | Qt::AlignVCenter, gedaempft(0.85));
    m_ohneSprache->setContentsMargins(8, 0, 8, 0);
    inhalt->addWidget(m_ohneSprache);
    m_hinweis = hinweisBauen();
    inhalt->addWidget(m_hinweis);

    connect(&RemoteService::instance().code, &ObservableSignal::changed, this, [this] { zeigen(); });
    zeigen();
    afterFrame(this, [this] { fokusSetzen(); });

    startDetached(LocalNotifications::instance().erlaubnisHolen());
    SupportService::instance().setAccountKeyOverride(m_accountKey);
    startDetached(oeffnen());
    m_takt.start(kAktualisierenMs, [this] { takt(); });
    RemoteService::instance().startCodeRotation();
}

SupportChatScreen::~SupportChatScreen()
{
    m_takt.cancel();
    SupportService::instance().setAccountKeyOverride(std::nullopt);
    RemoteService::instance().stopCodeRotation();
}

QWidget *SupportChatScreen::hinweisBauen()
{
    const L &l = L::of(this);
    auto *hinweis = new QWidget(this);
    hinweis->setObjectName(QStringLiteral("support-chat-hinweis"));
    auto *spalte = new QVBoxLayout(hinweis);
    spalte->setContentsMargins(8, 4, 8, 4);
    spalte->setSpacing(8);
    auto *zeile = new QHBoxLayout;
    zeile->setSpacing(12);
    m_hinweisSymbol = new QLabel(hinweis);
    m_hinweisSymbol->setFixedSize(24, 24);
    zeile->addWidget(m_hinweisSymbol, 0, Qt::AlignTop);
    m_hinweisText = textLabel({}, QStringLiteral("support-chat-hinweis-text"), TextStyle::caption, hinweis,
                              Qt::AlignLeft | Qt::AlignVCenter, gedaempft(0.85));
    zeile->addWidget(m_hinweisText, 1);
    spalte->addLayout(zeile);

    auto *verbinden = new QPushButton(l.supAttachTitle(), hinweis);
    verbinden->setObjectName(QStringLiteral("support-chat-hinweis-verbinden"));
    verbinden->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::outlinedButton));
    setSymbol(verbinden, kSymbolLink);
    verbinden->setAutoDefault(false);
    connect(verbinden, &QPushButton::clicked, this, [this] { startDetached(this->verbinden()); });
    m_verbindenRing = new FocusRing(verbinden, hinweis);
    spalte->addWidget(m_verbindenRing, 0, Qt::AlignLeft);
    m_ueberApp = textLabel(l.supAboutAppItself(), QStringLiteral("support-chat-hinweis-app"), TextStyle::caption,
                           hinweis, Qt::AlignLeft | Qt::AlignVCenter, gedaempft());
    spalte->addWidget(m_ueberApp);
    return hinweis;
}

QString SupportChatScreen::codeGruppiert(const QString &code)
{
    return code.size() == 6 ? code.left(3) + QLatin1Char(' ') + code.mid(3) : code;
}

QString SupportChatScreen::anzeigeName() const
{
    // Support sees the stored name, else the user name of the current access as it is at the time of sending.
    const AppSettings &einst = AppSettings::instance();
    const QString name = einst.supportName.trimmed();
    return name.isEmpty() ? einst.xtreamUsername.text().trimmed() : name;
}

void SupportChatScreen::zeigen()
{
    const bool bereit = m_kanal == SupportKanal::bereit;
    const std::optional<QString> &code = RemoteService::instance().code.value();
    m_codeKarte->setVisible(bereit && code.has_value());
    m_code->setText(code ? codeGruppiert(*code) : QString());

    QWidget *verlauf = m_laedt                    ? m_lade->parentWidget()
                       : m_modell->rowCount() > 0 ? static_cast<QWidget *>(m_ansicht)
                       : bereit                   ? static_cast<QWidget *>(m_leer)
                                                  : m_nichts;
    const bool fokusImVerlauf = m_ansicht->hasFocus() && verlauf != m_ansicht;
    m_verlaufStapel->setCurrentWidget(verlauf);

    const bool fokusInEingabe = m_eingabe->isAncestorOf(QApplication::focusWidget());
    m_eingabe->setVisible(bereit);
    m_ohneSprache->setVisible(bereit && !m_ohneSprache->text().isEmpty());
    m_hinweis->setVisible(!bereit);
    const bool keinAnbieter = m_kanal == SupportKanal::keinAnbieter;
    m_hinweisSymbol->setPixmap(
        materialPixmap(keinAnbieter ? kSymbolPersonOff : kSymbolCloudOff, 24, gedaempft(0.85), devicePixelRatioF()));
    const L &l = L::of(this);
    m_hinweisText->setText(keinAnbieter ? l.supNoSupportForPlaylist() : l.supNoServerNoKey());
    m_verbindenRing->setVisible(keinAnbieter);
    m_ueberApp->setVisible(keinAnbieter);
    // A control that went away hands the focus to what took its place.
    if ((fokusInEingabe && !bereit) || fokusImVerlauf)
        fokusSetzen();
}

void SupportChatScreen::fokusSetzen()
{
    QWidget *ziel = m_verbindenAktion;
    if (m_kanal == SupportKanal::bereit)
        ziel = m_eingabe->feld()->focusStop();
    else if (m_kanal == SupportKanal::keinAnbieter)
        ziel = m_verbindenRing->child();
    ziel->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> SupportChatScreen::oeffnen()
{
    const QPointer<SupportChatScreen> selbst(this);
    // Without a name of its own, the user name of the current access becomes the support display name.
    AppSettings &einst = AppSettings::instance();
    if (einst.supportName.trimmed().isEmpty() && !einst.xtreamUsername.text().trimmed().isEmpty()) {
        QCoro::Task<bool> gespeichert = einst.saveSupportName(einst.xtreamUsername.text().trimmed());
        co_await std::move(gespeichert);
        if (!selbst)
            co_return;
    }
    QCoro::Task<SupportKanal> tauschen = SupportService::instance().schluesselTauschen(anzeigeName());
    const SupportKanal kanal = co_await std::move(tauschen);
    if (!selbst)
        co_return;
    m_kanal = kanal;
    zeigen();
    co_await aktualisieren();
}

void SupportChatScreen::takt()
{
    startDetached(aktualisieren());
    m_takt.start(kAktualisierenMs, [this] { takt(); });
}

QCoro::Task<> SupportChatScreen::aktualisieren()
{
    // One fetch at a time: a tick while one runs is skipped, so that no message arrives twice.
    if (m_holt)
        co_return;
    m_holt = true;
    const QPointer<SupportChatScreen> selbst(this);
    QCoro::Task<ChatAbruf> holen = SupportService::instance().fetch(m_modell->letzteId());
    const ChatAbruf abruf = co_await std::move(holen);
    if (!selbst)
        co_return;
    m_holt = false;
    m_laedt = false;
    const int vorher = m_modell->rowCount();
    const int neu = abruf.nachrichten ? m_modell->anhaengen(*abruf.nachrichten) : 0;
    zeigen();
    if (neu == 0)
        co_return;
    startDetached(SupportService::instance().markSeen());
    if (!m_accountKey) {
        qint64 neuesteVomSupport = 0;
        for (int i = vorher; i < m_modell->rowCount(); ++i)
            if (m_modell->nachricht(i).fromSupporter)
                neuesteVomSupport = std::max(neuesteVomSupport, m_modell->nachricht(i).id);
        if (neuesteVomSupport > 0)
            startDetached(hinweisIdMerken(neuesteVomSupport));
    }
    afterFrame(m_ansicht, [ansicht = m_ansicht] { ansicht->zumEnde(); });
}

QCoro::Task<bool> SupportChatScreen::gesendet(QCoro::Task<bool> senden)
{
    const QPointer<SupportChatScreen> selbst(this);
    const bool ok = co_await std::move(senden);
    if (ok && selbst)
        startDetached(aktualisieren());
    co_return ok;
}

QCoro::Task<> SupportChatScreen::verbinden()
{
    const QPointer<SupportChatScreen> selbst(this);
    const QPointer<QWidget> vorher = QApplication::focusWidget();
    QCoro::Task<std::optional<QString>> fragen = anbieterCodeFragen(this);
    const std::optional<QString> code = co_await std::move(fragen);
    if (!selbst)
        co_return;
    // The remote goes on from the control that opened the dialog, once the dialogs have gone.
    afterFrame(this, [this, vorher] {
        if (!vorher || !vorher->isVisible() || isAncestorOf(QApplication::focusWidget()))
            return;
        vorher->activateWindow();
        vorher->setFocus(Qt::OtherFocusReason);
    });
    if (!code || code->trimmed().isEmpty())
        co_return;
    QCoro::Task<std::optional<QString>> anmelden = SupportService::instance().attachToReseller(code->trimmed());
    const std::optional<QString> anbieter = co_await std::move(anmelden);
    if (!selbst)
        co_return;
    const L &l = L::of(this);
    Messenger::instance().zeigen(!anbieter             ? l.supAttachUnknown()
                                 : anbieter->isEmpty() ? l.supAttached()
                                                       : l.supAttachedWith(*anbieter));
}

} // namespace tolvek
