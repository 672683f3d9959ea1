/*
 * Builds the sport guide's questions as dialogs and returns them unopened. Both channel questions
 * share one path: wahlDialog() makes the frame with title and question, wahlSpalte() adds a
 * column, wahlZeile() fills it with rows, and anfangsFokus() picks the row to start on. A click on
 * a row either hands its answer text to the dialog or closes it without one. The answer is the
 * position in the list that was passed in, so the caller has to keep that list unchanged until the
 * answer is there.
 */
#include "features/live/sport_wahl_dialoge.h"

#include "core/config/app_theme.h"
#include "features/shared/after_frame.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/focus_ring.h"
#include "features/shared/hover_shade.h"
#include "features/shared/material_symbol.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kWahlZeilenHoehe = 44;
constexpr int kWahlSymbol = 22;
constexpr qreal kWahlRadius = 10;

enum class WahlZeichen { tv, info, keiner };

// The information and close marks are drawn: they are not among the icons the program carries.
void maleWahlZeichen(QPainter &p, const QRectF &box, WahlZeichen zeichen, const QColor &farbe)
{
    // The television mark comes from the symbol set and needs none of the painter state saved
    // below.
    if (zeichen == WahlZeichen::tv) {
        paintMaterialSymbol(p, box, MaterialSymbol::tv, farbe);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // All measures are shares of the width, so the box should be square. At 22 pixels the ring's
    // pen is 2.2 wide, the stem runs from 9.9 to 15.84 below the top and the dot sits at 6.82.
    const qreal s = box.width();
    QPen stift(farbe, s * 0.1, Qt::SolidLine, Qt::RoundCap);
    if (zeichen == WahlZeichen::info) {
        p.setPen(stift);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box.adjusted(s * 0.1, s * 0.1, -s * 0.1, -s * 0.1));
        p.drawLine(QPointF(box.center().x(), box.top() + s * 0.45), QPointF(box.center().x(), box.top() + s * 0.72));
        p.setPen(Qt::NoPen);
        p.setBrush(farbe);
        p.drawEllipse(QPointF(box.center().x(), box.top() + s * 0.31), s * 0.06, s * 0.06);
    } else {
        stift.setWidthF(s * 0.11);
        p.setPen(stift);
        // A quarter is cut off at each side, so in a box of 22 the cross spans 11 pixels.
        const QRectF x = box.adjusted(s * 0.25, s * 0.25, -s * 0.25, -s * 0.25);
        p.drawLine(x.topLeft(), x.bottomRight());
        p.drawLine(x.topRight(), x.bottomLeft());
    }
    p.restore();
}

// One dense entry of a channel question: its mark and its name on one line.
class SportWahlZeile final : public QAbstractButton
{
public:
    SportWahlZeile(const QString &name, const QString &text, WahlZeichen zeichen, QWidget *parent)
        : QAbstractButton(parent), m_zeichen(zeichen)
    {
        setObjectName(name);
        setText(text);
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(kWahlZeilenHoehe);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Set on the widget and not on the painter: a painter starts with its widget's font, so
        // paintEvent() draws in the font that fontMetrics() measures.
        setFont(textFont(TextStyle::body, font()));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintHover(p, this, kWahlRadius);
        const QColor farbe = AppAccent::textColor();
        const qreal mitte = height() / 2.0;
        maleWahlZeichen(p, QRectF(12, mitte - kWahlSymbol / 2.0, kWahlSymbol, kWahlSymbol), m_zeichen, farbe);
        p.setPen(farbe);
        // The text begins after 12 + 22 + 16 = 50 pixels and stops 12 before the end; a row 400
        // wide leaves 338, beyond which the name is elided.
        const QRect textFlaeche(12 + kWahlSymbol + 16, 0, width() - (12 + kWahlSymbol + 16) - 12, height());
        p.drawText(textFlaeche, Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(text(), Qt::ElideRight, textFlaeche.width()));
    }
    // Repaints when the pointer comes or goes, so that the hover shade follows it.
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

private:
    WahlZeichen m_zeichen;
};

AntwortDialog *wahlDialog(QWidget *requester, const QString &name, const QString &titel, const QString &frage)
{
    // The question is added first, so the rows that callers append to the same content layout end
    // up below it.
    auto *dialog = new AntwortDialog(requester, name);
    dialog->setTitel(titel);
    dialog->setContentWidth(SportWahlDialoge::kBreite);
    dialog->closeWith(requester);
    QColor grau = AppAccent::textColor();
    grau.setAlpha(190);
    auto *text = textLabel(frage, QStringLiteral("sport-wahl-frage"), TextStyle::caption, dialog->tafel(),
                           Qt::AlignLeft | Qt::AlignVCenter, grau);
    dialog->inhalt()->addWidget(text);
    dialog->inhalt()->addSpacing(8);
    return dialog;
}

