/*
 * Collects a bug report and sends it, then swaps the form for a page of thanks. formular() and
 * dank() build the two pages, and aufbauen() puts the translated texts into both, so it runs after
 * them and again on a language change. What senden() hands to the report service comes from
 * m_kategorie, the text field and m_mitLog, while m_sendet keeps a second send out. Keys take
 * their own paths: chipTaste() moves the focus among the chips and out of them, and in television
 * mode eventFilter() takes OK, up and down away from the text field.
 */
#include "features/settings/report_screen.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/support/report_service.h"
#include "core/utils/detached_task.h"
#include "features/settings/farb_karte.h"
#include "features/settings/settings_row.h"
#include "features/settings/settings_symbole.h"
#include "features/shared/after_frame.h"
#include "features/shared/auswahl_chip.h"
#include "features/shared/flow_layout.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_wrap.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_tastatur.h"
#include "features/support/support_chat_screen.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "root/navigator.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tolvek {

namespace {

// Least and greatest height of the description field, in lines of its font.
constexpr int kZeilenMin = 5;
constexpr int kZeilenMax = 10;

// The text colour with its opacity lowered, for text of less weight: 0.7 lets 30 percent of the
// background through.
QColor gedaempft(qreal deckkraft)
{
    QColor farbe = AppAccent::textColor();
    farbe.setAlphaF(float(deckkraft));
    return farbe;
}

/// The chips' row: the arrows that its chips leave to their parents come here first.
class ChipGruppe final : public QWidget
{
public:
    ChipGruppe(std::function<bool(int key)> taste, QWidget *parent) : QWidget(parent), m_taste(std::move(taste)) {}

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // A key event that a chip ignores travels up to its parent, this group. Accepting it ends
        // the journey; the base class ignores it, so that it goes on to the form around the group.
        if (m_taste(event->key()))
            event->accept();
        else
            QWidget::keyPressEvent(event);
    }

private:
    std::function<bool(int key)> m_taste;
};

