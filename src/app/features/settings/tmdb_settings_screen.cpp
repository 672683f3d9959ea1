/*
 * Builds the page where the film-metadata key is entered, replaced or removed, and keeps it in
 * step with AppSettings. The constructor creates the widgets mostly without words; texteSetzen()
 * then fills in the fixed texts and zeigen() decides what is visible, and both run again on a
 * language change. Apply, Remove and the field's Done action all end in speichern(), which waits
 * for the store, puts the earlier key back if writing failed, and refreshes the page. Saves can
 * overlap and outlive the page, so their bookkeeping sits in a shared struct and not in the
 * widget.
 */
#include "features/settings/tmdb_settings_screen.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/config/branding.h"
#include "core/config/build_values.h"
#include "core/metadata/tmdb_config.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/detached_task.h"
#include "features/settings/settings_row.h"
#include "features/settings/settings_symbole.h"
#include "features/settings/tmdb_sammel_bereich.h"
#include "features/shared/after_frame.h"
#include "features/shared/material_symbol.h"
#include "features/shared/pointer_focus.h"
#include "features/shared/scroll_into_view.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_content_area.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tolvek {

namespace {

// What a fresh branding file carries where the key goes: no key.
const QString kTmdbPlatzhalter = QStringLiteral("HIER_TMDB_KEY_EINTRAGEN");
// Marks the active state in both the chip's symbol and its border.
const QColor kTmdbGruen(0x4c, 0xaf, 0x50);
// Both sizes are logical pixels; the device pixel ratio is handed over separately when the pixmaps
// are made.
constexpr int kTmdbChipSymbol = 16;
constexpr int kTmdbKopfSymbol = 22;

// The theme's text colour made partly transparent, so the muted tones follow the theme instead of
// being a fixed grey.
QColor tmdbGedaempft(qreal alpha = 0.7)
{
    QColor farbe = AppAccent::textColor();
    farbe.setAlphaF(float(alpha));
    return farbe;
}

QLabel *tmdbSymbolBild(const QPixmap &bild, QWidget *parent)
{
    auto *label = new TextLabel(parent);
    label->setPixmap(bild);
    return label;
}

// The empty circle of an inactive chip: the bundled symbols have no outline circle.
QPixmap tmdbLeererKreis(int groesse, qreal dpr)
{
    // At size 16 and a ratio of 2 the bitmap has 32 × 32 device pixels. The ratio is set before
    // the painter opens, so the drawing below goes on counting in 16 logical units.
    QPixmap bild(QSize(groesse, groesse) * dpr);
    bild.setDevicePixelRatio(dpr);
    // A new QPixmap has undefined content, and only the ring is painted, so the rest has to be
    // cleared first.
    bild.fill(Qt::transparent);
    QPainter painter(&bild);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tmdbGedaempft(0.6), 2));
    // Half of the 2 wide pen falls outside the ellipse, hence the inset: at size 16 the outline
    // runs from 2 to 14 and the ink from 1 to 15, so nothing is cut off at the edge.
    painter.drawEllipse(QRectF(2, 2, groesse - 4, groesse - 4));
    return bild;
}

} // namespace

/// The key saves of a page. The store keeps the last one started, and only that one updates the page when it ends.
struct TmdbSettingsScreen::Speicherungen
{
    // Raised by each save, which keeps the new value as its own number. A save that finds a higher
    // value after its wait knows that a newer one has begun.
    int gestartet = 0;
    /// The key in the settings file as far as the saves know: the one in effect when the page opened, then the key of
    /// each save that was written (they are written in the order they were started).
    SealedValue gespeichert;
};