SportWahlZeile *wahlZeile(AntwortDialog *dialog, QVBoxLayout *spalte, const QString &name, const QString &text,
                          WahlZeichen zeichen, std::optional<QString> antwort)
{
    auto *zeile = new SportWahlZeile(name, text, zeichen, dialog->tafel());
    // The answer is copied into the handler, as the caller's string is gone by the time of the
    // click. An empty optional marks the row that closes the dialog without an answer.
    QObject::connect(zeile, &QAbstractButton::clicked, dialog, [dialog, antwort] {
        if (antwort)
            dialog->waehle(*antwort);
        else
            dialog->closeNow();
    });
    // The ring wraps the row and goes into the column in its place, but the row itself is
    // returned, because that is the widget to focus.
    spalte->addWidget(new FocusRing(zeile, dialog->tafel(), kWahlRadius));
    return zeile;
}

QVBoxLayout *wahlSpalte(AntwortDialog *dialog)
{
    // A layout of its own without margins or spacing keeps the rows dense, whatever spacing the
    // dialog's content has.
    auto *spalte = new QVBoxLayout;
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);
    dialog->inhalt()->addLayout(spalte);
    return spalte;
}

void anfangsFokus(QWidget *ziel)
{
    // The dialog is not yet open while its builder runs, so the focus is set a frame later. Null
    // is allowed and leaves the focus alone.
    if (ziel)
        afterFrame(ziel, [ziel] { ziel->setFocus(Qt::OtherFocusReason); });
}

} // namespace

namespace SportWahlDialoge {

AntwortDialog *senderWaehlen(QWidget *requester, const QString &titel, bool laeuft, const QList<LiveChannel> &sender,
                             const std::optional<LiveChannel> &info)
{
    const L t = L::of(requester);
    AntwortDialog *dialog = wahlDialog(requester, QStringLiteral("sport-sender-wahl"), titel,
                                       laeuft ? t.sportSenderWaehlen() : t.sportSenderAufnahme());
    QVBoxLayout *spalte = wahlSpalte(dialog);
    QWidget *fokus = nullptr;
    // The information row takes the focus for now; the first channel, if there is one, replaces it
    // in the loop.
    if (info)
        fokus = wahlZeile(dialog, spalte, QStringLiteral("sport-wahl-info"), info->name(), WahlZeichen::info,
                          QString::fromUtf16(kInfo));
    for (int i = 0; i < sender.size(); ++i) {
        // The object name carries the stream id but the answer is the position, which the
        // information row does not shift: with it and two channels the answers are "info", "0" and
        // "1".
        QWidget *zeile = wahlZeile(dialog, spalte, QStringLiteral("sport-wahl-%1").arg(sender.at(i).streamId()),
                                   sender.at(i).name(), WahlZeichen::tv, QString::number(i));
        if (i == 0)
            fokus = zeile;
    }
    anfangsFokus(fokus);
    dialog->addTextButton(t.actionCancel(), QStringLiteral("sport-sender-abbrechen"));
    return dialog;
}

AntwortDialog *eventFrage(QWidget *requester, const QString &titel, const QList<LiveChannel> &kanaele)
{
    const L t = L::of(requester);
    AntwortDialog *dialog = wahlDialog(requester, QStringLiteral("sport-event-frage"), titel, t.sportEventFrage());
    QVBoxLayout *spalte = wahlSpalte(dialog);
    QWidget *fokus = nullptr;
    for (int i = 0; i < kanaele.size(); ++i) {
        QWidget *zeile = wahlZeile(dialog, spalte, QStringLiteral("sport-event-%1").arg(kanaele.at(i).streamId()),
                                   kanaele.at(i).name(), WahlZeichen::tv, QString::number(i));
        if (i == 0)
            fokus = zeile;
    }
    // This row stands in for a cancel button: without an answer it only closes the dialog. As it
    // is always there, the focus below has a target even for an empty list.
    QWidget *keiner = wahlZeile(dialog, spalte, QStringLiteral("sport-event-keiner"), t.sportEventKeiner(),
                                WahlZeichen::keiner, std::nullopt);
    anfangsFokus(fokus ? fokus : keiner);
    return dialog;
}

AntwortDialog *aufnahmeFrage(QWidget *requester, const QString &titel, const QString &frage, const QString &knopf)
{
    const L t = L::of(requester);
    auto *dialog = new AntwortDialog(requester, QStringLiteral("sport-aufnahme-frage"));
    dialog->setTitel(titel);
    dialog->setContentWidth(kBreite);
    dialog->closeWith(requester);
    // The question is the dialog's whole content here, so it is set in body size and not as a
    // small line above rows.
    dialog->inhalt()->addWidget(
        textLabel(frage, QStringLiteral("sport-aufnahme-text"), TextStyle::body, dialog->tafel()));
    dialog->addTextButton(t.actionCancel(), QStringLiteral("sport-aufnahme-abbrechen"));
    // Only this button carries an answer; its label comes from the caller.
    dialog->addMainButton(knopf, QStringLiteral("sport-aufnahme-planen"), QString::fromUtf16(kJa));
    return dialog;
}

} // namespace SportWahlDialoge

} // namespace tolvek
