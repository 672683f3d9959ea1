#include "features/shared/tv_tastatur.h"

#include "core/config/app_theme.h"
#include "core/config/locale_controller.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/ok_tasten.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/focus_node.h"
#include "features/shared/material_symbol.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace tolvek {

namespace {

constexpr int kInhaltBreite = 640;
constexpr int kTastenBreite = 46;
constexpr int kLeerBreite = 200;
constexpr int kOkBreite = 130;
constexpr int kAbstand = 3;
constexpr int kZelle = kTastenBreite + 2 * kAbstand;
// 640 / 52 rounded down: how many keys an extra row holds before it wraps.
constexpr int kProZeile = kInhaltBreite / kZelle;
constexpr int kLueckeVorLeer = 6;
constexpr int kFesteZeilen = 7;
// The digit pad: three keys a row, each as wide as two letter keys, and four rows.
constexpr int kZiffernBreite = 2 * kTastenBreite + 2 * kAbstand;
constexpr int kZiffernInhalt = 3 * (kZiffernBreite + 2 * kAbstand);
constexpr int kZiffernZeilen = 4;

struct Rand
{
    int links, oben, rechts, unten;
};

QStringList tasten(const char *reihe)
{
    return QString::fromUtf8(reihe).split(QLatin1Char(' '));
}

const QHash<QString, QList<QStringList>> &zusatzReihen()
{
    static const QHash<QString, QList<QStringList>> reihen = [] {
        QHash<QString, QList<QStringList>> r;
        r.insert(QStringLiteral("fr"), {tasten("à â ç é è ê ë î ï ô û ù")});
        r.insert(QStringLiteral("es"), {tasten("á é í ñ ó ú ü ¿ ¡")});
        r.insert(QStringLiteral("pt"), {tasten("á à â ç é ê í ó ô õ ú")});
        r.insert(QStringLiteral("it"), {tasten("à è é ì í ò ó ù ú")});
        r.insert(QStringLiteral("nl"), {tasten("é ë ï ö ü")});
        r.insert(QStringLiteral("pl"), {tasten("ą ć ę ł ń ó ś ź ż")});
        r.insert(QStringLiteral("cs"), {tasten("á č ď é ě í ň ó ř š ť ú ů ý ž")});
        r.insert(QStringLiteral("hu"), {tasten("á é í ó ö ő ú ü ű")});
        r.insert(QStringLiteral("ro"), {tasten("ă â î ș ț")});
        r.insert(QStringLiteral("tr"), {tasten("ç ğ ı ö ş ü")});
        r.insert(QStringLiteral("da"), {tasten("æ ø å")});
        r.insert(QStringLiteral("nb"), {tasten("æ ø å")});
        r.insert(QStringLiteral("sv"), {tasten("å ä ö")});
        r.insert(QStringLiteral("fi"), {tasten("å ä ö")});
        r.insert(QStringLiteral("el"),
                 {tasten("α β γ δ ε ζ η θ ι κ λ μ ν ξ ο π ρ σ τ υ φ χ ψ ω"), tasten("ά έ ή ί ό ύ ώ ϊ ϋ ς")});
        r.insert(QStringLiteral("ru"), {tasten("й ц у к е н г ш щ з х ъ ф ы в а п р о л д ж э ё я ч с м и т ь б ю")});
        r.insert(QStringLiteral("uk"), {tasten("й ц у к е н г ш щ з х ї ф і в а п р о л д ж є ґ я ч с м и т ь б ю")});
        return r;
    }();
    return reihen;
}

// The layout follows the application language, not the system keyboard.
QString sprache()
{
    return LocaleController::instance().effective().toLower();
}

QList<QStringList> buchstabenReihen(bool deutsch)
{
    if (deutsch)
        return {tasten("q w e r t z u i o p ü"), tasten("a s d f g h j k l ö ä"), tasten("y x c v b n m ß")};
    return {tasten("q w e r t y u i o p"), tasten("a s d f g h j k l"), tasten("z x c v b n m")};
}

// The extra rows cut into lines of at most 12 keys, as they are laid out.
QList<QStringList> zusatzZeilen(const QString &code)
{
    QList<QStringList> zeilen;
    if (code == QLatin1String("de"))
        return zeilen;
    for (const QStringList &reihe : zusatzReihen().value(code))
        for (qsizetype i = 0; i < reihe.size(); i += kProZeile)
            zeilen.append(reihe.mid(i, kProZeile));
    return zeilen;
}

// A letter when it has a case: "ß" and "ς" are, "¿" and the digits are not.
bool istBuchstabe(const QString &label)
{
    return label.size() == 1 && label.toLower() != label.toUpper();
}

QColor umrissFarbe()
{
    QColor farbe = AppAccent::textColor();
    farbe.setAlphaF(0.45f);
    return farbe;
}

QColor mische(const QColor &von, const QColor &zu, double t)
{
    const auto kanal = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(kanal(von.redF(), zu.redF()), kanal(von.greenF(), zu.greenF()),
                            kanal(von.blueF(), zu.blueF()), kanal(von.alphaF(), zu.alphaF()));
}

// One code point: a character outside the basic plane goes as a whole, never half of its surrogate pair.
qsizetype letztesZeichen(const QString &text)
{
    const qsizetype n = text.size();
    if (n >= 2 && text.at(n - 1).isLowSurrogate() && text.at(n - 2).isHighSurrogate())
        return 2;
    return n > 0 ? 1 : 0;
}

qsizetype zeichenZahl(const QString &text)
{
    return text.toUcs4().size();
}

// At most two lines of `text` at `breite`, the rest cut off with an ellipsis.
QString zweiZeilen(const QString &text, const QFont &font, int breite)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList zeilen;
    for (QTextLine zeile = layout.createLine(); zeile.isValid(); zeile = layout.createLine()) {
        zeile.setLineWidth(breite);
        if (zeilen.size() == 1) {
            zeilen.append(QFontMetrics(font).elidedText(text.mid(zeile.textStart()), Qt::ElideRight, breite));
            break;
        }
        zeilen.append(text.mid(zeile.textStart(), zeile.textLength()));
    }
    layout.endLayout();
    return zeilen.join(QLatin1Char('\n'));
}

} // namespace

