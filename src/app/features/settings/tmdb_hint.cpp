#include "features/settings/tmdb_hint.h"

#include "core/config/app_settings.h"
#include "core/config/build_values.h"
#include "core/profiles/profile_manager.h"
#include "features/pairing/qr_bild.h"
#include "features/settings/tmdb_settings_screen.h"
#include "features/home/rail_order.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/material_symbol.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_focus_registry.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kHintQrRand = 10;
constexpr int kTvBreite = 620;
constexpr qreal kHintQrEcke = 10;
const QString kHintJa = QStringLiteral("ja");

// The QR code on a white square with rounded corners, drawn at the screen's device pixels.
class HintQrFeld final : public QWidget
{
public:
    HintQrFeld(QImage probe, QString text, QWidget *parent) : QWidget(parent), m_text(std::move(text))
    {
        setObjectName(QStringLiteral("tmdb-hint-qr"));
        const int seite = TmdbHint::kQrGroesse + 2 * kHintQrRand;
        setFixedSize(seite, seite);
        m_bild = std::move(probe);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath feld;
        feld.addRoundedRect(QRectF(rect()), kHintQrEcke, kHintQrEcke);
        painter.fillPath(feld, Qt::white);
        const qreal dpr = devicePixelRatioF();
        const int pixel = qRound(TmdbHint::kQrGroesse * dpr);
        if (m_bild.width() != pixel)
            m_bild = qrBild(m_text, pixel);
        m_bild.setDevicePixelRatio(dpr);
        painter.drawImage(QPointF(kHintQrRand, kHintQrRand), m_bild);
    }

private:
    QString m_text;
    QImage m_bild;
};

// The code card: the page's QR code, centred, and below it the address to select; a text that cannot be encoded
// leaves the address alone.
QWidget *codeCard(const QString &adresse, QWidget *parent)
{
    auto *karte = new QWidget(parent);
    karte->setObjectName(QStringLiteral("tmdb-hint-code"));
    auto *spalte = new QVBoxLayout(karte);
    spalte->setContentsMargins(0, 8, 0, 0);
    spalte->setSpacing(8);
    const QImage probe = qrBild(adresse, TmdbHint::kQrGroesse);
    if (!probe.isNull())
        spalte->addWidget(new HintQrFeld(probe, adresse, karte), 0, Qt::AlignHCenter);
    QLabel *text = textLabel(adresse, QStringLiteral("tmdb-hint-adresse"), TextStyle::body, karte, Qt::AlignCenter);
    text->setTextFormat(Qt::PlainText);
    QFont halbfett = text->font();
    halbfett.setWeight(QFont::DemiBold);
    text->setFont(halbfett);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    spalte->addWidget(text);
    return karte;
}

bool faellig()
{
    AppSettings &settings = AppSettings::instance();
    if (settings.tmdbKeyConfigured() || settings.tmdbHintShown)
        return false;
    const ProfileManager &profile = ProfileManager::instance();
    return einstellungenZugang(profile.active(), profile.profiles()) != EinstellungenZugang::nurMitPin;
}

bool gezeigt(const QPointer<QWidget> &context)
{
    return context && context->isVisible();
}

// The control that had the focus when the hint opened may be gone: the shell moved on to its area meanwhile. On a
// television the focus goes onto the rail, where the shell starts it; with a pointer into the shown area's content.
void fokusZurueck()
{
    const int bereich = activeSection().value();
    if (AppSettings::instance().tvMode || bereich < 0)
        TvFocusRegistry::fokusZurueck();
    else
        TvFocusRegistry::fokusZurueck(bereichsSchluessel(bereich));
}

} // namespace

QString TmdbHint::apiKeySeite()
{
    return QStringLiteral(TOLVEK_TMDB_KEY_PAGE_URL);
}

QCoro::Task<> TmdbHint::maybeShow(QWidget *context)
{
    const QPointer<QWidget> kontext(context);
    if (!kontext || !faellig())
        co_return;
    // Stored before the dialog: the hint never returns, however the dialog ends.
    QCoro::Task<bool> merken = AppSettings::instance().saveTmdbHintShown();
    co_await std::move(merken);
    if (!gezeigt(kontext))
        co_return;

    const L l = L::of(kontext);
    auto *dialog = new AntwortDialog(kontext, QStringLiteral("tmdb-hint"));
    dialog->setSymbol(MaterialSymbol::movie);
    dialog->setTitel(l.setTmdbHintTitle());
    // On a television's low screen the code stands beside the text, so that the whole card fits without scrolling.
    const bool tv = AppSettings::instance().tvMode;
    auto *koerper = new QWidget(dialog->tafel());
    QBoxLayout *anordnung = tv ? static_cast<QBoxLayout *>(new QHBoxLayout(koerper)) : new QVBoxLayout(koerper);
    anordnung->setContentsMargins(0, 0, 0, 0);
    anordnung->setSpacing(tv ? 24 : 8);
    auto *texte = new QVBoxLayout;
    texte->setSpacing(8);
    for (const auto &[text, name] : {std::pair{l.setTmdbHintWhy(), QStringLiteral("tmdb-hint-warum")},
                                     std::pair{l.setTmdbHintHow(), QStringLiteral("tmdb-hint-wie")}}) {
        QLabel *absatz = textLabel(text, name, TextStyle::body, koerper);
        absatz->setTextFormat(Qt::PlainText);
        texte->addWidget(absatz);
    }
    texte->addStretch(1);
    anordnung->addLayout(texte, 1);
    anordnung->addWidget(codeCard(apiKeySeite(), koerper), 0, tv ? Qt::AlignTop : Qt::Alignment());
    dialog->inhalt()->addWidget(koerper);
    if (tv)
        dialog->setContentWidth(kTvBreite);
    dialog->addTextButton(l.setTmdbHintLater(), QStringLiteral("tmdb-hint-spaeter"));
    dialog->addMainButton(l.setTmdbHintSetupNow(), QStringLiteral("tmdb-hint-einrichten"), kHintJa);
    QCoro::Task<std::optional<QString>> fragen = AntwortDialog::oeffneUndWarte(dialog);
    const std::optional<QString> antwort = co_await std::move(fragen);
    if (antwort != kHintJa) {
        fokusZurueck();
        co_return;
    }
    if (!gezeigt(kontext))
        co_return;

    // A television has no browser to show the page in: its QR code is the way there.
    if (!AppSettings::instance().tvMode)
        QDesktopServices::openUrl(QUrl(apiKeySeite()));
    if (!gezeigt(kontext))
        co_return;
    QCoro::Task<bool> seite =
        Navigator::instance().pushUndWarten([](QWidget *parent) { return new TmdbSettingsScreen(parent); });
    co_await std::move(seite);
}

} // namespace tolvek
