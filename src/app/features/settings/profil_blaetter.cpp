/*
 * Builds the sheets and dialogs in which one setting of a profile is picked, typed or confirmed.
 * BlattZeile paints a single row by hand; WahlBlatt turns a list of choices into such rows and
 * answers the clicked value, while DesignBlatt hands each click to a callback and stays open. The
 * three free functions build small dialogs and return them unopened. The caller opens them, waits
 * for the answer and saves it, as nothing here writes to the profile.
 */
#include "features/settings/profil_blaetter.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile.h"
#include "core/profiles/profile_manager.h"
#include "features/settings/settings_row.h"
#include "features/shared/focus_ring.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/hover_shade.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kProfilBlattBreite = 560;
constexpr int kProfilDialogBreite = 360;
constexpr int kBlattZeileRand = 16;
constexpr int kBlattZeileSymbol = 24;

// Asked on every paint and not stored, so that a row shows a newly picked accent at its next
// repaint.
QColor profilBlattAkzent()
{
    return AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary();
}

void alsProfilBlatt(AntwortDialog *blatt)
{
    blatt->setBottomSheet();
    blatt->setContentWidth(kProfilBlattBreite);
    // No side margins: the focus and hover shade of a row reaches both edges of the sheet, and the
    // rows keep their own inset.
    blatt->setPanelMargins({0, 8, 0, 8});
}

QFrame *profilBlattLinie(QWidget *parent)
{
    auto *linie = new QFrame(parent);
    linie->setFrameShape(QFrame::HLine);
    return linie;
}

} // namespace

BlattZeile::BlattZeile(const QString &name, const QString &titel, QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(name);
    setText(titel);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The hover shade is drawn in paintEvent, and with this attribute Qt repaints the row when the
    // pointer enters or leaves.
    setAttribute(Qt::WA_Hover);
}

void BlattZeile::setGewaehlt(bool gewaehlt)
{
    if (gewaehlt == m_gewaehlt)
        return;
    m_gewaehlt = gewaehlt;
    update();
}

QSize BlattZeile::sizeHint() const
{
    return {320, m_zeile.isEmpty() ? SettingsRow::kHoehe - 8 : SettingsRow::kHoeheMitZeile};
}