/// A letter key: typed on release of OK, in capitals when OK was held 500 ms or more; a tap types the letter,
/// a long press with the pointer its capital.
class BuchstabenTaste final : public QWidget
{
public:
    BuchstabenTaste(const QString &buchstabe, std::function<void(const QString &)> tippe, Clock &clock,
                    Scheduler &scheduler, QColor primaer, QWidget *parent)
        : QWidget(parent), m_buchstabe(buchstabe), m_tippe(std::move(tippe)), m_clock(clock), m_scheduler(scheduler),
          m_primaer(std::move(primaer)), m_animation(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("taste-") + buchstabe);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(buchstabe);
        m_animation->setDuration(100);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &wert) {
            m_fokus = wert.toDouble();
            update();
        });
    }

protected:
    void focusInEvent(QFocusEvent *) override { blende(1); }
    void focusOutEvent(QFocusEvent *) override { blende(0); }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (!istOkTaste(logicalKeyFromQt(event->key()))) {
            event->ignore();
            return;
        }
        event->accept();
        if (!event->isAutoRepeat() && !m_druckBeginn)
            m_druckBeginn = m_clock.nowMicros();
    }

    void keyReleaseEvent(QKeyEvent *event) override
    {
        if (!istOkTaste(logicalKeyFromQt(event->key()))) {
            event->ignore();
            return;
        }
        event->accept();
        // X11 reports a held key as release and press pairs flagged as repeats: only the last release counts.
        if (event->isAutoRepeat())
            return;
        const std::optional<qint64> beginn = std::exchange(m_druckBeginn, std::nullopt);
        if (beginn)
            m_tippe(m_clock.nowMicros() - *beginn >= TvTastatur::kLangMs * 1000 ? m_buchstabe.toUpper() : m_buchstabe);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        m_zeigerUnten = true;
        m_langGetippt = false;
        const int lauf = ++m_zeigerLauf;
        m_scheduler.nachMs(TvTastatur::kLangMs, this, [this, lauf] {
            if (!m_zeigerUnten || lauf != m_zeigerLauf)
                return;
            m_langGetippt = true;
            m_tippe(m_buchstabe.toUpper());
        });
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_zeigerUnten && !rect().contains(event->position().toPoint()))
            m_zeigerUnten = false;
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        const bool tippen = m_zeigerUnten && !m_langGetippt && rect().contains(event->position().toPoint());
        m_zeigerUnten = false;
        if (tippen)
            m_tippe(m_buchstabe);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal breite = 1 + 2 * m_fokus;
        painter.setPen(QPen(mische(umrissFarbe(), m_primaer, m_fokus), breite));
        painter.drawRoundedRect(QRectF(rect()).adjusted(breite / 2, breite / 2, -breite / 2, -breite / 2), 8, 8);
        painter.setPen(AppAccent::textColor());
        painter.drawText(rect(), Qt::AlignCenter, m_buchstabe);
    }

