#include "features/support/support_hinweis.h"

#include "core/config/app_settings.h"
#include "core/config/app_texte.h"
#include "core/support/support_laufschrift.h"
#include "core/support/support_service.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/scroll_text.h"
#include "features/shared/tv_focus_registry.h"
#include "features/support/lange_nachricht.h"
#include "features/support/support_chat_screen.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLayout>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr qreal kTextHoehe = 200;
const QString kAnnehmen = QStringLiteral("chat");

// The page the widget lies on is the navigator's top one; a widget on no page of the navigator counts as on top.
bool darfVortreten(const QWidget *context)
{
    const QWidget *oben = Navigator::instance().exists() ? Navigator::instance().top() : nullptr;
    if (!context || !oben)
        return true;
    const QWidget *stapel = oben->parentWidget();
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (w == oben)
            return true;
        if (w->parentWidget() == stapel)
            return false;
    }
    return true;
}

// The widest the notice's text can be: a panel at its widest, within its margins and frame, less the text's focus
// frame and the room for its scroll bar's thumb.
int textBreite(const AntwortDialog &dialog)
{
    const QMargins rand = dialog.tafel()->layout()->contentsMargins();
    return AntwortDialog::kMaxWidth - rand.left() - rand.right() - 2 * dialog.tafel()->frameWidth() -
           4 * ScrollText::kRahmen - ScrollText::kDaumenRaum;
}

// Clears the running flag however the announcement ends.
struct Laeuft
{
    bool &flag;
    ~Laeuft() { flag = false; }
};

} // namespace

SupportHinweis &SupportHinweis::instance()
{
    static SupportHinweis hinweis;
    return hinweis;
}

void SupportHinweis::setChatOeffnen(std::function<void()> oeffnen)
{
    m_chatOeffnen = std::move(oeffnen);
}

QString SupportHinweis::gekuerzt(const QString &text)
{
    return einzeilig(text, kBandHoechstens);
}

QCoro::Task<> SupportHinweis::vielleichtZeigen(QPointer<QWidget> context)
{
    if (m_laeuft || SupportService::instance().ungelesen().value() <= 0)
        co_return;
    if (!SupportLaufschrift::instance().bereit() && !darfVortreten(context))
        co_return;
    m_laeuft = true;
    const Laeuft laeuft{m_laeuft};
    QCoro::Task<> ablauf = ankuendigen(context);
    co_await std::move(ablauf);
}

QCoro::Task<> SupportHinweis::ankuendigen(QPointer<QWidget> context)
{
    const bool mitKontext = !context.isNull();
    AppSettings &settings = AppSettings::instance();
    const qint64 gesehen = settings.supportHinweisId;
    QCoro::Task<ChatAbruf> abrufen = SupportService::instance().fetch(gesehen);
    const ChatAbruf abruf = co_await std::move(abrufen);
    if (!abruf.nachrichten || (mitKontext && !context))
        co_return;
    std::optional<ChatMessage> neueste;
    for (const ChatMessage &nachricht : *abruf.nachrichten)
        if (nachricht.fromSupporter)
            neueste = nachricht;
    if (!neueste || neueste->id <= gesehen)
        co_return;

    const L texte = context ? L::tryOf(context).value_or(AppTexte::texte()) : AppTexte::texte();
    SupportLaufschrift &laufschrift = SupportLaufschrift::instance();
    if (laufschrift.bereit()) {
        if (neueste->id > m_laufschriftId &&
            laufschrift.zeigen(texte.setSupportUnread() + QStringLiteral("   ") + gekuerzt(neueste->body)))
            m_laufschriftId = neueste->id;
        co_return;
    }
    if (!darfVortreten(context))
        co_return;
    QCoro::Task<bool> speichern = settings.saveSupportHinweisId(neueste->id);
    co_await std::move(speichern);
    if (mitKontext && !context)
        co_return;
    QWidget *anfrager = context ? context.data() : Navigator::instance().top();
    if (!anfrager)
        co_return;

    auto *dialog = new AntwortDialog(anfrager, QStringLiteral("support-hinweis"));
    dialog->setSymbol(MaterialSymbol::markUnreadChat);
    dialog->setTitel(texte.setSupportUnread());
    // The start of a very long message; the whole of it is in the conversation.
    auto *text = new ScrollText(QString(), kTextHoehe, dialog->tafel());
    text->setText(
        ueberbreiteGekuerzt(gekappt(neueste->body, kGezeigteZeichen), QFontMetrics(text->font()), textBreite(*dialog)));
    text->setObjectName(QStringLiteral("support-hinweis-text"));
    dialog->inhalt()->addWidget(text);
    dialog->addTextButton(texte.liveLater(), QStringLiteral("support-hinweis-spaeter"));
    dialog->addMainButton(texte.supTitle(), QStringLiteral("support-hinweis-chat"), kAnnehmen);
    QCoro::Task<std::optional<QString>> fragen = AntwortDialog::oeffneUndWarte(dialog);
    const std::optional<QString> antwort = co_await std::move(fragen);

    QCoro::Task<> gesehenMelden = SupportService::instance().markSeen();
    co_await std::move(gesehenMelden);
    if (antwort == kAnnehmen && (!mitKontext || context)) {
        if (m_chatOeffnen)
            m_chatOeffnen();
        else
            Navigator::instance().push(
                [](QWidget *parent) { return new SupportChatScreen(std::nullopt, std::nullopt, parent); });
    }
    TvFocusRegistry::fokusZurueck();
}

} // namespace tolvek
