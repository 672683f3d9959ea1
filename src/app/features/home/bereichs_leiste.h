#pragma once

#include "core/profiles/profile.h"

#include <QList>
#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace tolvek {

/// The home shell's area rail on a television: 108 logical pixels wide, the brand mark on top (with two or more
/// profiles above the profile button "rail-profil"), then one entry per shown area (its icon over its name, the
/// selected one filled on the secondary container colour). Entries are labelled "rail-<area key>" and take the
/// focus; the shell handles their keys. A click selects an entry's area.
class BereichsLeiste : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBreite = 108;

    explicit BereichsLeiste(QWidget *parent = nullptr);

    /// One entry per area of `shown`, `gewaehlt` drawn as selected; the profile button for `profil`, none without.
    void setzen(const QList<int> &shown, int gewaehlt, const std::optional<Profile> &profil);

    /// The entry of an area while it stands on the rail, else null.
    QWidget *eintrag(int bereich) const;
    /// The area whose entry is `widget`; none for any other widget.
    std::optional<int> bereichVon(const QWidget *widget) const;
    QWidget *profilKnopf() const { return m_profilKnopf; }
    const QList<int> &shown() const { return m_shown; }

signals:
    void gewaehlt(int bereich);
    void profilGedrueckt();

protected:
    void changeEvent(QEvent *event) override;

private:
    void bauen();
    QWidget *marke();
    void retranslate();

    QVBoxLayout *m_spalte;
    QWidget *m_kopf = nullptr;
    QWidget *m_profilKnopf = nullptr;
    QList<int> m_shown;
    int m_gewaehlt = -1;
    std::optional<Profile> m_profil;
    bool m_gebaut = false;
    std::array<QWidget *, 12> m_eintraege{};
};

} // namespace tolvek