private:
    void blende(double ziel)
    {
        m_animation->stop();
        m_animation->setStartValue(m_fokus);
        m_animation->setEndValue(ziel);
        m_animation->start();
    }

    QString m_buchstabe;
    std::function<void(const QString &)> m_tippe;
    Clock &m_clock;
    Scheduler &m_scheduler;
    QColor m_primaer;
    QVariantAnimation *m_animation;
    double m_fokus = 0;
    std::optional<qint64> m_druckBeginn;
    bool m_zeigerUnten = false;
    bool m_langGetippt = false;
    int m_zeigerLauf = 0;
};

namespace {

/// Every other key: an outlined (or, for OK, filled) button; the remote's OK keys press it like any button, and
/// its arrows go on to the key area.
class TastenKnopf final : public QPushButton
{
public:
    TastenKnopf(const QString &name, const QString &label, std::function<void()> aktion, QWidget *parent)
        : QPushButton(label, parent)
    {
        setObjectName(QStringLiteral("taste-") + name);
        setFocusPolicy(Qt::StrongFocus);
        setAutoDefault(false);
        connect(this, &QPushButton::clicked, this, std::move(aktion));
    }
};

} // namespace

/// The key block: rows of keys laid out left to right at fixed places, and the arrow-key handler that moves
/// the focus between them. It never takes the focus itself.
class TastenFeld final : public QWidget
{
public:
    TastenFeld(const QString &code, TvTastatur::Art art, std::function<void(const QString &)> tippe,
               std::function<void()> loesche, std::function<void()> ok, Clock &clock, Scheduler &scheduler,
               QWidget *parent)
        : QWidget(parent), m_breite(art == TvTastatur::Art::ziffern ? kZiffernInhalt : kInhaltBreite)
    {
        setObjectName(QStringLiteral("tastenfeld"));
        setFocusPolicy(Qt::NoFocus);
        setSkipTraversal(this);
        setLayoutDirection(Qt::LeftToRight);
        QFont schrift = font();
        schrift.setPixelSize(17);
        schrift.setWeight(QFont::DemiBold);
        setFont(schrift);
        const AppAccent accent = AppAccent::byName(ProfileManager::instance().effectiveAccent());
        const QColor primaer = accent.primary();
        // The plain keys look like the letter keys: a thin outline, and the primary colour while focused. The
        // confirm key is filled with the primary colour, so its focus frame is white, as on the main buttons.
        setStyleSheet(QStringLiteral("QPushButton { padding: 0px; background: transparent; color: %1;"
                                     " border: 1px solid %2; border-radius: 8px; }"
                                     "QPushButton:focus { border: 3px solid %3; }"
                                     "QPushButton#taste-ok { background-color: %3; }"
                                     "QPushButton#taste-ok:focus { background-color: %4; border: 3px solid white; }")
                          .arg(AppAccent::textColor().name(), umrissFarbe().name(QColor::HexArgb), primaer.name(),
                               primaer.lighter(118).name()));

        const L texte = L::of(parentWidget());
        const auto taste = [&](const QString &label) -> QWidget * {
            if (istBuchstabe(label))
                return new BuchstabenTaste(label, tippe, clock, scheduler, primaer, this);
            // A single "&" would be taken for a mnemonic marker.
            QString text = label;
            text.replace(QLatin1Char('&'), QLatin1String("&&"));
            return new TastenKnopf(
                label, text, [tippe, label] { tippe(label); }, this);
        };
        const auto reihe = [&](const QStringList &labels) {
            QList<Zelle> zeile;
            for (const QString &label : labels)
                zeile.append({taste(label), kTastenBreite});
            return zeile;
        };

        auto *loeschen = new TastenKnopf(QStringLiteral("loeschen"), QString(), std::move(loesche), this);
        loeschen->setIcon(materialIcon(MaterialSymbol::backspace, AppAccent::textColor()));
        loeschen->setIconSize(QSize(20, 20));
        loeschen->setAccessibleName(texte.actionDelete());
        auto *okTaste = new TastenKnopf(QStringLiteral("ok"), QString(), std::move(ok), this);
        okTaste->setIcon(materialIcon(MaterialSymbol::check, accent.onPrimary()));
        okTaste->setIconSize(QSize(20, 20));
        okTaste->setAccessibleName(texte.actionOk());

        if (art == TvTastatur::Art::ziffern) {
            for (const char *labels : {"1 2 3", "4 5 6", "7 8 9"}) {
                QList<Zelle> zeile;
                for (const QString &label : tasten(labels))
                    zeile.append({taste(label), kZiffernBreite});
                m_zeilen.append(zeile);
            }
            m_zeilen.append({{loeschen, kZiffernBreite}, {taste(QStringLiteral("0")), kZiffernBreite},
                             {okTaste, kZiffernBreite}});
            m_ziffern = true;
            for (const QList<Zelle> &zeile : std::as_const(m_zeilen))
                for (const Zelle &zelle : zeile)
                    m_tasten.append(zelle.taste);
            return;
        }

        m_zeilen.append(reihe(tasten("1 2 3 4 5 6 7 8 9 0")));
        const QList<QStringList> buchstaben = buchstabenReihen(code == QLatin1String("de"));
        for (const QStringList &labels : buchstaben)
            m_zeilen.append(reihe(labels));
        m_zeilen.last().append({loeschen, kTastenBreite});
        for (const QStringList &labels : zusatzZeilen(code))
            m_zeilen.append(reihe(labels));
        m_zeilen.append(reihe(tasten("- . ; : / , ! ? @ _")));
        m_zeilen.append(reihe(QStringList{QStringLiteral("'"), QStringLiteral("\"")} + tasten("( ) & + * = % € #")));

        auto *leer = new TastenKnopf(
            QStringLiteral("leer"), QStringLiteral("␣"), [tippe] { tippe(QStringLiteral(" ")); }, this);
        QFont leerSchrift = schrift;
        leerSchrift.setPixelSize(18);
        leer->setFont(leerSchrift);
        m_zeilen.append({{leer, kLeerBreite}, {okTaste, kOkBreite}});

        for (const QList<Zelle> &zeile : std::as_const(m_zeilen))
            for (const Zelle &zelle : zeile)
                m_tasten.append(zelle.taste);
    }

