#pragma once

#include "core/profiles/profile.h"

#include <QList>
#include <QWidget>

#include <optional>

class QButtonGroup;
class QHBoxLayout;
class QToolButton;

namespace tolvek {

/// The home shell's navigation in pointer mode: one destination per shown area (its icon outlined, filled while
/// selected, and its name from 600 logical pixels of width on), and with two or more profiles the active profile's
/// button on its left. Destinations are labelled "nav-<area key>", the profile button "nav-profil".
class UntereLeiste : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kNamenAbBreite = 600;

    explicit UntereLeiste(QWidget *parent = nullptr);

    /// One destination per area of `bereiche`, the one at `gewaehlt` selected; the profile button for `profil`,
    /// none without.
    void setzen(const QList<int> &bereiche, int gewaehlt, const std::optional<Profile> &profil);

    const QList<int> &bereiche() const { return m_bereiche; }
    QToolButton *knopf(int bereich) const;
    QToolButton *profilKnopf() const { return m_profilKnopf; }

signals:
    void bereichGewaehlt(int bereich);
    void profilGedrueckt();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void knoepfeBauen();
    void retranslate();
    void namenZeigen();

    QHBoxLayout *m_zeile;
    QButtonGroup *m_gruppe;
    QToolButton *m_profilKnopf = nullptr;
    QList<QToolButton *> m_knoepfe;
    QList<int> m_bereiche;
    std::optional<Profile> m_profil;
};

} // namespace tolvek
