/*
 * Shows the code of the remote service while the page exists and lets the user end a running
 * session. The constructor starts the code rotation and the destructor stops it. The service's two
 * signals and the deadline of warten() lead to aufbauen(), which derives what is visible from the
 * service's values and m_nichtErreicht. Around these calls the page moves the focus whenever the
 * button that held it disappears, so that a remote still has a place to start from.
 */
#include "features/settings/fernwartung_screen.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/support/remote_service.h"
#include "features/settings/farb_karte.h"
#include "features/settings/settings_symbole.h"
#include "features/shared/focus_ring.h"
#include "features/shared/lade_ring.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_content_area.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr qreal kKartenRadius = 16;

} // namespace

FernwartungScreen::FernwartungScreen(QWidget *parent, RemoteService *remote, Scheduler &scheduler)
    : SettingsPage(QStringLiteral("fernwartung"), parent), m_remote(remote ? *remote : RemoteService::instance()),
      m_frist(scheduler, this)
{
    setFocusPolicy(Qt::StrongFocus);
    QVBoxLayout *spalte = nullptr;
    QWidget *flaeche = scrollingColumn(spalte);
    spalte->setContentsMargins(24, 24, 24, 24);
    spalte->setSpacing(16);
    body()->addWidget(new TvContentArea(QStringLiteral("fernwartung"), flaeche, this));
    QWidget *inhalt = spalte->parentWidget();

    auto *karte = new FarbKarte(AppAccent::byName(ProfileManager::instance().effectiveAccent()).surface(),
                                QStringLiteral("fernwartung-karte"), inhalt, kKartenRadius);
    karte->setMinimumHeight(120);
    auto *kartenSpalte = new QVBoxLayout(karte);
    m_ring = new LadeRing(karte);
    kartenSpalte->addWidget(m_ring, 0, Qt::AlignCenter);
    m_code = new QLabel(karte);
    m_code->setObjectName(QStringLiteral("fernwartung-code"));
    m_code->setTextFormat(Qt::PlainText);
    m_code->setAlignment(Qt::AlignCenter);
    // Figures of equal width, wide apart: read out digit by digit over the phone.
    QFont schrift = textFont(TextStyle::title, QFont(QStringLiteral("DejaVu Sans Mono")));
    // Where the named family is not installed, the hint steers the font matching to another
    // fixed-width one.
    schrift.setStyleHint(QFont::Monospace);
    schrift.setPixelSize(48);
    schrift.setWeight(QFont::ExtraBold);
    schrift.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    m_code->setFont(schrift);
    QPalette farben = m_code->palette();
    farben.setColor(QPalette::WindowText, AppAccent::textColor());
    m_code->setPalette(farben);
    kartenSpalte->addWidget(m_code);
    // Without a code in time the card says so, and Retry asks anew.
    m_fehler = textLabel({}, QStringLiteral("fernwartung-fehler"), TextStyle::body, karte, Qt::AlignCenter);
    m_fehler->setWordWrap(true);
    kartenSpalte->addWidget(m_fehler);
    m_erneut = new QPushButton(karte);
    m_erneut->setObjectName(QStringLiteral("fernwartung-erneut"));
    // Retry restarts the rotation and then the deadline. warten() hides this button, so the page
    // itself takes the focus, from where the deadline can hand it back to Retry.
    connect(m_erneut, &QPushButton::clicked, this, [this] {
        m_remote.stopCodeRotation();
        m_remote.startCodeRotation();
        warten();
        setFocus(Qt::OtherFocusReason);
    });
    kartenSpalte->addWidget(new FocusRing(m_erneut, karte), 0, Qt::AlignCenter);
    spalte->addWidget(karte);

    QColor gedaempft = AppAccent::textColor();
    gedaempft.setAlphaF(0.7f);
    m_hinweis = textLabel({}, QStringLiteral("fernwartung-hinweis"), TextStyle::body, inhalt, Qt::AlignCenter,
                          gedaempft);
    spalte->addWidget(m_hinweis);

    QColor rot = AppAccent::errorColor();
    rot.setAlphaF(0.22f);
    m_alarm = new FarbKarte(rot, QStringLiteral("fernwartung-alarm"), inhalt, kKartenRadius);
    auto *alarmZeile = new QHBoxLayout(m_alarm);
    alarmZeile->setContentsMargins(16, 12, 12, 12);
    alarmZeile->setSpacing(16);
    auto *symbol = new QLabel(m_alarm);
    symbol->setPixmap(materialPixmap(kSymbolSupportAgent, 28, AppAccent::errorColor(), devicePixelRatioF()));
    alarmZeile->addWidget(symbol, 0, Qt::AlignVCenter);
    m_alarmText = textLabel({}, QStringLiteral("fernwartung-alarm-text"), TextStyle::body, m_alarm);
    alarmZeile->addWidget(m_alarmText, 1);
    m_beenden = new QPushButton(m_alarm);
    m_beenden->setObjectName(QStringLiteral("fernwartung-beenden"));
    connect(m_beenden, &QPushButton::clicked, this, [this] { m_remote.cancelSession(); });
    alarmZeile->addWidget(new FocusRing(m_beenden, m_alarm), 0, Qt::AlignVCenter);
    spalte->addWidget(m_alarm);
    spalte->addStretch(1);

    // Connected before the rotation starts, so that a code arriving at once is not missed.
    connect(&m_remote.code, &ObservableSignal::changed, this, [this] { aufbauen(); });
    connect(&m_remote.active, &ObservableSignal::changed, this, [this] {
        // Read before aufbauen(), because hiding the card takes the focus from the button inside
        // it.
        const bool hatteFokus = m_beenden->hasFocus();
        aufbauen();
        if (hatteFokus && !m_alarm->isVisible())
            setFocus(Qt::OtherFocusReason);
    });
    m_remote.startCodeRotation();
    warten();
    // With a session already running, the page opens on the button that ends it.
    focusWithFirstFrame(m_remote.active.value() ? static_cast<QWidget *>(m_beenden) : this);
}