    /// The key that has the focus when the keyboard opens: the first of the first letter row, on the digit pad
    /// its first digit.
    QWidget *ersteBuchstabenTaste() const { return m_zeilen.at(m_ziffern ? 0 : 1).first().taste; }

    void anordnen(int hoehe)
    {
        int y = 0;
        for (qsizetype i = 0; i < m_zeilen.size(); ++i) {
            if (i == m_zeilen.size() - 1 && !m_ziffern)
                y += kLueckeVorLeer;
            int breite = 0;
            for (const Zelle &zelle : m_zeilen[i])
                breite += zelle.breite + 2 * kAbstand;
            int x = (m_breite - breite) / 2;
            for (const Zelle &zelle : m_zeilen[i]) {
                zelle.taste->setGeometry(x + kAbstand, y + kAbstand, zelle.breite, hoehe);
                x += zelle.breite + 2 * kAbstand;
            }
            y += hoehe + 2 * kAbstand;
        }
        setFixedSize(m_breite, y);
    }

protected:
    // The arrow keys that the focused key leaves unhandled.
    void keyPressEvent(QKeyEvent *event) override
    {
        const std::optional<FocusDirection> richtung = directionOfKey(event->key());
        if (!richtung) {
            event->ignore();
            return;
        }
        QList<QWidget *> kandidaten;
        for (QWidget *taste : std::as_const(m_tasten))
            if (canTakeFocus(taste))
                kandidaten.append(taste);
        const qsizetype index = kandidaten.indexOf(QApplication::focusWidget());
        if (index < 0) {
            event->ignore();
            return;
        }
        event->accept();
        QList<QRectF> rechtecke;
        for (const QWidget *taste : std::as_const(kandidaten))
            rechtecke.append(windowRect(taste));
        if (const std::optional<qsizetype> ziel = TvTastatur::pfeilZiel(rechtecke, index, *richtung)) {
            QWidget *taste = kandidaten.at(*ziel);
            taste->setFocus(Qt::OtherFocusReason);
            // Wholly visible, whichever way the dialog has to scroll.
            for (QWidget *w = parentWidget(); w; w = w->parentWidget())
                if (auto *flaeche = qobject_cast<QScrollArea *>(w))
                    flaeche->ensureWidgetVisible(taste, 0, 0);
        }
    }

private:
    struct Zelle
    {
        QWidget *taste;
        int breite;
    };

