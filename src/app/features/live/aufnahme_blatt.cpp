#include "features/live/aufnahme_blatt.h"

#include "core/config/app_theme.h"
#include "features/live/live_player_screen_state.h"
#include "features/shared/fenster_dialog.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/symbol_icon.h"
#include "l10n/app_localizations.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kBlattBreite = 560;

QPushButton *zeile(const QString &name, const QString &text, const QString &symbol, QStyle::StandardPixmap ersatz,
                   QWidget *parent)
{
    auto *knopf = new QPushButton(text, parent);
    knopf->setObjectName(name);
    knopf->setFlat(true);
    knopf->setFocusPolicy(Qt::StrongFocus);
    knopf->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px 16px; }"
                                        "QPushButton:focus { background: rgba(255, 255, 255, 40); }"));
    setSymbol(knopf, symbol, ersatz);
    return knopf;
}

} // namespace

AufnahmeBlatt::AufnahmeBlatt(QWidget *anfrager, const QString &kanal, const std::optional<EpgEntry> &laufend)
    : AntwortDialog(anfrager->window(), Qt::Dialog | Qt::FramelessWindowHint), m_tafel(new QFrame(this))
{
    setObjectName(QStringLiteral("aufnahme-blatt"));
    const L t = L::of(anfrager);
    m_tafel->setAutoFillBackground(true);
    auto *spalte = new QVBoxLayout(m_tafel);
    spalte->setContentsMargins(0, 8, 0, 8);
    spalte->setSpacing(0);

    auto *kopf = new QHBoxLayout;
    kopf->setContentsMargins(16, 6, 16, 6);
    auto *punkt = new QLabel(QStringLiteral("●"), m_tafel);
    punkt->setStyleSheet(QStringLiteral("color: %1;").arg(AppAccent::errorColor().name()));
    kopf->addWidget(punkt);
    auto *titel = new QLabel(t.liveRecordChannel(kanal), m_tafel);
    titel->setObjectName(QStringLiteral("aufnahme-kopf"));
    titel->setTextFormat(Qt::PlainText);
    kopf->addWidget(titel, 1);
    spalte->addLayout(kopf);
    auto *linie = new QFrame(m_tafel);
    linie->setFrameShape(QFrame::HLine);
    spalte->addWidget(linie);

    const auto antwort = [this](const QString &wahl) {
        return [this, wahl] {
            antworte(wahl);
            accept();
        };
    };
    QPushButton *erste = nullptr;
    if (laufend) {
        erste = zeile(QStringLiteral("aufnahme-sendung"),
                      t.liveCurrentProgramme(laufend->title) + u'\n' +
                          t.liveUntilTime(LivePlayerScreenState::hhmm(laufend->end)),
                      QStringLiteral("video-television"), QStyle::SP_ComputerIcon, m_tafel);
        connect(erste, &QPushButton::clicked, this, antwort(kSendung));
        spalte->addWidget(erste);
    }
    for (const int minuten : kMinuten) {
        auto *knopf = zeile(QStringLiteral("aufnahme-%1").arg(minuten), t.liveRecordMinutes(minuten),
                            QStringLiteral("chronometer"), QStyle::SP_BrowserReload, m_tafel);
        connect(knopf, &QPushButton::clicked, this, antwort(QString::number(minuten)));
        spalte->addWidget(knopf);
        erste = erste ? erste : knopf;
    }
    erste->setFocus(Qt::OtherFocusReason);
    // A caller that goes away takes its sheet along, unanswered.
    connect(anfrager, &QObject::destroyed, this, &QDialog::reject);
    legeUeberFenster(this);
}

void AufnahmeBlatt::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const int breite = std::min(kBlattBreite, width());
    const int hoehe = std::min(m_tafel->sizeHint().height(), height());
    m_tafel->setGeometry((width() - breite) / 2, height() - hoehe, breite, hoehe);
}

void AufnahmeBlatt::mousePressEvent(QMouseEvent *event)
{
    if (!m_tafel->geometry().contains(event->position().toPoint()))
        reject();
}

void AufnahmeBlatt::paintEvent(QPaintEvent *)
{
    dimmeFenster(this);
}

KurzeAufnahmeDialog::KurzeAufnahmeDialog(QWidget *anfrager)
    : AntwortDialog(anfrager->window(), Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("aufnahme-kurz"));
    const L t = L::of(anfrager);
    auto *tafel = new QFrame(this);
    tafel->setAutoFillBackground(true);
    auto *spalte = new QVBoxLayout(tafel);
    spalte->setContentsMargins(24, 20, 24, 16);
    auto *titel = new QLabel(t.liveRecordingShorterThanMinute(), tafel);
    QFont f = titel->font();
    f.setPointSize(f.pointSize() + 4);
    titel->setFont(f);
    spalte->addWidget(titel);
    spalte->addWidget(new QLabel(t.liveRecordingDeleteOrKeep(), tafel));
    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch(1);
    auto *behalten = new QPushButton(t.liveKeep(), tafel);
    behalten->setObjectName(QStringLiteral("aufnahme-behalten"));
    behalten->setFlat(true);
    connect(behalten, &QPushButton::clicked, this, [this] {
        antworte(kBehalten);
        accept();
    });
    knoepfe->addWidget(behalten);
    auto *loeschen = new FokusKnopf(
        t.actionDelete(),
        [this] {
            antworte(kLoeschen);
            accept();
        },
        tafel);
    knoepfe->addWidget(loeschen);
    spalte->addLayout(knoepfe);
    auto *mitte = new QVBoxLayout(this);
    mitte->addStretch(1);
    mitte->addWidget(tafel, 0, Qt::AlignHCenter);
    mitte->addStretch(1);
    connect(anfrager, &QObject::destroyed, this, &QDialog::reject);
    legeUeberFenster(this);
}

void KurzeAufnahmeDialog::paintEvent(QPaintEvent *)
{
    dimmeFenster(this);
}

} // namespace tolvek
