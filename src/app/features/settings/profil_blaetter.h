#pragma once

#include "features/shared/antwort_dialog.h"
#include "features/shared/material_symbol.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>

#include <array>

#include <functional>
#include <optional>

namespace tolvek {

struct Profile;
struct ProfileLook;

/// One choice of a profile sheet: a symbol or a dot of colour at the start, a title with an optional line below
/// it; the chosen one has its title in the accent and a tick at the end.
class BlattZeile : public QAbstractButton
{
    Q_OBJECT
public:
    BlattZeile(const QString &name, const QString &titel, QWidget *parent = nullptr);

    void setSymbol(MaterialSymbol symbol) { m_symbol = symbol; }
    /// A filled dot of this colour in place of a symbol.
    void setPunkt(const QColor &farbe) { m_punkt = farbe; }
    void setZeile(const QString &zeile) { m_zeile = zeile; }
    void setGewaehlt(bool gewaehlt);
    bool gewaehlt() const { return m_gewaehlt; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<MaterialSymbol> m_symbol;
    std::optional<QColor> m_punkt;
    QString m_zeile;
    bool m_gewaehlt = false;
};

/// A sheet over the bottom of the window that answers the value of the row chosen; dismissing it answers none.
/// The chosen row takes the focus, so that the remote starts where the profile stands.
class WahlBlatt final : public AntwortDialog
{
public:
    struct Wahl
    {
        QString wert;
        QString titel;
        std::optional<MaterialSymbol> symbol;
    };

    /// `hinweis` stands above the rows when not empty; the row of `aktuell` is marked.
    WahlBlatt(QWidget *anfrager, const QString &name, const QString &hinweis, const QList<Wahl> &wahlen,
              const QString &aktuell);
};

/// The design sheet of a profile: its accent and its glass choice. It stays open while the user picks; each pick
/// goes to `setze` with only the picked field, and the owner marks the new state (`zeigen`) once it is saved.
class DesignBlatt final : public AntwortDialog
{
public:
    DesignBlatt(QWidget *anfrager, std::function<void(ProfileLook)> setze);

    /// Marks the profile's accent and glass choice.
    void zeigen(const Profile &profile);

private:
    QList<std::pair<QString, BlattZeile *>> m_akzente;
    QList<std::pair<QString, BlattZeile *>> m_glas;
};

/// The maximum age ratings offered, in their order; 18 is not among them.
inline constexpr std::array<int, 4> kFskStufen{0, 6, 12, 16};

/// The maximum age rating of a profile: one radio row per offered rating, `aktuell` marked when it is one of
/// them. Answers the rating as digits.
AntwortDialog *fskDialog(QWidget *anfrager, const QString &name, int aktuell);

/// The new name of a profile, starting from `name`. Answers the trimmed text.
AntwortDialog *namensDialog(QWidget *anfrager, const QString &name);

/// Whether the profile `name` is deleted everywhere. Answers `kJa` for yes.
AntwortDialog *loeschFrage(QWidget *anfrager, const QString &name);
inline constexpr char16_t kLoeschenJa[] = u"ja";

} // namespace tolvek