    QList<QList<Zelle>> m_zeilen;
    QList<QWidget *> m_tasten;
    int m_breite;
    bool m_ziffern = false;
};

namespace {

/// The keyboard's dialog: the keyboard is its content, sized to the room the frame leaves, and scrolls where the
/// window is too low for it even so.
class TastaturDialog final : public AntwortDialog
{
public:
    TastaturDialog(QWidget *parent, QString text, bool obscure, std::optional<QString> label, Clock &clock,
                   Scheduler &scheduler, TvTastatur::Art art)
        : AntwortDialog(parent, QStringLiteral("tastatur-dialog")),
          // Made inside the dialog, so that the keys find the window's catalogue.
          m_tastatur(new TvTastatur(std::move(text), obscure, std::move(label), clock, scheduler, this, art))
    {
        flaeche()->setObjectName(QStringLiteral("tastatur-flaeche"));
        // The keyboard brings its own margins and title.
        setPanelMargins({});
        inhalt()->addWidget(m_tastatur);
        connect(m_tastatur, &TvTastatur::bestaetigt, this, [this](const QString &text) { waehle(text); });
        // A caller that goes away takes its keyboard along, unanswered.
        closeWith(parent);
    }

protected:
    void roomChanged(int height) override
    {
        m_tastatur->setFensterHoehe(height);
        // A compact keyboard keeps less room around itself.
        setOuterMargins(m_tastatur->kompakt() ? QMargins(40, 8, 40, 8) : kOuterMargins);
    }

private:
    TvTastatur *m_tastatur;
};

} // namespace

