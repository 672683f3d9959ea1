/*
 * Runs the profile switch as coroutines: profilWechseln awaits profilWaehlen and passes the chosen
 * id to the manager, or stops when no profile comes back. profilWaehlen opens the dialog built by
 * waehlerDialog, whose rows answer with their profile's id. It then looks that id up in the
 * manager's current list before asking for the PIN, because the profiles may change while the
 * dialog is open. The active profile changes only in the last step, so leaving at an earlier one
 * has nothing to undo.
 */
#include "features/shared/profil_wechsel.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "features/shared/after_frame.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/focus_ring.h"
#include "features/shared/hover_shade.h"
#include "features/shared/material_symbol.h"
#include "features/shared/pin_dialog.h"
#include "features/shared/profile_avatars.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvek {

namespace {

constexpr int kWaehlerBreite = 380;
constexpr qreal kZeilenRadius = 12;
constexpr qreal kZeilenAvatar = 20;
constexpr int kHaken = 24;
constexpr QRgb kGruen = 0xFF66BB6A;

QLabel *kleinerText(const QString &text, const QString &name, const QColor &farbe, QWidget *parent)
{
    return textLabel(text, name, TextStyle::caption, parent, Qt::AlignLeft | Qt::AlignVCenter, farbe);
}

/// One profile of the chooser: its picture, its name, its marks below and a check mark when it is active.
class ProfilZeile final : public QAbstractButton
{
public:
    ProfilZeile(const Profile &profil, bool aktiv, const L &l, QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("profil-") + profil.id);
        setFocusPolicy(Qt::StrongFocus);
        auto *reihe = new QHBoxLayout(this);
        reihe->setContentsMargins(12, 8, 12, 8);
        reihe->setSpacing(16);
        reihe->addWidget(new ProfileAvatar(profil.avatarIndex, kZeilenAvatar, this));

        auto *spalte = new QVBoxLayout;
        spalte->setSpacing(2);
        auto *name = textLabel(profil.name, QStringLiteral("profil-name"), TextStyle::heading, this);
        name->setWordWrap(false);
        spalte->addWidget(name);
        QStringList marken;
        if (aktiv)
            marken << l.profileActive();
        if (profil.isKids)
            marken << l.profileKids();
        if (profil.hatPin())
            marken << l.profilePinProtected();
        const QColor gedaempft = AppAccent::textColor();
        // An alpha of 179 out of 255 dims the accent's text colour to about 70 %. A profile
        // without marks still gets this label, with an empty text.
        spalte->addWidget(kleinerText(marken.join(QStringLiteral(" · ")), QStringLiteral("profil-marken"),
                                      QColor(gedaempft.red(), gedaempft.green(), gedaempft.blue(), 179), this));
        reihe->addLayout(spalte, 1);

        if (aktiv) {
            auto *haken = new TextLabel(this);
            haken->setObjectName(QStringLiteral("profil-aktiv"));
            haken->setPixmap(
                materialPixmap(MaterialSymbol::check, kHaken, QColor::fromRgba(kGruen), devicePixelRatioF()));
            reihe->addWidget(haken);
        }
        // Qt would otherwise deliver presses on the picture or the texts to those children instead
        // of the button. The search is recursive and finds only children that exist by now, so it
        // has to stay after the last one is added.
        for (QWidget *kind : findChildren<QWidget *>())
            kind->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    // Draws just the hover shade; the picture, texts and check mark are child widgets that paint
    // themselves on top.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintHover(painter, this, kZeilenRadius);
    }
    // Both crossings of the pointer request a repaint, so that paintHover runs again for the new
    // hover state.
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }
};

