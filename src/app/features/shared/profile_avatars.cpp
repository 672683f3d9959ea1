/*
 * Maps avatar indices to a fixed table of colours and icons, paints them as discs and offers them
 * in a picker dialog. Each lookup goes through avatarBild, so a stored index outside the table
 * wraps round instead of reading past it. The picker lays out one AvatarKnopf per picture, each
 * holding a ProfileAvatar; a click answers the dialog with the index as text, which
 * showAvatarPicker turns back into a number once its wait ends.
 */
#include "features/shared/profile_avatars.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "features/shared/after_frame.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/focus_ring.h"
#include "l10n/app_localizations.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace tolvek {

namespace {

struct Bild
{
    QRgb farbe;
    MaterialSymbol symbol;
};

// The position in this table is the index that the picker returns and avatarBild resolves, so
// reordering entries gives existing indices other pictures. A missing entry would still compile
// and leave a zeroed one at the end, so the row count has to follow kAvatarAnzahl.
constexpr std::array<Bild, kAvatarAnzahl> kBilder{{
    {0xFF5C6BC0, MaterialSymbol::face},
    {0xFF26A69A, MaterialSymbol::faceRetouchingNatural},
    {0xFFEF5350, MaterialSymbol::mood},
    {0xFFFFA726, MaterialSymbol::childCare},
    {0xFFAB47BC, MaterialSymbol::pets},
    {0xFF66BB6A, MaterialSymbol::sportsEsports},
    {0xFF29B6F6, MaterialSymbol::rocketLaunch},
    {0xFFFFCA28, MaterialSymbol::star},
    {0xFFEC407A, MaterialSymbol::favorite},
    {0xFF8D6E63, MaterialSymbol::movie},
    {0xFF78909C, MaterialSymbol::musicNote},
    {0xFF9CCC65, MaterialSymbol::sportsSoccer},
}};

constexpr int kPickerBreite = 320;
constexpr int kPickerSpalten = 4;
constexpr int kPickerAbstand = 8;
constexpr qreal kPickerAvatar = 24;
constexpr qreal kPickerRingRadius = 28;
constexpr qreal kMarkeBreite = 3;

/// A round outlined button around one picture; the current picture's button wears a border inside its circle.
class AvatarKnopf final : public QAbstractButton
{
public:
    AvatarKnopf(int index, bool aktuell, QWidget *parent) : QAbstractButton(parent), m_aktuell(aktuell)
    {
        setObjectName(QStringLiteral("avatar-%1").arg(index));
        setFocusPolicy(Qt::StrongFocus);
        setProperty("aktuell", aktuell);
        // Square cells that fill the columns of the picker, the focus ring around them included.
        const int seite =
            (kPickerBreite - (kPickerSpalten - 1) * kPickerAbstand) / kPickerSpalten - 2 * FocusRing::kInset;
        // Four columns with three gaps of 8 leave (320 - 24) / 4 = 74 for each cell, and the
        // ring's inset comes off on both sides.
        setFixedSize(seite, seite);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *avatar = new ProfileAvatar(index, kPickerAvatar, this);
        // Lets the press reach the button below instead of ending at the picture.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(avatar, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal seite = std::min(width(), height());
        // The largest circle that fits, centred, should the button not be square.
        const QRectF kreis((width() - seite) / 2, (height() - seite) / 2, seite, seite);
        const QColor rand = AppAccent::textColor();
        if (m_aktuell) {
            const QColor primaer = AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary();
            const qreal halb = kMarkeBreite / 2;
            painter.setPen(QPen(primaer, kMarkeBreite));
            // A pen paints half its width to each side of the path, so the circle shrinks by 1.5
            // to keep the whole 3-wide border inside the widget. The thin outline below shrinks by
            // 0.5 for the same reason.
            painter.drawEllipse(kreis.adjusted(halb, halb, -halb, -halb));
        } else {
            painter.setPen(QPen(QColor(rand.red(), rand.green(), rand.blue(), 90), 1));
            painter.drawEllipse(kreis.adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }

private:
    bool m_aktuell;
};

} // namespace

int avatarBild(int index)
{
    // The remainder of a negative number is negative in C++, hence the added 12 and the second
    // remainder: -1 gives -1, then 11, and stays 11, while 13 gives 1, then 13, then 1.
    return ((index % kAvatarAnzahl) + kAvatarAnzahl) % kAvatarAnzahl;
}

QColor avatarFarbe(int index)
{
    return QColor::fromRgba(kBilder[std::size_t(avatarBild(index))].farbe);
}

MaterialSymbol avatarSymbol(int index)
{
    return kBilder[std::size_t(avatarBild(index))].symbol;
}

ProfileAvatar::ProfileAvatar(int index, qreal size, QWidget *parent)
    : QWidget(parent), m_bild(avatarBild(index)), m_size(size)
{
    // `size` is a radius, so the widget is twice as wide; rounding up keeps a fractional size from
    // cutting the disc's edge.
    const int seite = int(std::ceil(size * 2));
    setFixedSize(seite, seite);
}

void ProfileAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF mitte = QRectF(rect()).center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(avatarFarbe(m_bild));
    painter.drawEllipse(mitte, m_size, m_size);
    const qreal icon = m_size * 1.1;
    paintMaterialSymbol(painter, QRectF(mitte.x() - icon / 2, mitte.y() - icon / 2, icon, icon), avatarSymbol(m_bild),
                        Qt::white);
}

QCoro::Task<std::optional<int>> showAvatarPicker(QWidget *context, int current)
{
    if (!context)
        co_return std::nullopt;
    auto *dialog = new AntwortDialog(context, QStringLiteral("avatar-auswahl"));
    dialog->setTitel(L::of(context).setbPickClipart());
    dialog->setContentWidth(kPickerBreite);
    dialog->closeWith(context);
    auto *gitter = new QGridLayout;
    gitter->setContentsMargins(0, 0, 0, 0);
    gitter->setHorizontalSpacing(kPickerAbstand);
    gitter->setVerticalSpacing(kPickerAbstand);
    // Normalised like the buttons' indices, so exactly one button matches and `fokus` is set after
    // the loop, even for a `current` outside 0..11.
    const int aktuell = avatarBild(current);
    QWidget *fokus = nullptr;
    for (int i = 0; i < kAvatarAnzahl; ++i) {
        auto *knopf = new AvatarKnopf(i, i == aktuell, dialog->tafel());
        QObject::connect(knopf, &QAbstractButton::clicked, dialog, [dialog, i] { dialog->waehle(QString::number(i)); });
        // Fills row by row: picture 5 goes to row 1, column 1, counted from zero.
        gitter->addWidget(new FocusRing(knopf, dialog->tafel(), kPickerRingRadius), i / kPickerSpalten,
                          i % kPickerSpalten);
        if (i == aktuell)
            fokus = knopf;
    }
    dialog->inhalt()->addLayout(gitter);
    afterFrame(fokus, [fokus] { fokus->setFocus(Qt::OtherFocusReason); });

    const std::optional<QString> antwort = co_await AntwortDialog::oeffneUndWarte(dialog);
    if (!antwort)
        co_return std::nullopt;
    // The text is a number written by one of the click handlers above, so the conversion gives
    // back that button's index.
    co_return antwort->toInt();
}

} // namespace tolvek