bool istOk(int key)
{
    return key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// The order here is the order of the chips and so of the left and right keys. The id becomes part
// of the chip's object name, as in "report-crash", and is what waehle() stores for sending.
const QList<ReportScreen::Kategorie> &ReportScreen::kategorien()
{
    static const QList<Kategorie> liste = {
        {"crash", "App stürzt ab oder hängt"},
        {"playback", "Player-Fehler (schwarzes Bild, Ton weg, Spulen)"},
        {"ui", "Bedienung, Fernbedienung, Anzeige"},
        {"lists", "Listen, Suche, Sortierung, Kategorien"},
        {"history", "Verlauf, Profile, Abgleich zwischen Geräten"},
        {"recording", "Aufnahmen"},
        {"other", "Anderer Fehler der App"},
    };
    return liste;
}

ReportScreen::ReportScreen(QWidget *parent) : SettingsPage(QStringLiteral("report"), parent)
{
    setFocusPolicy(Qt::ClickFocus);
    m_seiten = new QStackedWidget(this);
    // The order gives the pages their numbers: the form is 0 and shows first, the thanks are 1,
    // which senden() switches to.
    m_seiten->addWidget(formular());
    m_seiten->addWidget(dank());
    body()->addWidget(m_seiten);
    // Marks the chip of the starting category, so the chips must have been built by then.
    waehle(m_kategorie);
    aufbauen();
    focusWithFirstFrame(m_zumChat);
    // The scope box is the first thing to read: once the focus ring has brought its button into view (a frame after
    // the focus), the form goes back to its top.
    afterFrame(this, [this] {
        afterFrame(this, [this] { m_gruppe->findChild<QScrollArea *>()->verticalScrollBar()->setValue(0); });
    });
}

// Returns the focus group around the scroll area, not the area itself: the group is also what
// eventFilter() passes the arrows of the text field to.
QWidget *ReportScreen::formular()
{
    QVBoxLayout *spalte = nullptr;
    // The cast is unchecked and relies on scrollingColumn() returning a QScrollArea.
    auto *flaeche = static_cast<QScrollArea *>(scrollingColumn(spalte));
    spalte->setSpacing(12);
    m_gruppe = new FocusWrap(flaeche, this);
    m_gruppe->setScrollArea(flaeche);
    // The widget inside the scroll area that carries the column; what has it as a parent scrolls
    // with the form.
    QWidget *eltern = spalte->parentWidget();

    // The scope box: a card a shade lighter than the page.
    auto *scope = new FarbKarte(QColor(255, 255, 255, 18), QStringLiteral("report-scope"), eltern);
    auto *scopeSpalte = new QVBoxLayout(scope);
    scopeSpalte->setContentsMargins(16, 14, 16, 14);
    scopeSpalte->setSpacing(8);
    m_scopeTitel = textLabel({}, QStringLiteral("report-scope-titel"), TextStyle::heading, scope);
    // This bold font serves the question above the chips as well.
    QFont fett = m_scopeTitel->font();
    fett.setWeight(QFont::DemiBold);
    m_scopeTitel->setFont(fett);
    m_scopeIn = textLabel({}, QStringLiteral("report-scope-in"), TextStyle::body, scope);
    m_scopeOut = textLabel({}, QStringLiteral("report-scope-out"), TextStyle::body, scope, Qt::AlignLeft | Qt::AlignVCenter,
                           gedaempft(0.85));
    m_faustregel = textLabel({}, QStringLiteral("report-faustregel"), TextStyle::body, scope,
                             Qt::AlignLeft | Qt::AlignVCenter, gedaempft(0.7));
    QFont kursiv = m_faustregel->font();
    kursiv.setItalic(true);
    m_faustregel->setFont(kursiv);
    m_zumChat = new QPushButton(scope);
    m_zumChat->setObjectName(QStringLiteral("report-zum-chat"));
    // The chat takes the place of this page instead of opening on top of it, and nothing typed
    // into the form goes along.
    connect(m_zumChat, &QPushButton::clicked, this, [this] {
        Navigator::instance().replace(this, [](QWidget *parent) {
            return new SupportChatScreen(std::nullopt, std::nullopt, parent);
        });
    });
    for (QWidget *w : {static_cast<QWidget *>(m_scopeTitel), static_cast<QWidget *>(m_scopeIn),
                       static_cast<QWidget *>(m_scopeOut), static_cast<QWidget *>(m_faustregel)})
        scopeSpalte->addWidget(w);
    scopeSpalte->addWidget(new FocusRing(m_zumChat, scope), 0, Qt::AlignLeft);
    spalte->addWidget(scope);

    m_frage = textLabel({}, QStringLiteral("report-frage"), TextStyle::heading, eltern);
    m_frage->setFont(fett);
    m_frageHinweis = textLabel({}, QStringLiteral("report-frage-hinweis"), TextStyle::body, eltern,
                               Qt::AlignLeft | Qt::AlignVCenter, gedaempft(0.7));
    spalte->addWidget(m_frage);
    spalte->addWidget(m_frageHinweis);

    auto *chipFlaeche = new ChipGruppe([this](int key) { return chipTaste(key); }, eltern);
    auto *fluss = new FlowLayout(chipFlaeche, 8, false);
    for (const Kategorie &k : kategorien()) {
        const QString id = QString::fromLatin1(k.id);
        auto *chip = new AuswahlChip(QString::fromUtf8(k.label), QStringLiteral("report-") + id, chipFlaeche);
        // The id is captured by value, because the local string is gone long before the click.
        connect(chip, &AuswahlChip::clicked, this, [this, id] { waehle(id); });
        fluss->addWidget(new FocusRing(chip, chipFlaeche));
        // chipTaste() finds the neighbours of a chip by their place in this list, so it has to
        // follow the order on the screen.
        m_chips.append(chip);
    }
    spalte->addWidget(chipFlaeche);

    m_text = new QPlainTextEdit(eltern);
    m_text->setObjectName(QStringLiteral("report-text"));
    // Without this, Tab would put a tab character into the text and the keyboard could not leave
    // the field with it.
    m_text->setTabChangesFocus(true);
    // Line heights plus what surrounds the text. With a line spacing of 20, a frame of 1 and a
    // document margin of 4, rand is 2 * (1 + 4) + 4 = 14, so the field is between 114 and 214
    // pixels high. Longer text scrolls inside it.
    const int zeile = QFontMetrics(m_text->font()).lineSpacing();
    const int rand = 2 * (m_text->frameWidth() + int(m_text->document()->documentMargin())) + 4;
    m_text->setMinimumHeight(kZeilenMin * zeile + rand);
    m_text->setMaximumHeight(kZeilenMax * zeile + rand);
    m_text->installEventFilter(this);
    spalte->addWidget(new FocusRing(m_text, eltern));

    m_log = new SettingsRow(SettingsRow::Art::schalter, QStringLiteral("report-log"), eltern);
    connect(m_log, &SettingsRow::clicked, this, [this] {
        // m_mitLog is the truth and the row only displays it; aufbauen() sets the row from it
        // again.
        m_mitLog = !m_mitLog;
        m_log->setAn(m_mitLog);
    });
    spalte->addWidget(new FocusRing(m_log, eltern));

    m_senden = new QPushButton(eltern);
    m_senden->setObjectName(QStringLiteral("report-senden"));
    m_senden->setIcon(
        materialIcon(kSymbolBerichtSenden, AppAccent::byName(ProfileManager::instance().effectiveAccent()).onPrimary()));
    fuelle(m_senden);
    connect(m_senden, &QPushButton::clicked, this, [this] { startDetached(senden()); });
    spalte->addWidget(new FocusRing(m_senden, eltern));
    m_balken = new QProgressBar(eltern);
    m_balken->setObjectName(QStringLiteral("report-balken"));
    // An empty range makes the bar a moving busy indicator: the send reports no progress that
    // could be shown as a share.
    m_balken->setRange(0, 0);
    m_balken->setTextVisible(false);
    m_balken->setFixedHeight(3);
    m_balken->hide();
    spalte->addWidget(m_balken);

    m_fuss = textLabel({}, QStringLiteral("report-fuss"), TextStyle::caption, eltern, Qt::AlignLeft | Qt::AlignVCenter,
                       gedaempft(0.6));
    spalte->addWidget(m_fuss);
    return m_gruppe;
}

QWidget *ReportScreen::dank()
{
    auto *seite = new QWidget(this);
    auto *aussen = new QHBoxLayout(seite);
    aussen->setContentsMargins(32, 24, 32, 24);
    auto *saeule = new QWidget(seite);
    saeule->setMaximumWidth(SettingsPage::kColumnMax);
    // Stretches of 1, 4 and 1 give the column about two thirds of the width until it reaches its
    // maximum; after that the sides share the rest and keep it centred.
    aussen->addStretch(1);
    aussen->addWidget(saeule, 4);
    aussen->addStretch(1);
    auto *spalte = new QVBoxLayout(saeule);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(16);
    // One part of the spare height goes above and two below (see the end of the column), so the
    // content sits a little over the middle: of 300 spare pixels, 100 are above it.
    spalte->addStretch(1);
    auto *symbol = new QLabel(saeule);
    symbol->setPixmap(materialPixmap(kSymbolBerichtAngekommen, 64, QColor(0xFF66BB6A), devicePixelRatioF()));
    spalte->addWidget(symbol, 0, Qt::AlignHCenter);
    m_dankTitel = textLabel({}, QStringLiteral("report-dank"), TextStyle::title, saeule, Qt::AlignCenter);
    m_dankHinweis = textLabel({}, QStringLiteral("report-dank-hinweis"), TextStyle::body, saeule, Qt::AlignCenter,
                              gedaempft(0.7));
    spalte->addWidget(m_dankTitel);
    spalte->addWidget(m_dankHinweis);
    m_fertig = new QPushButton(saeule);
    m_fertig->setObjectName(QStringLiteral("report-fertig"));
    fuelle(m_fertig);
    // This page is reached only after a report went out, so the result handed back is true.
    connect(m_fertig, &QPushButton::clicked, this, [this] { Navigator::instance().schliessen(this, true); });
    spalte->addWidget(new FocusRing(m_fertig, saeule), 0, Qt::AlignHCenter);
    spalte->addStretch(2);
    return seite;
}

// Sets texts and the state of the log switch, nothing else. When no texts can be had for this
// widget, everything stays as it is.
void ReportScreen::aufbauen()
{
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    const L &t = *texte;
    setTitle(t.setBugReport());
    m_scopeTitel->setText(t.setReportScopeTitle());
    m_scopeIn->setText(t.setReportScopeIn());
    m_scopeOut->setText(t.setReportScopeOut());
    m_faustregel->setText(t.setReportRuleOfThumb());
    m_zumChat->setText(t.setReportToSupportChat());
    m_frage->setText(t.setReportWhich());
    m_frageHinweis->setText(t.setReportWhichHint());
    m_text->setPlaceholderText(t.setReportExample());
    m_log->setText(t.setReportWithLog());
    m_log->setZeile(t.setReportWithLogHint());
    m_log->setAn(m_mitLog);
    m_senden->setText(t.setReportSend());
    m_fuss->setText(t.setReportFooter());
    m_dankTitel->setText(t.setReportThanks());
    m_dankHinweis->setText(t.setReportThanksHint());
    m_fertig->setText(t.supDone());
}

// Chooses one chip and releases the others. Chips are told apart by object name, so the prefix has
// to match the one in formular(). The constructor passes m_kategorie itself, and assigning it to
// itself changes nothing.
void ReportScreen::waehle(const QString &id)
{
    m_kategorie = id;
    for (AuswahlChip *chip : std::as_const(m_chips))
        chip->setGewaehlt(chip->objectName() == QStringLiteral("report-") + id);
}

// Keeps the flag, the button and the bar in step; senden() calls it on both sides of its wait.
void ReportScreen::setSendet(bool an)
{
    m_sendet = an;
    m_senden->setEnabled(!an);
    m_balken->setVisible(an);
}

QCoro::Task<> ReportScreen::senden()
{
    // Spaces and line breaks alone count as nothing: "  \n" becomes empty and is turned away
    // below. The field keeps its text as typed.
    const QString text = m_text->toPlainText().trimmed();
    if (m_sendet)
        co_return;
    // Nothing to send: the page says what is missing and leads to where it goes.
    if (text.isEmpty()) {
        if (const std::optional<L> texte = L::tryOf(this))
            Messenger::instance().zeigen(texte->repErrEmpty());
        m_text->setFocus(Qt::OtherFocusReason);
        co_return;
    }
    const QPointer<ReportScreen> self(this);
    // The focus leaves the button that turns disabled, and stays on the form.
    if (m_senden->hasFocus())
        m_text->setFocus(Qt::OtherFocusReason);
    // Set before the wait, so that another call during it ends at the check of m_sendet above.
    setSendet(true);
    QCoro::Task<std::optional<QString>> bericht = ReportService::instance().send(m_kategorie, text, m_mitLog);
    const std::optional<QString> fehler = co_await std::move(bericht);
    if (!self)
        co_return;
    // Comes before the focus goes back to the button below, because a disabled button cannot take
    // it.
    setSendet(false);
    // A value is the message to show, none means success. After a failure the form keeps its
    // contents, and the focus on the button lets the user try again at once.
    if (fehler) {
        Messenger::instance().zeigen(*fehler);
        m_senden->setFocus(Qt::OtherFocusReason);
        co_return;
    }
    m_seiten->setCurrentIndex(1);
    // Only after the switch, since the button is hidden while the form is the current page.
    m_fertig->setFocus(Qt::OtherFocusReason);
}

// Runs the on-screen keyboard with the present description and the question as its heading.
// Without a result the description stays as it was; a result replaces it whole, and the focus
// returns to the field.
QCoro::Task<> ReportScreen::tastaturOeffnen()
{
    const QPointer<ReportScreen> self(this);
    QCoro::Task<std::optional<QString>> eingabe =
        TvTastatur::zeigen(this, m_text->toPlainText(), false, m_frage->text());
    const std::optional<QString> neu = co_await std::move(eingabe);
    if (!self || !neu)
        co_return;
    m_text->setPlainText(*neu);
    m_text->setFocus(Qt::OtherFocusReason);
}

bool ReportScreen::eventFilter(QObject *watched, QEvent *event)
{
    const bool druck = event->type() == QEvent::KeyPress;
    // Qt asks with ShortcutOverride before it delivers a key press. Accepting it claims the key
    // for the field, so that no shortcut takes it and the press itself arrives here next.
    const bool vorab = event->type() == QEvent::ShortcutOverride;
    if (!druck && !vorab)
        return SettingsPage::eventFilter(watched, event);
    auto *taste = static_cast<QKeyEvent *>(event);
    const int k = taste->key();

    if (watched == m_text) {
        // On the television the description is typed on the on-screen keyboard: OK opens it, the arrows move on.
        if (!AppSettings::instance().tvMode)
            return false;
        if (istOk(k) || k == Qt::Key_Up || k == Qt::Key_Down) {
            if (vorab) {
                event->accept();
                return true;
            }
            // A held OK repeats; only the first press opens the keyboard, and the repeats are
            // swallowed with the true below.
            if (istOk(k)) {
                if (!taste->isAutoRepeat())
                    startDetached(tastaturOeffnen());
            } else {
                // The focus group gets the same event and moves on from the field; the text field
                // never sees it and so does not move its cursor instead.
                QCoreApplication::sendEvent(m_gruppe, event);
            }
            return true;
        }
        // The other keys, left and right among them, still go to the text field.
        return false;
    }

    return false;
}

// Answers whether the key was used; ChipGruppe passes on what was not. When the focus is on
// something other than a chip, the cast gives null, the index is -1 and the key is left alone.
bool ReportScreen::chipTaste(int key)
{
    const qsizetype index = m_chips.indexOf(qobject_cast<AuswahlChip *>(QApplication::focusWidget()));
    if (index < 0)
        return false;
    // Down leads into the description and up above the group, from any chip; left and right go through the chips
    // in their order, so that every row of the wrapping group is reached.
    QWidget *ziel = nullptr;
    if (key == Qt::Key_Down)
        ziel = m_text;
    else if (key == Qt::Key_Up)
        ziel = m_zumChat;
    else if (key == Qt::Key_Right && index + 1 < m_chips.size())
        ziel = m_chips[index + 1];
    else if (key == Qt::Key_Left && index > 0)
        ziel = m_chips[index - 1];
    // Right on the last chip (index 6 of 0 to 6) and left on the first have no neighbour, so they
    // come here and are left to the form, as are keys that are not arrows.
    if (!ziel)
        return key == Qt::Key_Up || key == Qt::Key_Down;
    ziel->setFocus(Qt::TabFocusReason);
    return true;
}

void ReportScreen::changeEvent(QEvent *event)
{
    // The widgets are not rebuilt for a new language, only their texts are set again, so a
    // half-written description and the chosen category survive it.
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        aufbauen();
}

} // namespace tolvek
