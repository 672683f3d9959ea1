#pragma once

#include "features/settings/settings_page.h"

#include <QHash>
#include <QList>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tolvek {

class ProfilEinstellungen;

/// Decides for one profile which main areas stand in the sidebar and in which order; every other area stays
/// reachable under More. Each change stores the list as shown in the profile's settings at once.
class BereicheScreen : public SettingsPage
{
    Q_OBJECT
public:
    /// Which arrow of a moved area takes the focus.
    enum class SchiebeFokus { hoch, runter };

    /// Edits `einstellungen` in place, so that the page that opened this one sees the new order.
    explicit BereicheScreen(std::shared_ptr<ProfilEinstellungen> einstellungen, QWidget *parent = nullptr);
    ~BereicheScreen() override;

    /// Whether an area can be offered under More: 4 never, the radio only while it is switched on.
    static bool bereichVorhanden(int bereich);

    /// The sidebar as shown, taken from the profile's order on first use.
    const QList<int> &oben();
    /// The areas under More.
    QList<int> unten();

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Zeile;

    void schieben(int bereich, int step);
    void nachUnten(int bereich);
    void nachOben(int bereich);
    void zuruecksetzen();
    /// Shows `oben` and stores it.
    void uebernehmen(QList<int> oben);
    void aufbauen();
    Zeile *zeileFuer(int bereich);
    void retranslate();
    /// Brings the hint and the heading above the first row back into view when the focus comes to that row.
    void anfangZeigen(QWidget *fokus);

    std::shared_ptr<ProfilEinstellungen> m_einst;
    std::optional<QList<int>> m_oben;
    // Rows keyed by area and kept across rebuilds, so that a moved row keeps its buttons and their focus.
    QHash<int, Zeile *> m_zeilen;
    QPushButton *m_standard;
    QLabel *m_hinweis;
    QLabel *m_obenTitel;
    QLabel *m_untenTitel;
    QLabel *m_untenLeer;
    QVBoxLayout *m_obenListe;
    QVBoxLayout *m_untenListe;
    QScrollArea *m_flaeche;
    QMetaObject::Connection m_fokusFolge;
};

} // namespace tolvek
