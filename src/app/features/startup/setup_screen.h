#pragma once

#include "core/config/source_kind.h"
#include "features/startup/setup_pruefung.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QWidget>

class QPushButton;
class QScrollArea;

namespace tolvek {

class HttpWarnung;
class LadeRing;
class TvTextField;

/// The first-run access setup: an Xtream account (checked with the provider before it is stored), an M3U
/// playlist or a Stalker portal, typed in, received from another device by pairing, or skipped. Every way out
/// replaces it by the profile picker.
class SetupScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSpalteMax = 520;
    static constexpr qint64 kHinweisMs = 6000;

    explicit SetupScreen(QWidget *parent = nullptr);
    ~SetupScreen() override;

    SourceKind art() const { return m_art; }
    bool beschaeftigt() const { return m_beschaeftigt; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    /// Moves the focus for an arrow key; false for any other key.
    bool pfeil(int key);
    void artWaehlen(SourceKind art);
    void felderZeigen();
    void passwortUmschalten();
    void augeZeigen();
    void setBeschaeftigt(bool an);
    SetupEingaben eingaben() const;
    bool formularPruefen();
    QCoro::Task<> weiter();
    /// Return in the last field of a kind: the form goes as with Next, with a pointer only.
    void formularAbschicken();
    /// The check refused the entry: the screen says why and the field to correct takes the focus.
    void nichtAngenommen(const QString &text, TvTextField *korrigieren);
    QCoro::Task<> koppeln();
    QCoro::Task<> ohneZugangWeiter();
    void nachDemSpeichern(bool gespeichert);
    void zumProfilwaehler();
    void retranslate();

    SourceKind m_art = SourceKind::xtream;
    bool m_passwortSichtbar = false;
    bool m_beschaeftigt = false;
    bool m_gezeigt = false;
    QScrollArea *m_scroll;
    QLabel *m_titel;
    QLabel *m_intro;
    QLabel *m_quellen;
    QWidget *m_artWahl;
    QList<QPushButton *> m_artKnoepfe;
    TvTextField *m_server;
    HttpWarnung *m_httpWarnung;
    QLabel *m_serverFehler;
    QWidget *m_versiegelt;
    QLabel *m_versiegeltText;
    TvTextField *m_mac;
    QLabel *m_macFehler;
    TvTextField *m_user;
    QLabel *m_userFehler;
    QWidget *m_passwortZeile;
    TvTextField *m_password;
    QPushButton *m_auge;
    QLabel *m_passwortFehler;
    TvTextField *m_m3u;
    QLabel *m_m3uFehler;
    QPushButton *m_weiter;
    LadeRing *m_weiterRing;
    QPushButton *m_koppeln;
    QPushButton *m_ohneZugang;
    QLabel *m_ohneZugangHinweis;
    QLabel *m_lokalHinweis;
};

} // namespace tolvek