AntwortDialog *waehlerDialog(QWidget *context, const QList<Profile> &profile, const Profile &aktiv)
{
    const L l = L::of(context);
    auto *dialog = new AntwortDialog(context, QStringLiteral("profil-wechsel"));
    dialog->setTitel(l.profilWechselTitel());
    dialog->setContentWidth(kWaehlerBreite);
    dialog->closeWith(context);

    // The rows lie in the dialog's one scrolling area, which scrolls when there are more than the room holds.
    auto *liste = new QWidget;
    liste->setObjectName(QStringLiteral("profil-liste"));
    auto *spalte = new QVBoxLayout(liste);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);

    QWidget *fokus = nullptr;
    for (const Profile &p : profile) {
        const bool istAktiv = p.id == aktiv.id;
        auto *zeile = new ProfilZeile(p, istAktiv, l, liste);
        // The id is captured by value because the click comes long after the loop's reference is
        // gone. With the dialog as context object, the connection ends when the dialog is
        // destroyed.
        QObject::connect(zeile, &QAbstractButton::clicked, dialog, [dialog, id = p.id] { dialog->waehle(id); });
        spalte->addWidget(new FocusRing(zeile, liste, kZeilenRadius));
        if (istAktiv)
            fokus = zeile;
    }
    spalte->addSpacing(8);
    // Computed for the profile that is active now, not for the one about to be chosen; an empty
    // result leaves the warning out.
    const QList<Profile> luecke = kinderschutzLuecke(aktiv, profile);
    if (!luecke.isEmpty()) {
        QStringList namen;
        for (const Profile &p : luecke)
            namen << p.name;
        spalte->addWidget(kleinerText(l.kinderschutzLueckeText(namen.join(QStringLiteral(", "))),
                                      QStringLiteral("kinderschutz-warnung"), AppAccent::errorColor(), liste));
    }
    const QColor gedaempft = AppAccent::textColor();
    spalte->addWidget(kleinerText(l.profilWechselHinweis(), QStringLiteral("profil-wechsel-hinweis"),
                                  QColor(gedaempft.red(), gedaempft.green(), gedaempft.blue(), 153), liste));
    spalte->addSpacing(8);
    dialog->inhalt()->addWidget(liste);
    dialog->addTextButton(l.actionCancel(), QStringLiteral("profil-wechsel-abbrechen"));

    // The focus is set through afterFrame rather than here, as the dialog has not been opened yet
    // at this point. If no listed profile has the active id, no row is focused.
    if (fokus)
        afterFrame(fokus, [fokus] { fokus->setFocus(Qt::OtherFocusReason); });
    return dialog;
}

} // namespace

// The clock and the scheduler are held as references across the waits, so both must outlive the
// task.
QCoro::Task<std::optional<Profile>> profilWaehlen(QWidget *context, Clock &clock, Scheduler &scheduler)
{
    ProfileManager &manager = ProfileManager::instance();
    const QList<Profile> profile = manager.profiles();
    if (profile.size() < 2 || !context)
        co_return std::nullopt;
    // The context may be destroyed while the dialog is open; the guarded pointer then turns null
    // and the check after the wait ends the task.
    const QPointer<QWidget> screen = context;
    const Profile aktiv = manager.active();
    AntwortDialog *dialog = waehlerDialog(context, profile, aktiv);
    const std::optional<QString> id = co_await AntwortDialog::oeffneUndWarte(dialog);
    // Compares with the id that is active now, not with the copy taken before the dialog, so a
    // switch made in the meantime counts as nothing left to do.
    if (!id || !screen || *id == manager.activeId())
        co_return std::nullopt;
    // The store may have changed while the dialog was open.
    const QList<Profile> jetzt = manager.profiles();
    // Only the id is carried over from the dialog: a profile deleted meanwhile is not found and
    // ends the task, and an edited one goes to the PIN check with its current data.
    const auto gewaehlt = std::find_if(jetzt.begin(), jetzt.end(), [&id](const Profile &p) { return p.id == *id; });
    if (gewaehlt == jetzt.end())
        co_return std::nullopt;
    const Profile profil = *gewaehlt;
    QWidget *kontext = screen;
    const bool offen = co_await verifyProfilePin(kontext, profil, clock, scheduler);
    if (!offen)
        co_return std::nullopt;
    co_return profil;
}

QCoro::Task<> profilWechseln(QWidget *context, Clock &clock, Scheduler &scheduler)
{
    const std::optional<Profile> profil = co_await profilWaehlen(context, clock, scheduler);
    if (!profil)
        co_return;
    const QString id = profil->id;
    co_await ProfileManager::instance().switchTo(id);
}

} // namespace tolvek