// Lays the row out from both ends: `links` and `rechts` move inwards past the symbol and the tick,
// and the title gets what remains. In a marked row with a symbol, 560 wide, `links` goes from 16
// to 56 and `rechts` from 544 to 506, which leaves 450 for the text.
void BlattZeile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    // Focus replaces the hover shade, so a focused row under the pointer is not shaded twice.
    if (hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 40));
        painter.drawRect(r);
    } else {
        paintHover(painter, this, 0);
    }
    const QColor text = AppAccent::textColor();
    const QColor akzent = profilBlattAkzent();
    const qreal mitte = r.height() / 2;
    qreal links = kBlattZeileRand;
    qreal rechts = r.width() - kBlattZeileRand;
    const QRectF anfang(links, mitte - kBlattZeileSymbol / 2.0, kBlattZeileSymbol, kBlattZeileSymbol);
    // A dot wins over a symbol when both are set. It is inset by 3 on each side, so it is 18
    // across in the box of 24; with neither, the title starts at the inset.
    if (m_punkt) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*m_punkt);
        painter.drawEllipse(anfang.adjusted(3, 3, -3, -3));
        links += kBlattZeileSymbol + kBlattZeileRand;
    } else if (m_symbol) {
        paintMaterialSymbol(painter, anfang, *m_symbol, m_gewaehlt ? akzent : text);
        links += kBlattZeileSymbol + kBlattZeileRand;
    }
    if (m_gewaehlt) {
        paintMaterialSymbol(painter, QRectF(rechts - 22, mitte - 11, 22, 22), MaterialSymbol::check, akzent);
        rechts -= 22 + kBlattZeileRand;
    }
    const qreal breite = std::max<qreal>(0, rechts - links);
    const QFont titelSchrift = textFont(TextStyle::heading, font());
    const QFontMetricsF titelMass(titelSchrift);
    painter.setFont(titelSchrift);
    painter.setPen(m_gewaehlt ? akzent : text);
    if (m_zeile.isEmpty()) {
        painter.drawText(QRectF(links, 0, breite, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         titelMass.elidedText(this->text(), Qt::ElideRight, breite));
        return;
    }
    const QFont zeilenSchrift = textFont(TextStyle::body, font());
    const QFontMetricsF zeilenMass(zeilenSchrift);
    // Title, a gap of 2 and the line are centred as one block: with heights 20 and 16 in a row 60
    // high, the block is 38 high and starts at 30 - 19 = 11, the line at 33.
    const qreal oben = mitte - (titelMass.height() + 2 + zeilenMass.height()) / 2;
    painter.drawText(QRectF(links, oben, breite, titelMass.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titelMass.elidedText(this->text(), Qt::ElideRight, breite));
    painter.setFont(zeilenSchrift);
    QColor gedaempft = text;
    gedaempft.setAlphaF(0.65f);
    painter.setPen(gedaempft);
    painter.drawText(QRectF(links, oben + titelMass.height() + 2, breite, zeilenMass.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, zeilenMass.elidedText(m_zeile, Qt::ElideRight, breite));
}

WahlBlatt::WahlBlatt(QWidget *anfrager, const QString &name, const QString &hinweis, const QList<Wahl> &wahlen,
                     const QString &aktuell)
    : AntwortDialog(anfrager, name)
{
    alsProfilBlatt(this);
    if (!hinweis.isEmpty()) {
        QLabel *label = textLabel(hinweis, name + QStringLiteral("-hinweis"), TextStyle::caption, tafel());
        label->setWordWrap(true);
        label->setContentsMargins(kBlattZeileRand, 8, kBlattZeileRand, 8);
        inhalt()->addWidget(label);
    }
    BlattZeile *fokus = nullptr;
    for (const Wahl &wahl : wahlen) {
        // The object name comes from the value; the empty value, which stands for the device's
        // setting, becomes `geraet`, so `optik-blatt` yields `optik-blatt-geraet` and
        // `optik-blatt-kacheln`.
        auto *zeile = new BlattZeile(name + u'-' + (wahl.wert.isEmpty() ? QStringLiteral("geraet") : wahl.wert),
                                     wahl.titel, tafel());
        if (wahl.symbol)
            zeile->setSymbol(*wahl.symbol);
        zeile->setGewaehlt(wahl.wert == aktuell);
        // The value is copied into the handler, as `wahl` refers into a list of the caller's that
        // need not outlive the constructor.
        connect(zeile, &QAbstractButton::clicked, this, [this, wert = wahl.wert] { waehle(wert); });
        inhalt()->addWidget(zeile);
        // The first row is the fallback, and a marked one replaces it; a current value that
        // matches no choice therefore starts at the top.
        if (!fokus || zeile->gewaehlt())
            fokus = zeile;
    }
    if (fokus)
        fokus->setFocus(Qt::OtherFocusReason);
    closeWith(anfrager);
}

// Marks nothing itself: the owner has to call `zeigen` before opening the sheet, and again after a
// pick is saved.
DesignBlatt::DesignBlatt(QWidget *anfrager, std::function<void(ProfileLook)> setze)
    : AntwortDialog(anfrager, QStringLiteral("design-blatt"))
{
    const L t = L::of(anfrager);
    alsProfilBlatt(this);
    // The click calls `setze` and not `waehle`, so a pick gives the sheet no answer and it stays
    // open.
    const auto zeile = [this, setze](const QString &name, const QString &titel, ProfileLook look) {
        auto *z = new BlattZeile(name, titel, tafel());
        connect(z, &QAbstractButton::clicked, this, [setze, look] { setze(look); });
        inhalt()->addWidget(z);
        return z;
    };

    BlattZeile *geraet = zeile(QStringLiteral("design-akzent-geraet"), t.setAccentLikeDevice(), {.accent = QString()});
    geraet->setSymbol(MaterialSymbol::settings);
    m_akzente.append({QString(), geraet});
    for (const AppAccent::Wert wert : AppAccent::kWerte) {
        const AppAccent akzent(wert);
        BlattZeile *z =
            zeile(QStringLiteral("design-akzent-") + akzent.name(), akzent.label(), {.accent = akzent.name()});
        z->setPunkt(akzent.primary());
        m_akzente.append({akzent.name(), z});
    }

    inhalt()->addWidget(profilBlattLinie(tafel()));
    QLabel *kopf = textLabel(t.setGlassDesign(), QStringLiteral("design-glas-kopf"), TextStyle::heading, tafel());
    kopf->setContentsMargins(kBlattZeileRand, 8, kBlattZeileRand, 4);
    inhalt()->addWidget(kopf);
    // `zeigen` compares these values with the profile's glass setting, and the profile page tests
    // for the same `an` and `aus`.
    const struct
    {
        const char *wert;
        QString titel;
        QString zeile;
        MaterialSymbol symbol;
    } glas[] = {
        {"", t.setLikeDevice(), t.setLikeDeviceHint(), MaterialSymbol::settings},
        {"an", t.setGlassStateOn(), t.setGlassOnHint(), MaterialSymbol::visibility},
        {"aus", t.setSwitchedOff(), t.setGlassOffHint(), MaterialSymbol::visibilityOff},
    };
    for (const auto &g : glas) {
        const QString wert = QString::fromLatin1(g.wert);
        BlattZeile *z = zeile(QStringLiteral("design-glas-") + (wert.isEmpty() ? QStringLiteral("geraet") : wert),
                              g.titel, {.glass = wert});
        z->setZeile(g.zeile);
        z->setSymbol(g.symbol);
        m_glas.append({wert, z});
    }
    geraet->setFocus(Qt::OtherFocusReason);
    closeWith(anfrager);
}

// Sets or clears the mark on every row, so the earlier choice loses its mark; a value that no row
// has leaves its group unmarked.
void DesignBlatt::zeigen(const Profile &profile)
{
    for (const auto &[wert, zeile] : m_akzente)
        zeile->setGewaehlt(wert == profile.accent);
    for (const auto &[wert, zeile] : m_glas)
        zeile->setGewaehlt(wert == profile.glass);
}

// The answer is the rating as text, 12 as `12`, which the caller turns back into a number. A
// current rating outside the offered ones, such as 18, marks no row, and the focus starts on the
// first, 0.
AntwortDialog *fskDialog(QWidget *anfrager, const QString &name, int aktuell)
{
    const L t = L::of(anfrager);
    auto *dialog = new AntwortDialog(anfrager, QStringLiteral("fsk-dialog"));
    dialog->setTitel(t.setbMaxFskFor(name));
    dialog->setContentWidth(kProfilDialogBreite);
    SettingsRow *fokus = nullptr;
    for (const int stufe : kFskStufen) {
        auto *zeile = new SettingsRow(SettingsRow::Art::radio, QStringLiteral("fsk-%1").arg(stufe), dialog->tafel());
        zeile->setText(t.setbFskValue(stufe));
        zeile->setAn(stufe == aktuell);
        QObject::connect(zeile, &QAbstractButton::clicked, dialog,
                         [dialog, stufe] { dialog->waehle(QString::number(stufe)); });
        dialog->inhalt()->addWidget(new FocusRing(zeile, dialog->tafel()));
        if (!fokus || zeile->an())
            fokus = zeile;
    }
    fokus->setFocus(Qt::OtherFocusReason);
    dialog->closeWith(anfrager);
    return dialog;
}

// Submitting the field and pressing the save button give the same trimmed answer. Text made of
// blanks alone gives an empty answer, which the caller has to treat as no new name.
AntwortDialog *namensDialog(QWidget *anfrager, const QString &name)
{
    const L t = L::of(anfrager);
    auto *dialog = new AntwortDialog(anfrager, QStringLiteral("namens-dialog"));
    dialog->setTitel(t.setbRenameProfile());
    dialog->setContentWidth(kProfilDialogBreite);
    TvTextField::Optionen optionen;
    optionen.label = t.profileName();
    optionen.outlineRadius = 4;
    optionen.textInputAction = TvTextField::TextInputAction::done;
    optionen.onSubmitted = [dialog](const QString &text) { dialog->waehle(text.trimmed()); };
    auto *feld = new TvTextField(std::move(optionen), dialog->tafel());
    feld->setObjectName(QStringLiteral("namens-feld"));
    feld->setText(name);
    dialog->inhalt()->addWidget(feld);
    dialog->addTextButton(t.actionCancel(), QStringLiteral("namens-abbrechen"));
    // Filled, but not a main button: the field keeps the focus it takes when the dialog opens.
    auto *speichern = new QPushButton(t.actionSave(), dialog->tafel());
    speichern->setObjectName(QStringLiteral("namens-speichern"));
    speichern->setAutoDefault(false);
    speichern->setFocusPolicy(Qt::StrongFocus);
    fuelle(speichern);
    QObject::connect(speichern, &QPushButton::clicked, dialog,
                     [dialog, feld] { dialog->waehle(feld->text().trimmed()); });
    dialog->aktionen()->addWidget(speichern);
    feld->focusStop()->setFocus(Qt::OtherFocusReason);
    dialog->closeWith(anfrager);
    return dialog;
}

// Asks, and deletes nothing: the caller compares the answer with kLoeschenJa and does the deletion
// itself.
AntwortDialog *loeschFrage(QWidget *anfrager, const QString &name)
{
    const L t = L::of(anfrager);
    auto *dialog = new AntwortDialog(anfrager, QStringLiteral("loesch-frage"));
    dialog->setTitel(t.setbDeleteProfileTitle(name));
    dialog->setContentWidth(kProfilDialogBreite);
    QLabel *text =
        textLabel(t.setbDeleteProfileBody(), QStringLiteral("loesch-text"), TextStyle::body, dialog->tafel());
    text->setWordWrap(true);
    dialog->inhalt()->addWidget(text);
    dialog->inhalt()->addSpacing(10);
    QLabel *ueberall = textLabel(t.setbDeleteProfileEverywhere(), QStringLiteral("loesch-ueberall"), TextStyle::caption,
                                 dialog->tafel());
    ueberall->setWordWrap(true);
    dialog->inhalt()->addWidget(ueberall);
    dialog->addTextButton(t.actionCancel(), QStringLiteral("loesch-abbrechen"));
    dialog->addMainButton(t.actionDelete(), QStringLiteral("loesch-ja"), QString::fromUtf16(kLoeschenJa),
                          AntwortDialog::Folge::endgueltig);
    dialog->closeWith(anfrager);
    return dialog;
}

} // namespace tolvek
