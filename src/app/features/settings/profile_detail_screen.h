#pragma once

#include "features/settings/settings_page.h"
#include "root/navigator.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>

#include <memory>

class QFrame;
class QHBoxLayout;
class QLabel;

namespace tolvek {

class DesignBlatt;
class L;
class ProfilEinstellungen;
class ProfileAvatar;
class SettingsRow;
struct Profile;
struct ProfileLook;

/// The settings page of one profile, not necessarily the active one: switching to it, its name, picture, look,
/// language and start page, its sports, area bar and categories, whether it is a kids profile and what such a
/// profile may see, its PIN, and deleting it. The page keeps only the profile's id and reads the store's live
/// profile at every step, since a sync pull may replace that object while the page is open; it closes once the
/// profile is gone.
class ProfileDetailScreen : public SettingsPage
{
    Q_OBJECT
public:
    explicit ProfileDetailScreen(std::shared_ptr<Profile> profile, QWidget *parent = nullptr);
    ~ProfileDetailScreen() override;

    /// The line below the sport row: the chosen sports, the chosen countries and the favourite clubs.
    static QString sportText(const L &texte, const ProfilEinstellungen &einst);
    /// The line below the design row: the accent and the glass choice.
    static QString designText(const L &texte, const Profile &profile);

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    /// The store's live profile of this page; null once it is gone.
    std::shared_ptr<Profile> profil() const;
    /// Shows the profile as it is now; closes the page when it is gone.
    void aktualisieren();
    void retranslate();

    QCoro::Task<> einstLaden();
    /// The profile after its own PIN was asked; null when refused, the page closed or the profile is gone.
    QCoro::Task<std::shared_ptr<Profile>> profilNachPin();
    QCoro::Task<> aktivieren();
    QCoro::Task<> umbenennen();
    QCoro::Task<> avatarWaehlen();
    QCoro::Task<> designWaehlen();
    QCoro::Task<> designSetzen(ProfileLook look, QPointer<DesignBlatt> blatt);
    QCoro::Task<> optikWaehlen();
    QCoro::Task<> spracheWaehlen();
    QCoro::Task<> startseiteSetzen();
    QCoro::Task<> kidsSetzen();
    QCoro::Task<> fskWaehlen();
    void kidsKategorienOeffnen(int section);
    QCoro::Task<> pinSetzen();
    QCoro::Task<> pinEntfernen();
    QCoro::Task<> loeschen();
    /// Pushes the page of `route`, waits until it is gone, then shows the profile again with the focus back on
    /// `zeile`.
    QCoro::Task<> unterseite(Navigator::Route route, QPointer<QWidget> zeile);
    /// Saves look fields of this profile, unless it is gone: the store would put them into the active profile.
    QCoro::Task<bool> lookSpeichern(ProfileLook look);
    void hinweisNaechsterStart();

    QString m_id;
    std::shared_ptr<ProfilEinstellungen> m_einst;

    QHBoxLayout *m_avatarZeile;
    ProfileAvatar *m_avatar = nullptr;
    int m_avatarIndex = -1;
    SettingsRow *m_aktiv;
    SettingsRow *m_wechseln;
    SettingsRow *m_name;
    SettingsRow *m_bild;
    SettingsRow *m_design;
    SettingsRow *m_optik;
    SettingsRow *m_sprache;
    SettingsRow *m_startseite;
    QWidget *m_einstBlock;
    SettingsRow *m_sport;
    SettingsRow *m_bereiche;
    SettingsRow *m_kategorien;
    QWidget *m_startConfigBlock;
    SettingsRow *m_startConfig;
    SettingsRow *m_kids;
    QWidget *m_kidsBlock;
    QFrame *m_tmdbKarte;
    QLabel *m_tmdbTitel;
    QLabel *m_tmdbText;
    SettingsRow *m_tmdbKnopf;
    SettingsRow *m_fsk;
    QList<SettingsRow *> m_erlaubt;
    QWidget *m_pinBlock;
    SettingsRow *m_pin;
    SettingsRow *m_pinWeg;
    QWidget *m_loeschBlock;
    SettingsRow *m_loeschen;
};

} // namespace tolvek
