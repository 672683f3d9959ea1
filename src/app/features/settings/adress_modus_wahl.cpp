/*
 * Shows the modes of one address slot as three chips with a line below that explains the selected
 * one. A click is only reported through gewaehlt; the selection moves when the owner answers with
 * setModus, which lets the owner adjust the modes first.
 */
#include "features/settings/adress_modus_wahl.h"

#include "features/shared/auswahl_chip.h"
#include "features/shared/focus_ring.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tolvek {

namespace {

// The order fixes the chips from left to right, and zeigen gives out its labels by the same index,
// so the two must be changed together.
constexpr std::array<AdressModus, 3> kModi{AdressModus::aus, AdressModus::automatisch, AdressModus::an};

} // namespace

AdressModusWahl::AdressModusWahl(const QString &name, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(4);
    auto *zeile = new QHBoxLayout;
    zeile->setSpacing(4);
    for (std::size_t i = 0; i < kModi.size(); ++i) {
        const AdressModus modus = kModi[i];
        auto *chip = new AuswahlChip({}, name + QLatin1Char('-') + adressModusName(modus), this);
        // `modus` is captured by value because it ends with each turn of the loop, while the
        // connection lasts as long as the chip.
        connect(chip, &AuswahlChip::clicked, this, [this, modus] { emit gewaehlt(modus); });
        m_chips[i] = chip;
        zeile->addWidget(new FocusRing(chip, this));
    }
    zeile->addStretch(1);
    spalte->addLayout(zeile);
    m_erklaerung = textLabel({}, name + QStringLiteral("-text"), TextStyle::caption, this);
    spalte->addWidget(m_erklaerung);
    zeigen();
}

void AdressModusWahl::setModus(AdressModus modus)
{
    m_modus = modus;
    zeigen();
}

void AdressModusWahl::zeigen()
{
    // Without texts nothing is drawn, but m_modus is kept, so a later setModus or language change
    // shows the right state.
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    const L &t = *texte;
    m_chips[0]->setText(t.ersatzAus());
    m_chips[1]->setText(t.ersatzAuto());
    m_chips[2]->setText(t.ersatzAn());
    // The entries of kModi differ, so at most one chip is selected: for automatisch it is the one
    // at index 1.
    for (std::size_t i = 0; i < kModi.size(); ++i)
        m_chips[i]->setGewaehlt(kModi[i] == m_modus);
    switch (m_modus) {
    case AdressModus::an:
        m_erklaerung->setText(t.ersatzAnText());
        break;
    case AdressModus::automatisch:
        m_erklaerung->setText(t.ersatzAutoText());
        break;
    case AdressModus::aus:
        m_erklaerung->setText(t.ersatzAusText());
        break;
    }
}

void AdressModusWahl::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        zeigen();
}

} // namespace tolvek
