/*
 * Builds the account card once with empty labels, then moves it between three states: hidden,
 * waiting with only the bar, and filled from an answer. `warten` swaps the card for the bar;
 * `zeigen` takes the bar away and either fills the card or hides the whole widget. Texts, icon and
 * colours are worked out anew on each call of `zeigen`, against the clock at that moment.
 */
#include "features/settings/konto_karte.h"

#include "core/config/app_theme.h"
#include "core/utils/clock.h"
#include "core/xtream/account_status.h"
#include "features/shared/material_symbol.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kKontoSymbol = 22;
constexpr int kAblaufPixel = 18;
const QColor kGruen(0x4c, 0xaf, 0x50);

} // namespace

// Without a clock the system's is taken. The card keeps a plain pointer and does not delete it, so
// a clock passed in must outlive the card.
KontoKarte::KontoKarte(QWidget *parent, Clock *clock)
    : QWidget(parent), m_clock(clock ? clock : &Clock::system()), m_balken(new QProgressBar(this)),
      m_karte(new QFrame(this))
{
    setObjectName(QStringLiteral("konto"));
    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    m_balken->setObjectName(QStringLiteral("konto-laedt"));
    // An equal minimum and maximum of 0 put the bar into Qt's busy mode, as no progress is known.
    m_balken->setRange(0, 0);
    m_balken->setTextVisible(false);
    m_balken->setFixedHeight(3);
    spalte->addWidget(m_balken);

    m_karte->setObjectName(QStringLiteral("konto-karte"));
    m_karte->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::card));
    auto *inhalt = new QVBoxLayout(m_karte);
    inhalt->setContentsMargins(16, 12, 16, 12);
    inhalt->setSpacing(6);
    auto *kopf = new QHBoxLayout;
    kopf->setSpacing(10);
    m_symbol = new TextLabel(m_karte);
    kopf->addWidget(m_symbol);
    m_titel = textLabel({}, QStringLiteral("konto-titel"), TextStyle::heading, m_karte);
    kopf->addWidget(m_titel, 1);
    inhalt->addLayout(kopf);
    m_ablauf = textLabel({}, QStringLiteral("konto-ablauf"), TextStyle::heading, m_karte);
    QFont ablaufSchrift = m_ablauf->font();
    ablaufSchrift.setPixelSize(kAblaufPixel);
    ablaufSchrift.setWeight(QFont::DemiBold);
    m_ablauf->setFont(ablaufSchrift);
    inhalt->addWidget(m_ablauf);
    m_status = textLabel({}, QStringLiteral("konto-status"), TextStyle::body, m_karte);
    inhalt->addWidget(m_status);
    m_verbindungen = textLabel({}, QStringLiteral("konto-verbindungen"), TextStyle::body, m_karte);
    inhalt->addWidget(m_verbindungen);
    spalte->addWidget(m_karte);
    // Hidden explicitly, so that showing the parent does not bring up an empty card before the
    // first `warten` or `zeigen`.
    hide();
}

void KontoKarte::warten()
{
    m_karte->hide();
    m_balken->show();
    show();
}

void KontoKarte::zeigen(const std::optional<XtreamAccount> &konto)
{
    m_balken->hide();
    // An account that carries only connection counts is treated like no answer.
    if (!konto || (!konto->expiresAt && !konto->status)) {
        hide();
        return;
    }
    const L t = L::of(this);
    const qint64 jetzt = m_clock->nowMicros();
    // The clock counts microseconds, the expiry milliseconds: 5,000 ms becomes 5,000,000 for the
    // comparison. An expiry equal to now is not over yet, and an account without one never counts
    // as expired.
    const bool abgelaufen = konto->expiresAt && konto->expiresAt->toMSecsSinceEpoch() * 1000 < jetzt;
    m_symbol->setPixmap(materialPixmap(abgelaufen ? MaterialSymbol::errorOutline : MaterialSymbol::shield,
                                       kKontoSymbol, abgelaufen ? AppAccent::errorColor() : kGruen,
                                       devicePixelRatioF()));
    m_titel->setText(t.setSubscriptionStatus());

    m_ablauf->setVisible(konto->expiresAt.has_value());
    if (konto->expiresAt) {
        const QString datum = konto->expiresAt->toString(QStringLiteral("dd.MM.yyyy"));
        m_ablauf->setText(abgelaufen ? t.setExpiredOn(datum)
                                     : t.setRunsUntil(datum) +
                                           t.setDaysLeftSuffix(AccountStatus::daysUntil(*konto->expiresAt, jetzt)));
        // Set in both cases because the label is reused: after an expired account the next valid
        // one must lose the error colour.
        QPalette farben = m_ablauf->palette();
        farben.setColor(QPalette::WindowText, abgelaufen ? AppAccent::errorColor() : AppAccent::textColor());
        m_ablauf->setPalette(farben);
    }
    m_status->setVisible(konto->status.has_value());
    if (konto->status)
        m_status->setText(t.setStatusLine(*konto->status) + (konto->trial ? t.setTrialSuffix() : QString()));
    m_verbindungen->setVisible(konto->maxConnections.has_value());
    // A missing count of active connections is shown as 0; without a maximum the line is hidden.
    if (konto->maxConnections)
        m_verbindungen->setText(t.setConnections(konto->activeConnections.value_or(0), *konto->maxConnections));
    m_karte->show();
    show();
}

} // namespace tolvek