TmdbSettingsScreen::TmdbSettingsScreen(QWidget *parent)
    : SettingsPage(QStringLiteral("tmdb-settings"), parent), m_speicherungen(std::make_shared<Speicherungen>())
{
    // Taken before any save can start, so that even a failing first save has a key to go back to.
    m_speicherungen->gespeichert = AppSettings::instance().tmdbApiKey;
    setFocusPolicy(Qt::ClickFocus);
    // Set by scrollingColumn() through the reference; the widget that carries this layout is the
    // parent for the page's content below.
    QVBoxLayout *spalte = nullptr;
    QWidget *flaeche = scrollingColumn(spalte);
    spalte->setSpacing(10);
    body()->addWidget(new TvContentArea(QStringLiteral("tmdb-settings"), flaeche, this));
    QWidget *inhalt = spalte->parentWidget();
    const qreal dpr = devicePixelRatioF();

    auto *kopfZeile = new QHBoxLayout;
    kopfZeile->setSpacing(10);
    kopfZeile->addWidget(tmdbSymbolBild(
        materialPixmap(MaterialSymbol::autoAwesome, kTmdbKopfSymbol, AppAccent::textColor(), dpr), inhalt));
    // Texts passed as {} here are filled by texteSetzen() at the end of the constructor and again
    // on each language change.
    m_kopf = textLabel({}, QStringLiteral("tmdb-kopf"), TextStyle::heading, inhalt);
    QFont kopfSchrift = m_kopf->font();
    kopfSchrift.setWeight(QFont::DemiBold);
    m_kopf->setFont(kopfSchrift);
    kopfZeile->addWidget(m_kopf, 1);
    m_chip = new QFrame(inhalt);
    m_chip->setObjectName(QStringLiteral("tmdb-chip"));
    auto *chipZeile = new QHBoxLayout(m_chip);
    chipZeile->setContentsMargins(8, 4, 10, 4);
    chipZeile->setSpacing(6);
    m_chipSymbol = new TextLabel(m_chip);
    chipZeile->addWidget(m_chipSymbol);
    m_chipText = textLabel({}, QStringLiteral("tmdb-chip-text"), TextStyle::caption, m_chip);
    // The heading takes the spare width of the row through its stretch factor, so the chip stays
    // as narrow as its one unwrapped line.
    m_chipText->setWordWrap(false);
    chipZeile->addWidget(m_chipText);
    kopfZeile->addWidget(m_chip, 0, Qt::AlignVCenter);
    spalte->addLayout(kopfZeile);

    m_erklaerung = textLabel({}, QStringLiteral("tmdb-erklaerung"), TextStyle::body, inhalt);
    spalte->addWidget(m_erklaerung);
    m_anleitung = textLabel({}, QStringLiteral("tmdb-anleitung"), TextStyle::body, inhalt);
    QFont anleitungSchrift = m_anleitung->font();
    anleitungSchrift.setWeight(QFont::DemiBold);
    m_anleitung->setFont(anleitungSchrift);
    spalte->addWidget(m_anleitung);
    m_schritt1 = textLabel({}, QStringLiteral("tmdb-schritt-1"), TextStyle::body, inhalt);
    spalte->addWidget(m_schritt1);
    TextLabel *adresse = textLabel(QStringLiteral(TOLVEK_TMDB_SIGNUP_URL), QStringLiteral("tmdb-anmeldeseite"),
                                   TextStyle::body, inhalt, Qt::AlignLeading | Qt::AlignVCenter,
                                   AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary());
    // Shown literally, without Qt looking for markup in it, and selectable so that it can be
    // copied.
    adresse->setTextFormat(Qt::PlainText);
    adresse->setTextInteractionFlags(Qt::TextSelectableByMouse);
    adresse->setKeepsOwnDirection(true);
    // Indented as far as three blanks are wide.
    adresse->setIndent(adresse->fontMetrics().horizontalAdvance(QStringLiteral("   ")));
    spalte->addWidget(adresse);
    m_schritt2 = textLabel({}, QStringLiteral("tmdb-schritt-2"), TextStyle::body, inhalt);
    spalte->addWidget(m_schritt2);
    m_schritt3 = textLabel({}, QStringLiteral("tmdb-schritt-3"), TextStyle::body, inhalt);
    spalte->addWidget(m_schritt3);
    // Created only when the branding asks for it. Otherwise m_eigentum stays null, which
    // texteSetzen() checks before using it.
    if (tmdbEigentumHinweis(Branding::instance().tmdb)) {
        m_eigentum = textLabel({}, QStringLiteral("tmdb-eigentum"), TextStyle::caption, inhalt,
                               Qt::AlignLeading | Qt::AlignVCenter, tmdbGedaempft());
        spalte->addWidget(m_eigentum);
    }

    // The lock row and the key part below are both built every time; zeigen() shows exactly one of
    // them.
    m_vomAnbieter = new QFrame(inhalt);
    m_vomAnbieter->setObjectName(QStringLiteral("tmdb-vom-anbieter"));
    m_vomAnbieter->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::card));
    auto *schlossZeile = new QHBoxLayout(m_vomAnbieter);
    schlossZeile->setContentsMargins(16, 12, 16, 12);
    schlossZeile->setSpacing(10);
    schlossZeile->addWidget(tmdbSymbolBild(
        materialPixmap(MaterialSymbol::lock, kTmdbKopfSymbol, AppAccent::textColor(), dpr), m_vomAnbieter));
    m_vomAnbieterText = textLabel({}, QStringLiteral("tmdb-vom-anbieter-text"), TextStyle::body, m_vomAnbieter);
    schlossZeile->addWidget(m_vomAnbieterText, 1);
    spalte->addWidget(m_vomAnbieter);

    m_schluesselTeil = new QWidget(inhalt);
    auto *schluesselSpalte = new QVBoxLayout(m_schluesselTeil);
    schluesselSpalte->setContentsMargins(0, 4, 0, 0);
    schluesselSpalte->setSpacing(6);
    TvTextField::Optionen optionen;
    optionen.outlineRadius = 10;
    optionen.obscureText = true;
    optionen.textInputAction = TvTextField::TextInputAction::done;
    // Done on the keyboard does the same as the Apply button. The text handed over is ignored
    // because applyTmdbKey() reads and trims the field itself.
    optionen.onSubmitted = [this](const QString &) { startDetached(applyTmdbKey()); };
    m_tmdbKey = new TvTextField(std::move(optionen), m_schluesselTeil);
    m_tmdbKey->focusStop()->setObjectName(QStringLiteral("tmdb-schluessel"));
    // A key the provider stored on a sealed line is not even held by the hidden field.
    if (!vomAnbieter())
        m_tmdbKey->setText(AppSettings::instance().tmdbApiKey.text());
    schluesselSpalte->addWidget(m_tmdbKey);
    m_helfer = textLabel({}, QStringLiteral("tmdb-schluessel-hilfe"), TextStyle::caption, m_schluesselTeil,
                         Qt::AlignLeading | Qt::AlignVCenter, tmdbGedaempft());
    m_helfer->setContentsMargins(12, 0, 12, 0);
    schluesselSpalte->addWidget(m_helfer);
    auto *knopfZeile = new QHBoxLayout;
    knopfZeile->setContentsMargins(0, 6, 0, 0);
    knopfZeile->setSpacing(12);
    m_anwenden = new QPushButton(m_schluesselTeil);
    m_anwenden->setObjectName(QStringLiteral("tmdb-anwenden"));
    m_anwenden->setProperty(kFilledProperty, true);
    m_anwenden->setIcon(materialIcon(kSymbolVpnKey, AppAccent::textColor()));
    connect(m_anwenden, &QPushButton::clicked, this, [this] { startDetached(applyTmdbKey()); });
    knopfZeile->addWidget(m_anwenden);
    m_entfernen = new QPushButton(m_schluesselTeil);
    m_entfernen->setObjectName(QStringLiteral("tmdb-entfernen"));
    m_entfernen->setFlat(true);
    connect(m_entfernen, &QPushButton::clicked, this, [this] { startDetached(removeTmdbKey()); });
    knopfZeile->addWidget(m_entfernen);
    knopfZeile->addStretch(1);
    schluesselSpalte->addLayout(knopfZeile);
    spalte->addWidget(m_schluesselTeil);

    // A layout cannot be hidden, so line and margins sit in a widget of their own, which zeigen()
    // hides together with the collect section.
    m_sammelTrenner = new QWidget(inhalt);
    auto *trennSpalte = new QVBoxLayout(m_sammelTrenner);
    trennSpalte->setContentsMargins(0, 8, 0, 8);
    trennSpalte->addWidget(settingsDivider(m_sammelTrenner));
    spalte->addWidget(m_sammelTrenner);
    m_sammeln = new TmdbSammelBereich(inhalt);
    spalte->addWidget(m_sammeln);

    spalte->addSpacing(8);
    spalte->addWidget(settingsDivider(inhalt));
    spalte->addSpacing(8);
    auto *nennungZeile = new QHBoxLayout;
    nennungZeile->setSpacing(12);
    const QPixmap logo(kLogoPfad);
    if (!logo.isNull()) {
        auto *logoBild = new QLabel(inhalt);
        logoBild->setObjectName(QStringLiteral("tmdb-logo"));
        logoBild->setPixmap(logo.scaledToHeight(qRound(kLogoHoehe * dpr), Qt::SmoothTransformation));
        nennungZeile->addWidget(logoBild, 0, Qt::AlignVCenter);
    }
    m_nennung = textLabel({}, QStringLiteral("tmdb-nennung"), TextStyle::caption, inhalt,
                          Qt::AlignLeading | Qt::AlignVCenter, tmdbGedaempft());
    nennungZeile->addWidget(m_nennung, 1);
    spalte->addLayout(nennungZeile);
    spalte->addStretch(1);

    // Below the page's last control lie only texts, the attribution among them: the remote reaches no stop there, so
    // they come into view with that control.
    PointerFocus::install();
    // With the page as context object the connection ends with it, although qApp lives on.
    connect(qApp, &QApplication::focusChanged, this, [this, flaeche](QWidget *, QWidget *jetzt) {
        // With the collect section showing, its controls are the last stops of the page; without
        // it, Apply and Remove are.
        const bool letzter =
            m_sammeln->isVisible() ? m_sammeln->isAncestorOf(jetzt) : jetzt == m_anwenden || jetzt == m_entfernen;
        // Focus that came from the pointer is left out, since scrolling would move the page away
        // beneath it.
        if (!jetzt || !letzter || PointerFocus::gave(jetzt))
            return;
        // The maximum is read when the callback runs, so it is the scroll range of that moment and
        // not of the focus change.
        afterFrame(this, [flaeche] {
            if (auto *area = qobject_cast<QScrollArea *>(flaeche))
                moveScrollBar(area->verticalScrollBar(), area->verticalScrollBar()->maximum());
        });
    });

    // Both calls touch nearly every widget pointer, and apart from m_eigentum these have no
    // initial value, so they have to come after all the building above.
    texteSetzen();
    zeigen();
    // A hidden field cannot hold the focus, so with a provider's key it goes to the collect
    // section. That one is visible then, because vomAnbieter() implies a configured key.
    focusWithFirstFrame(vomAnbieter() ? static_cast<QWidget *>(m_sammeln) : m_tmdbKey->focusStop());
}

