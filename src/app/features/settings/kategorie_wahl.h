#pragma once

#include "core/models/vod_category.h"
#include "features/settings/kategorien_lader.h"
#include "features/settings/settings_page.h"

#include <QStringList>

#include <functional>

class QPushButton;

namespace tolvek {

class KategorieHakenModell;
class KategorienAnsicht;
class ZeilenListe;

/// Picks the categories that a start page takes its new items from: one tick row per category of the provider
/// (adult ones left out, in the active profile's film order), nothing ticked meaning all. Every tick hands the
/// whole selection to the save action at once; ids the provider no longer lists stay in it.
class KategorieWahl : public SettingsPage
{
    Q_OBJECT
public:
    static constexpr int kZeilenHoehe = 56;

    /// `lader` runs once, when the picker is made.
    KategorieWahl(QString titel, QStringList auswahl, KategorienLader lader, std::function<void(QStringList)> speichern,
                  QWidget *parent = nullptr);
    ~KategorieWahl() override;

    QStringList auswahl() const { return m_gewaehlt; }
    /// The categories shown, in their order.
    QList<VodCategory> kategorien() const;

protected:
    void changeEvent(QEvent *event) override;

private:

    QCoro::Task<> laden(KategorienLader lader);
    void umschalten(const QString &id, bool an);
    void alleKategorien();
    void auswahlGeaendert();
    void retranslate();

    std::function<void(QStringList)> m_speichern;
    QStringList m_gewaehlt;
    QString m_fehler;
    KategorieHakenModell *m_modell;
    ZeilenListe *m_liste;
    KategorienAnsicht *m_ansicht;
    QPushButton *m_alle;
};

} // namespace tolvek