TvTastatur::TvTastatur(QString text, bool obscure, std::optional<QString> label, Clock &clock, Scheduler &scheduler,
                       QWidget *parent, Art art)
    : QWidget(parent), m_text(std::move(text)), m_obscure(obscure), m_art(art),
      m_breite(art == Art::ziffern ? kZiffernInhalt : kInhaltBreite),
      m_titel(new TextLabel(label.value_or(QString()))), m_inhalt(new QWidget), m_anzeige(new QLabel)
{
    setObjectName(QStringLiteral("tv-tastatur"));
    setLayoutDirection(Qt::LeftToRight);
    const QString code = sprache();
    m_zeilen = art == Art::ziffern ? kZiffernZeilen : kFesteZeilen + int(zusatzZeilen(code).size());

    auto *spalte = new QVBoxLayout(this);
    spalte->setSpacing(0);
    spalte->setSizeConstraint(QLayout::SetFixedSize);
    m_titel->setObjectName(QStringLiteral("tastatur-titel"));
    QFont titelSchrift = m_titel->font();
    titelSchrift.setPixelSize(16);
    titelSchrift.setWeight(QFont::Medium);
    m_titel->setFont(titelSchrift);
    spalte->addWidget(m_titel);
    spalte->addWidget(m_inhalt);

    auto *inhalt = new QVBoxLayout(m_inhalt);
    inhalt->setSpacing(8);
    auto *rahmen = new QFrame;
    rahmen->setObjectName(QStringLiteral("tastatur-anzeige-rahmen"));
    rahmen->setFixedWidth(m_breite);
    rahmen->setStyleSheet(QStringLiteral("QFrame#tastatur-anzeige-rahmen { border: 1px solid %1; border-radius: 8px; }")
                              .arg(umrissFarbe().name(QColor::HexArgb)));
    auto *rahmenSpalte = new QVBoxLayout(rahmen);
    rahmenSpalte->setContentsMargins(12, 10, 12, 10);
    m_anzeige->setObjectName(QStringLiteral("tastatur-anzeige"));
    QFont anzeigeSchrift = m_anzeige->font();
    anzeigeSchrift.setPixelSize(18);
    anzeigeSchrift.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    m_anzeige->setFont(anzeigeSchrift);
    rahmenSpalte->addWidget(m_anzeige);
    inhalt->addWidget(rahmen);

    auto *hinweis = new TextLabel(L::of(m_inhalt).tvTastaturKurzLang());
    hinweis->setObjectName(QStringLiteral("tastatur-hinweis"));
    QFont hinweisSchrift = hinweis->font();
    hinweisSchrift.setPixelSize(12);
    hinweis->setFont(hinweisSchrift);
    QPalette hinweisFarben = hinweis->palette();
    hinweisFarben.setColor(QPalette::WindowText, umrissFarbe());
    hinweis->setPalette(hinweisFarben);
    inhalt->addWidget(hinweis);

    m_tastenfeld = new TastenFeld(
        code, art, [this](const QString &zeichen) { tippe(zeichen); }, [this] { loesche(); },
        [this] { Q_EMIT bestaetigt(m_text); }, clock, scheduler, m_inhalt);
    inhalt->addWidget(m_tastenfeld);

    zeigeText();
    setFensterHoehe(720);
    // The keys get the key presses first; the filter sees them on their way there.
    qApp->installEventFilter(this);
}

bool TvTastatur::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *ziel = qobject_cast<QWidget *>(watched);
    if (!ziel || !isAncestorOf(ziel))
        return false;
    const auto *taste = static_cast<QKeyEvent *>(event);
    if (taste->key() == Qt::Key_Backspace) {
        loesche();
        return true;
    }
    // The remote's number keys and a real keyboard's characters, its space bar among them, type themselves; OK, the
    // arrows and Back keep their meaning on the keys.
    const QString text = taste->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    // The digit pad types digits only; a blank stays the key that presses its focused key.
    if (m_art == Art::ziffern && text.at(0).isSpace())
        return false;
    if (m_art == Art::ziffern && !text.at(0).isDigit())
        return true;
    tippe(text);
    return true;
}

void TvTastatur::setFensterHoehe(int hoehe)
{
    const Mass m = mass(m_zeilen, hoehe);
    m_kompakt = m.kompakt;
    const Rand titel = m_kompakt ? Rand{24, 12, 24, 0} : Rand{24, 24, 24, 0};
    const Rand inhalt = m_kompakt ? Rand{24, 8, 24, 12} : Rand{24, 16, 24, 24};
    m_titel->setContentsMargins(titel.links, titel.oben, titel.rechts, titel.unten);
    m_inhalt->layout()->setContentsMargins(inhalt.links, inhalt.oben, inhalt.rechts, inhalt.unten);
    // Widgets stand on whole pixels: the key height is rounded down, so that the keys still fit the window.
    m_tastenfeld->anordnen(int(std::floor(m.tastenGroesse)));
    m_inhalt->layout()->activate();
    layout()->activate();
    adjustSize();
}

void TvTastatur::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only now: placing the keyboard into its dialog takes the focus from its keys.
    if (!std::exchange(m_gezeigt, true))
        m_tastenfeld->ersteBuchstabenTaste()->setFocus(Qt::OtherFocusReason);
}