// Both conditions are needed: a sealed line without a key gives false, and the page then offers
// the key field as usual.
bool TmdbSettingsScreen::vomAnbieter()
{
    const AppSettings &einst = AppSettings::instance();
    return einst.lineVerborgen() && einst.tmdbKeyConfigured();
}

// Derives everything from AppSettings and keeps no state of its own, so it may be called at any
// time and has to be called after each change of the key.
void TmdbSettingsScreen::zeigen()
{
    const L t = L::of(this);
    const AppSettings &einst = AppSettings::instance();
    const bool aktiv = einst.tmdbKeyConfigured();
    const qreal dpr = devicePixelRatioF();
    m_chipSymbol->setPixmap(aktiv ? materialPixmap(kSymbolBerichtAngekommen, kTmdbChipSymbol, kTmdbGruen, dpr)
                                  : tmdbLeererKreis(kTmdbChipSymbol, dpr));
    m_chipText->setText(aktiv ? t.setActive() : t.setInactive());
    // The id selector keeps the border off the labels inside the chip. HexArgb writes the alpha
    // first, which style sheets understand: the green becomes #ff4caf50, and the muted border
    // starts with 66 for its alpha of 0.4.
    m_chip->setStyleSheet(QStringLiteral("#tmdb-chip { border: 1px solid %1; border-radius: 12px; }")
                              .arg((aktiv ? kTmdbGruen : tmdbGedaempft(0.4)).name(QColor::HexArgb)));

    m_vomAnbieter->setVisible(vomAnbieter());
    m_schluesselTeil->setVisible(!vomAnbieter());
    m_anwenden->setText(aktiv ? t.setTmdbKeyUpdate() : t.setTmdbActivate());
    // The focus leaves the button before it goes.
    if (!aktiv && m_entfernen->hasFocus())
        m_anwenden->setFocus(Qt::OtherFocusReason);
    // Removing and collecting both need a configured key, so these widgets come and go with it.
    m_entfernen->setVisible(aktiv);
    m_sammelTrenner->setVisible(aktiv);
    m_sammeln->setVisible(aktiv);
}