FernwartungScreen::~FernwartungScreen()
{
    m_remote.stopCodeRotation();
}

// Splits only codes longer than three characters: 123456 becomes 123 456, 1234 becomes 123 4, and
// 123 stays as it is.
QString FernwartungScreen::codeText(const QString &code)
{
    return code.size() > 3 ? code.left(3) + QLatin1Char(' ') + code.mid(3) : code;
}

void FernwartungScreen::warten()
{
    // Reset first, so that aufbauen() below shows the ring instead of the error text of the last
    // attempt.
    m_nichtErreicht = false;
    m_frist.start(kFristMs, [this] {
        // A code still missing after the 16 seconds counts as a failure; one in hand keeps the
        // error text away.
        m_nichtErreicht = !m_remote.code.value().has_value();
        const bool hatteFokus = hasFocus();
        aufbauen();
        // Retry is shown by aufbauen() before it takes the focus, and it takes it only from the
        // page, not from the button in the red card.
        if (m_nichtErreicht && hatteFokus)
            m_erneut->setFocus(Qt::OtherFocusReason);
    });
    aufbauen();
}

void FernwartungScreen::aufbauen()
{
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    setTitle(texte->supNavRemote());
    const std::optional<QString> &code = m_remote.code.value();
    // A code that comes after all ends the word of failure.
    m_nichtErreicht = m_nichtErreicht && !code;
    // Ring, error text and code exclude one another: a code rules out the other two, and without
    // one m_nichtErreicht decides between them.
    m_ring->setVisible(!code && !m_nichtErreicht);
    m_fehler->setVisible(m_nichtErreicht);
    m_fehler->setText(texte->hilfeErrorNetworkHint());
    // The parent meant here is the focus ring around the button, so both vanish together. Were the
    // button a direct child of the card, this would hide the whole card.
    m_erneut->parentWidget()->setVisible(m_nichtErreicht);
    m_erneut->setText(texte->actionRetry());
    m_code->setVisible(code.has_value());
    m_code->setText(code ? codeText(*code) : QString());
    m_hinweis->setText(texte->supRemoteCodeHint());
    m_alarmText->setText(texte->liveRemoteSupportActive());
    m_beenden->setText(texte->liveEndSession());
    m_alarm->setVisible(m_remote.active.value());
}

void FernwartungScreen::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        aufbauen();
}

} // namespace tolvek
