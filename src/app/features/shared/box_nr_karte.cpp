/*
 * Shows the box number from the service's observable values, with a turning arc while a poll runs
 * and a retry button while none does. `aktualisieren` derives the whole visible state from the
 * service and one flag of the card, so the change signals, the deadline and a retry can call it in
 * any order. `warten` restarts the deadline. The constructor runs it once every widget exists and
 * then registers as a watcher, which the destructor takes back.
 */
#include "features/shared/box_nr_karte.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/support/fern_config_service.h"
#include "features/shared/material_symbol.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tolvek {

namespace {

constexpr int kKartenSymbol = 26;
constexpr int kKreisel = 20;
constexpr int kNummerPixel = 24;

/// A small turning arc while a poll runs.
class Kreisel final : public QWidget
{
public:
    explicit Kreisel(QWidget *parent) : QWidget(parent), m_animation(new QVariantAnimation(this))
    {
        setFixedSize(kKreisel, kKreisel);
        m_animation->setStartValue(0);
        m_animation->setEndValue(360);
        m_animation->setDuration(1000);
        m_animation->setLoopCount(-1);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

protected:
    // The animation runs only while the arc is visible, so a hidden one causes no repaints.
    void showEvent(QShowEvent *) override { m_animation->start(); }
    void hideEvent(QHideEvent *) override { m_animation->stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary(), 2, Qt::SolidLine,
                            Qt::RoundCap));
        const int winkel = m_animation->currentValue().toInt();
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
        // the negated start turns the arc clockwise: at 90 the three-quarter arc starts at -1440.
        // The inset of 1 keeps the 2 px pen inside the widget.
        painter.drawArc(QRectF(rect()).adjusted(1, 1, -1, -1), -winkel * 16, 270 * 16);
    }

private:
    QVariantAnimation *m_animation;
};

} // namespace

BoxNrKarte::BoxNrKarte(QWidget *parent) : BoxNrKarte(FernConfigService::instance(), parent) {}

BoxNrKarte::BoxNrKarte(FernConfigService &dienst, QWidget *parent, Scheduler &scheduler)
    : QFrame(parent), m_dienst(dienst), m_frist(scheduler, this), m_hinweis(new TextLabel(this)),
      m_nummer(new TextLabel(this)), m_kreisel(new Kreisel(this)), m_erneut(new QPushButton(this))
{
    setObjectName(QStringLiteral("box-nr-karte"));
    setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::card));
    const L texte = L::of(this);

    auto *zeile = new QHBoxLayout(this);
    zeile->setContentsMargins(16, 12, 16, 12);
    zeile->setSpacing(16);
    auto *symbol = new TextLabel(this);
    symbol->setObjectName(QStringLiteral("box-nr-symbol"));
    symbol->setPixmap(
        materialPixmap(MaterialSymbol::settingsRemote, kKartenSymbol, AppAccent::textColor(), devicePixelRatioF()));
    zeile->addWidget(symbol);

    auto *spalte = new QVBoxLayout;
    spalte->setSpacing(2);
    auto *titel = textLabel(texte.boxNrTitel(), QStringLiteral("box-nr-titel"), TextStyle::heading, this);
    QFont titelSchrift = titel->font();
    titelSchrift.setWeight(QFont::DemiBold);
    titel->setFont(titelSchrift);
    spalte->addWidget(titel);
    m_hinweis->setObjectName(QStringLiteral("box-nr-hinweis"));
    m_hinweis->setWordWrap(true);
    m_hinweis->setFont(textFont(TextStyle::caption, m_hinweis->font()));
    spalte->addWidget(m_hinweis);
    zeile->addLayout(spalte, 1);

    m_nummer->setObjectName(QStringLiteral("box-nr"));
    m_nummer->setTextFormat(Qt::PlainText);
    QFont nummerSchrift = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    nummerSchrift.setPixelSize(kNummerPixel);
    nummerSchrift.setWeight(QFont::ExtraBold);
    nummerSchrift.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    m_nummer->setFont(nummerSchrift);
    zeile->addWidget(m_nummer);

    m_kreisel->setObjectName(QStringLiteral("box-nr-kreisel"));
    zeile->addWidget(m_kreisel);

    m_erneut->setObjectName(QStringLiteral("box-nr-erneut"));
    m_erneut->setText(texte.boxNrErneut());
    m_erneut->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::outlinedButton));
    setSymbol(m_erneut, MaterialSymbol::refresh,
              AppAccent::byName(ProfileManager::instance().effectiveAccent()).secondary());
    // The failure text goes and the new deadline runs before the poll starts, so a signal raised
    // by the poll is already judged against the new wait.
    connect(m_erneut, &QPushButton::clicked, this, [this] {
        warten();
        m_dienst.rundeJetzt();
    });
    zeile->addWidget(m_erneut);

    // The observables hold different value types, so the list needs their common signal base as
    // its one element type.
    for (ObservableSignal *wert :
         {static_cast<ObservableSignal *>(&m_dienst.boxNr), static_cast<ObservableSignal *>(&m_dienst.gesperrt),
          static_cast<ObservableSignal *>(&m_dienst.beschaeftigt)})
        connect(wert, &ObservableSignal::changed, this, &BoxNrKarte::aktualisieren);
    // Also fills the labels for the first time, as the signals report only later changes.
    warten();
    m_dienst.zuschauen(true);
}

BoxNrKarte::~BoxNrKarte()
{
    m_dienst.zuschauen(false);
}

// Begins a new wait. The flag is read only while there is no number, so a deadline that passes
// after the number has come changes nothing on screen; should the number vanish later, the hint
// speaks of the unreachable server at once.
void BoxNrKarte::warten()
{
    m_nichtErreicht = false;
    m_frist.start(kFristMs, [this] {
        m_nichtErreicht = true;
        aktualisieren();
    });
    aktualisieren();
}

void BoxNrKarte::aktualisieren()
{
    const L texte = L::of(this);
    const std::optional<QString> &nummer = m_dienst.boxNr.value();
    const bool gesperrt = m_dienst.gesperrt.value();
    QString hinweis = texte.boxNrHinweisOffen();
    // A lock outranks everything else, even a number that is present. Without a lock, a missing
    // number reads as "none yet" until the deadline and as "not reached" after it.
    if (gesperrt)
        hinweis = texte.boxNrGesperrt();
    else if (!nummer)
        hinweis = m_nichtErreicht ? texte.boxNrNichtErreicht() : texte.boxNrNochKeine();
    m_hinweis->setText(hinweis);
    QPalette farben = m_hinweis->palette();
    farben.setColor(QPalette::WindowText, gesperrt ? AppAccent::errorColor() : AppAccent::textColor());
    m_hinweis->setPalette(farben);

    m_nummer->setVisible(nummer.has_value());
    m_nummer->setText(nummer ? FernConfigService::schoen(*nummer) : QString());
    // Arc and button take turns in the number's place: with a number both are hidden, without one
    // exactly one of them shows.
    m_kreisel->setVisible(!nummer && m_dienst.beschaeftigt.value());
    m_erneut->setVisible(!nummer && !m_dienst.beschaeftigt.value());
}

} // namespace tolvek