// Checks the field and hands the key to speichern(). Whether the service accepts the key is not
// asked.
QCoro::Task<> TmdbSettingsScreen::applyTmdbKey()
{
    // A field with nothing but blanks counts as empty. It is refused here because an empty string
    // passed to speichern() would mean removing the key.
    const QString text = m_tmdbKey->text().trimmed();
    if (text.isEmpty() || text == kTmdbPlatzhalter) {
        Messenger::instance().zeigen(L::of(this).setTmdbKeyMissing());
        co_return;
    }
    // Out of the editor, as a closed keyboard leaves it.
    if (m_tmdbKey->editor()->hasFocus())
        m_tmdbKey->focusStop()->setFocus(Qt::OtherFocusReason);
    co_await speichern(text);
}

// The field is emptied at once, before the store answers. If the save fails, speichern() writes
// the restored key back into it.
QCoro::Task<> TmdbSettingsScreen::removeTmdbKey()
{
    m_tmdbKey->setText({});
    co_await speichern({});
}

// The key comes by value, since a coroutine keeps its own copy of it across the wait while a
// reference could dangle.
QCoro::Task<> TmdbSettingsScreen::speichern(QString schluessel)
{
    // The page may be deleted during the wait. The guard tells so afterwards, and the local shared
    // pointer keeps the bookkeeping reachable without going through the page.
    const QPointer<TmdbSettingsScreen> self(this);
    const std::shared_ptr<Speicherungen> stand = m_speicherungen;
    const int nr = ++stand->gestartet;
    AppSettings &einst = AppSettings::instance();
    auto sichern = einst.saveTmdbKey(schluessel);
    const bool gespeichert = co_await sichern;
    // Recorded even when a newer save has overtaken this one. If save 1 was written and save 2
    // then fails, save 2 has to go back to the key of save 1, because that is what the file holds.
    if (gespeichert)
        stand->gespeichert = schluessel;
    // A later press (Deactivate while this save ran) is what the store keeps, and that press tells.
    if (nr != stand->gestartet)
        co_return;
    // Done before the page is checked: the settings live longer than the page and must be put
    // right even if it was closed meanwhile.
    if (!gespeichert) {
        // What could not be written does not stay in effect either; the caches follow the key back.
        einst.tmdbApiKey = stand->gespeichert;
        einst.revision.set(einst.revision.value() + 1);
    }
    // From here on widgets are touched, so the page must still exist; the steps above use only
    // locals and the settings.
    if (!self)
        co_return;
    // A key typed in vain stays in the field for another try.
    if (gespeichert || schluessel.isEmpty())
        m_tmdbKey->setText(einst.tmdbApiKey.text());
    // Needed after success and failure alike, as both may have changed the key in memory. A
    // successful removal gives no message; the chip and the vanished button show it.
    zeigen();
    if (!gespeichert)
        Messenger::instance().zeigen(L::of(this).setNichtGespeichert());
    else if (!schluessel.isEmpty())
        Messenger::instance().zeigen(L::of(this).setTmdbActivated());
}

// Sets the texts that do not depend on the key. The chip and the Apply button are worded in
// zeigen(), because their text changes with the key's state.
void TmdbSettingsScreen::texteSetzen()
{
    const L t = L::of(this);
    setTitle(t.setTmdb());
    m_kopf->setText(t.setTmdbHeading());
    m_erklaerung->setText(t.setTmdbExplainer());
    m_anleitung->setText(t.setTmdbHowTo());
    m_schritt1->setText(t.setTmdbStep1());
    m_schritt2->setText(t.setTmdbStep2());
    m_schritt3->setText(t.setTmdbStep3());
    if (m_eigentum)
        m_eigentum->setText(t.setTmdbKeyOwner());
    m_vomAnbieterText->setText(t.setTmdbVomAnbieter());
    m_tmdbKey->setLabel(t.setTmdbKeyLabel());
    m_helfer->setText(t.setTmdbKeyHelper());
    m_entfernen->setText(t.setTmdbDeactivate());
    m_nennung->setText(t.setTmdbNennung());
}

// zeigen() has to follow texteSetzen() here, otherwise the chip and the Apply button would keep
// the old language.
void TmdbSettingsScreen::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        texteSetzen();
        zeigen();
    }
}

} // namespace tolvek
