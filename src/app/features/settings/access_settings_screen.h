#pragma once

#include "core/xtream/adress_wahl.h"
#include "features/settings/settings_page.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <array>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolvek {

class AdressModusWahl;
class Clock;
class KontoKarte;
class LadeRing;
class PlaylistsKarte;
class TvTextField;

/// The editor of the active provider access: up to three server addresses with their failover modes, user name and
/// password (checked with the provider before they are stored), the provider account's status, the name and logo
/// shown top left, and pairing with another device. Addresses that the brand fixes, that a sealed line hides or that
/// are shown under another name are never edited here: their stored address is kept. The page stays open after
/// saving.
class AccessSettingsScreen : public SettingsPage
{
    Q_OBJECT
public:
    /// How long a failed check of the access is reported.
    static constexpr qint64 kFehlschlagMs = 6000;

    explicit AccessSettingsScreen(QWidget *parent = nullptr, Clock *clock = nullptr);

    bool speichert() const { return m_speichert; }

protected:
    void changeEvent(QEvent *event) override;

private:
    /// What the Xtream part of the form holds, kept over a rebuild of that part.
    struct Eingaben
    {
        std::array<QString, 3> hosts;
        QString user;
        QString password;
    };

    /// Address slot `i` is not edited in the form.
    bool fest(int i) const;
    Eingaben gespeicherteEingaben() const;
    /// Builds the Xtream part (the sealed note and fixed boxes, or the editable form) over `eingaben`.
    void formularBauen(const Eingaben &eingaben);
    QWidget *festeBox(int i, QWidget *parent);
    QWidget *adressKarte(int i, const QString &text, QWidget *parent);
    QWidget *modusWahl(int i, bool sofortSpeichern, QWidget *parent);
    void modusWaehlen(int i, AdressModus modus, bool sofortSpeichern);
    void modiZeigen();
    /// The access fields and modes from the stored active line, and its account asked for again.
    void fillFromActive();
    void loadAccount();
    QCoro::Task<> kontoHolen(int anfrage);
    /// The three addresses to store, in slot order: a fixed slot's stored one, else the field's text.
    QStringList adressenAusFeldern() const;
    /// Checks every editable field and shows each one's message; true when all pass.
    bool pruefen();
    QCoro::Task<> save();
    void setSpeichert(bool an);
    QCoro::Task<> anzeigeSpeichern();
    QCoro::Task<> pairEmpfangen();
    QCoro::Task<> pairSenden();
    void passwortZeigen();
    void texteSetzen();

    Clock *m_clock;
    QList<AdressModus> m_modi;
    bool m_passwortSichtbar = false;
    bool m_speichert = false;
    int m_kontoAnfrage = 0;

    PlaylistsKarte *m_listen = nullptr;
    KontoKarte *m_konto;
    QVBoxLayout *m_formularPlatz;
    QWidget *m_formular = nullptr;
    std::array<TvTextField *, 3> m_hosts{};
    std::array<QLabel *, 3> m_hostFehler{};
    std::array<AdressModusWahl *, 3> m_modusWahl{};
    TvTextField *m_user = nullptr;
    QLabel *m_userFehler = nullptr;
    TvTextField *m_password = nullptr;
    QLabel *m_passwortFehler = nullptr;
    QPushButton *m_auge = nullptr;
    QPushButton *m_speichern = nullptr;
    LadeRing *m_speichernRing = nullptr;

    QLabel *m_anzeigeTitel;
    TvTextField *m_anzeigeName;
    TvTextField *m_logoUrl;
    QPushButton *m_anzeigeSpeichern;
    QPushButton *m_pairEmpfangen = nullptr;
    QPushButton *m_pairSenden = nullptr;
    QLabel *m_lokalHinweis;
};

} // namespace tolvek
