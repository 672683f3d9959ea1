#pragma once

#include "features/shared/tv_focus_scope.h"

#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;

namespace tolvek {

class AccountStatus;
class AnbieterBremse;
class Clock;
class RemoteService;

/// The bars the home shell stacks above its areas, in this order: remote support in progress (red, with "End"),
/// the provider account running out (hidden above seven days left), and the provider refusing the metadata
/// collectors' requests. Each bar follows its value and takes no room while hidden; the account and brake bars
/// close by their own button for the life of the shell. The brake bar is looked at again only when its value
/// changes or the shell rebuilds (`bremseNeu`), not when the moment passes. On a television the buttons are focus
/// stops: Up and Down move between them, Down from the lowest gives the focus back to where it came from.
class ShellBanner : public TvFocusScope
{
    Q_OBJECT
public:
    static constexpr QRgb kFernFarbe = 0xFFB3261E;
    static constexpr QRgb kAbgelaufenFarbe = 0xFFB71C1C;
    static constexpr QRgb kWarnFarbe = 0xFFE65100;
    /// The account bar shows from this many days before the expiry on.
    static constexpr int kKontoTage = 7;

    ShellBanner(RemoteService &fern, AccountStatus &konto, AnbieterBremse &bremse, const Clock &clock,
                QWidget *parent = nullptr);

    /// Looks at the brake's moment again, as a rebuild of the shell does.
    void bremseNeu();

    /// The shown buttons, top to bottom.
    QList<QPushButton *> haltestellen() const;
    /// Gives the focus to the lowest shown button; the control it came from is remembered for the way back down.
    /// False when no bar shows.
    bool fokusNehmen();

    /// Where the focus goes when Down leaves the lowest button and the control it came from is gone.
    void setNachUnten(std::function<void()> nachUnten) { m_nachUnten = std::move(nachUnten); }

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Leiste
    {
        QWidget *flaeche = nullptr;
        QLabel *symbol = nullptr;
        QLabel *text = nullptr;
        QPushButton *knopf = nullptr;
    };

    Leiste leiste(const QString &name, QPushButton *knopf);
    static void faerben(const Leiste &leiste, QRgb farbe);
    void fernNeu();
    void kontoNeu();
    void zeigen(const Leiste &leiste, bool sichtbar);
    void nachUnten();

    RemoteService &m_fern;
    AccountStatus &m_konto;
    AnbieterBremse &m_bremse;
    const Clock &m_clock;
    Leiste m_fernLeiste;
    Leiste m_kontoLeiste;
    Leiste m_bremseLeiste;
    bool m_kontoWeg = false;
    bool m_bremseWeg = false;
    QPointer<QWidget> m_vorher;
    std::function<void()> m_nachUnten;
};

} // namespace tolvek
