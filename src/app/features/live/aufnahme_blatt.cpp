/*
 * Asks the user two questions about a recording: how long to record a channel, and what to do with
 * a very short one. Both dialogs are filled entirely in their constructors and hand a string to
 * waehle() when a button is pressed; they neither record nor delete anything themselves. Whoever
 * opens them has to act on the answer, which is one of the class constants or a number of minutes
 * as text.
 */
#include "features/live/aufnahme_blatt.h"

#include "core/config/app_theme.h"
#include "features/live/live_player_screen_state.h"
#include "features/live/programm_zeilen.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kBlattBreite = 560;

QPushButton *blattZeile(const QString &name, const QString &text, MaterialSymbol symbol, QWidget *parent)
{
    auto *knopf = new QPushButton(text, parent);
    knopf->setObjectName(name);
    knopf->setFlat(true);
    knopf->setFocusPolicy(Qt::StrongFocus);
    knopf->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px 16px; }"
                                        "QPushButton:focus { background: rgba(255, 255, 255, 40); }"));
    setSymbol(knopf, symbol);
    return knopf;
}

} // namespace

// The row for the running programme exists only when laufend is given; the rows with fixed lengths
// are there in either case.
AufnahmeBlatt::AufnahmeBlatt(QWidget *anfrager, const QString &kanal, const std::optional<EpgEntry> &laufend)
    : AntwortDialog(anfrager, QStringLiteral("aufnahme-blatt"))
{
    const L t = L::of(anfrager);
    setBottomSheet();
    setContentWidth(kBlattBreite);
    setPanelMargins({0, 8, 0, 8});

    auto *kopf = new QHBoxLayout;
    kopf->setContentsMargins(16, 6, 16, 6);
    auto *punkt = new TextLabel(QStringLiteral("●"), tafel());
    punkt->setStyleSheet(QStringLiteral("color: %1;").arg(AppAccent::errorColor().name()));
    kopf->addWidget(punkt);
    auto *titel = new TextLabel(t.liveRecordChannel(kanal), tafel());
    titel->setObjectName(QStringLiteral("aufnahme-kopf"));
    // A channel name is outside text; as plain text, characters such as < or & appear as they are
    // instead of being read as markup.
    titel->setTextFormat(Qt::PlainText);
    kopf->addWidget(titel, 1);
    inhalt()->addLayout(kopf);
    auto *linie = new QFrame(tafel());
    linie->setFrameShape(QFrame::HLine);
    inhalt()->addWidget(linie);

    // Makes a click handler for a given answer. The inner lambda keeps its own copy of the string,
    // so it stays valid after the constructor has returned.
    const auto antwort = [this](const QString &wahl) { return [this, wahl] { waehle(wahl); }; };
    QPushButton *erste = nullptr;
    if (laufend) {
        erste = blattZeile(QStringLiteral("aufnahme-sendung"),
                      t.liveCurrentProgramme(laufend->title) + u'\n' +
                          t.liveUntilTime(ProgrammZeilen::uhrzeit(laufend->end())),
                      MaterialSymbol::liveTv, tafel());
        connect(erste, &QPushButton::clicked, this, antwort(kSendung));
        inhalt()->addWidget(erste);
    }
    for (const int minuten : kMinuten) {
        auto *knopf = blattZeile(QStringLiteral("aufnahme-%1").arg(minuten), t.liveRecordMinutes(minuten),
                            MaterialSymbol::timer, tafel());
        // The answer is the bare number: a row for 30 minutes would answer "30".
        connect(knopf, &QPushButton::clicked, this, antwort(QString::number(minuten)));
        inhalt()->addWidget(knopf);
        // Keeps the topmost row: the programme if there is one, otherwise the first length.
        erste = erste ? erste : knopf;
    }
    // Without a running programme this relies on kMinuten holding at least one value, as erste
    // would otherwise still be null.
    erste->setFocus(Qt::OtherFocusReason);
    // A caller that goes away takes its sheet along, unanswered.
    closeWith(anfrager);
}

KurzeAufnahmeDialog::KurzeAufnahmeDialog(QWidget *anfrager) : AntwortDialog(anfrager, QStringLiteral("aufnahme-kurz"))
{
    const L t = L::of(anfrager);
    setTitel(t.liveRecordingShorterThanMinute());
    inhalt()->addWidget(
        textLabel(t.liveRecordingDeleteOrKeep(), QStringLiteral("aufnahme-kurz-text"), TextStyle::body, tafel()));
    auto *behalten = new QPushButton(t.liveKeep(), tafel());
    behalten->setObjectName(QStringLiteral("aufnahme-behalten"));
    behalten->setFlat(true);
    behalten->setAutoDefault(false);
    connect(behalten, &QPushButton::clicked, this, [this] { waehle(kBehalten); });
    aktionen()->addWidget(behalten);
    // Deleting cannot be undone, so this button is marked as final; keeping is the flat button
    // beside it.
    addMainButton(t.actionDelete(), QString(), kLoeschen, Folge::endgueltig);
    closeWith(anfrager);
}

} // namespace tolvek
