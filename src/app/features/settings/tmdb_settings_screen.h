#pragma once

#include "features/settings/settings_page.h"

#include <QCoro/QCoroTask>

#include <memory>

class QFrame;
class QLabel;
class QPushButton;

namespace tolvek {

class TmdbSammelBereich;
class TvTextField;

/// The page on which the film-metadata key is entered, changed or removed, with the steps to get one and, while a
/// key is configured, the full collection of film data. A key the provider stored on a sealed line is neither shown
/// nor changed here. The key is not tried against the service. Whoever pushes the page reads
/// `AppSettings::tmdbKeyConfigured` again afterwards.
class TmdbSettingsScreen : public SettingsPage
{
    Q_OBJECT
public:
    /// The bundled logo of the service; the page shows none when it cannot be loaded.
    static inline const QString kLogoPfad = QStringLiteral(":/assets/lizenzen/tmdb_logo.png");
    static constexpr int kLogoHoehe = 14;

    explicit TmdbSettingsScreen(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    /// The active line is sealed and holds a key: the provider's, shown only as a locked row.
    static bool vomAnbieter();
    QCoro::Task<> applyTmdbKey();
    QCoro::Task<> removeTmdbKey();
    /// Stores `schluessel` (empty: no key). A save that could not be written is taken back in memory as well.
    QCoro::Task<> speichern(QString schluessel);
    /// Shows what the stored key asks for: chip, lock row or field and buttons, the collect section.
    void zeigen();
    void texteSetzen();

    QLabel *m_kopf;
    QFrame *m_chip;
    QLabel *m_chipSymbol;
    QLabel *m_chipText;
    QLabel *m_erklaerung;
    QLabel *m_anleitung;
    QLabel *m_schritt1;
    QLabel *m_schritt2;
    QLabel *m_schritt3;
    QLabel *m_eigentum = nullptr;
    QFrame *m_vomAnbieter;
    QLabel *m_vomAnbieterText;
    QWidget *m_schluesselTeil;
    TvTextField *m_tmdbKey;
    QLabel *m_helfer;
    QPushButton *m_anwenden;
    QPushButton *m_entfernen;
    QWidget *m_sammelTrenner;
    TmdbSammelBereich *m_sammeln;
    QLabel *m_nennung;
    struct Speicherungen;
    /// Shared with the saves that run, which may end after the page has gone.
    std::shared_ptr<Speicherungen> m_speicherungen;
};

} // namespace tolvek