void TvTastatur::tippe(const QString &zeichen)
{
    m_text += zeichen;
    zeigeText();
}

void TvTastatur::loesche()
{
    if (m_text.isEmpty())
        return;
    m_text.chop(letztesZeichen(m_text));
    zeigeText();
}

void TvTastatur::zeigeText()
{
    QString anzeige = m_obscure ? QString(zeichenZahl(m_text), QChar(0x2022)) : m_text;
    // A blank keeps the box one line high.
    if (anzeige.isEmpty())
        anzeige = QStringLiteral(" ");
    m_anzeige->setText(zweiZeilen(anzeige, m_anzeige->font(), m_breite - 24));
}

TvTastatur::Mass TvTastatur::mass(int rows, double height)
{
    if ((height - 232) / rows - 6 >= 44)
        return {false, 44};
    return {true, std::clamp((height - 168) / rows - 6, 30.0, 44.0)};
}

std::optional<qsizetype> TvTastatur::pfeilZiel(const QList<QRectF> &rects, qsizetype index, FocusDirection direction)
{
    if (index < 0 || index >= rects.size() || rects.size() < 2)
        return std::nullopt;
    const QPointF c = rects[index].center();
    const qreal h = rects[index].height() / 2;
    const auto mitte = [&rects](qsizetype i) { return rects[i].center(); };
    // The first of `pool` with the smallest `wert`: equal values keep key order.
    const auto bester = [](const QList<qsizetype> &pool, const std::function<qreal(qsizetype)> &wert) {
        qsizetype best = pool.first();
        for (qsizetype i : pool)
            if (wert(i) < wert(best))
                best = i;
        return best;
    };

    if (direction == FocusDirection::left || direction == FocusDirection::right) {
        const bool links = direction == FocusDirection::left;
        QList<qsizetype> reihe, seite;
        for (qsizetype i = 0; i < rects.size(); ++i) {
            if (i == index || std::abs(mitte(i).y() - c.y()) >= h)
                continue;
            reihe.append(i);
            if (links ? mitte(i).x() < c.x() : mitte(i).x() > c.x())
                seite.append(i);
        }
        if (reihe.isEmpty())
            return std::nullopt;
        // Nothing on that side: wrap to the far end of the row.
        return bester(seite.isEmpty() ? reihe : seite,
                      [&](qsizetype i) { return links ? -mitte(i).x() : mitte(i).x(); });
    }

    const bool hoch = direction == FocusDirection::up;
    QList<qsizetype> andere, vorn;
    for (qsizetype i = 0; i < rects.size(); ++i) {
        if (i == index || std::abs(mitte(i).y() - c.y()) < h)
            continue;
        andere.append(i);
        if (hoch ? mitte(i).y() < c.y() : mitte(i).y() > c.y())
            vorn.append(i);
    }
    if (andere.isEmpty())
        return std::nullopt;
    // Nothing in that direction: wrap between the top and the bottom row.
    const QList<qsizetype> &pool = vorn.isEmpty() ? andere : vorn;
    const qreal zeilenY = mitte(bester(pool, [&](qsizetype i) { return hoch ? -mitte(i).y() : mitte(i).y(); })).y();
    QList<qsizetype> zeile;
    for (qsizetype i : pool)
        if (std::abs(mitte(i).y() - zeilenY) < h)
            zeile.append(i);
    return bester(zeile, [&](qsizetype i) { return std::abs(mitte(i).x() - c.x()); });
}

QCoro::Task<std::optional<QString>> TvTastatur::zeigen(QWidget *parent, QString text, bool obscure,
                                                       std::optional<QString> label, Clock &clock, Scheduler &scheduler,
                                                       Art art)
{
    if (!parent)
        co_return std::nullopt;
    auto *dialog = new TastaturDialog(parent, std::move(text), obscure, std::move(label), clock, scheduler, art);
    std::optional<QString> ergebnis = co_await AntwortDialog::oeffneUndWarte(dialog);
    co_return ergebnis;
}

} // namespace tolvek
