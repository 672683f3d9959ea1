#pragma once

#include "features/shared/material_symbol.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <optional>

namespace tolvek {

/// One row of a settings page, pressed by OK or a click: a title, an optional line below it (wrapped onto a second
/// line where one does not hold it), an optional symbol at the start and the mark of its kind. The page decides what a
/// press does and sets the mark's state.
class SettingsRow : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Art {
        radio,    ///< a radio mark at the start, filled in the accent while `an`
        schalter, ///< a switch at the end, on while `an`
        weiter,   ///< an arrow at the end: the row opens a page
        schlicht, ///< nothing at the end: the row acts in place or opens a dialog
    };

    static constexpr int kHoehe = 56;
    static constexpr int kHoeheMitZeile = 68;

    SettingsRow(Art art, const QString &name, QWidget *parent = nullptr,
                std::optional<MaterialSymbol> symbol = std::nullopt);

    Art art() const { return m_art; }
    void setAn(bool an);
    bool an() const { return m_an; }
    /// The line below the title; empty for none.
    void setZeile(const QString &zeile);
    QString zeile() const { return m_zeile; }
    /// Colours of the symbol and of the title in place of the text colour; none keeps the text colour.
    void setFarben(std::optional<QColor> symbol, std::optional<QColor> titel);
    /// A child widget in the symbol's place, for a symbol that draws more than itself (the unread badge): its lower
    /// leading square of the symbol's size lies where the symbol goes, the rest may reach beyond it.
    void setAnfang(QWidget *anfang);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    /// A line below the title that does not fit on one line takes two.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    /// The width the title and the line below it have in a row `width` wide.
    qreal textBreite(int width) const;
    /// The line below the title cut to the lines it takes at `breite`.
    QString zeilenText(qreal breite) const;
    void anfangPlatzieren();

    Art m_art;
    std::optional<MaterialSymbol> m_symbol;
    QString m_zeile;
    std::optional<QColor> m_symbolFarbe;
    std::optional<QColor> m_titelFarbe;
    QPointer<QWidget> m_anfang;
    bool m_an = false;
};

/// A thin line between blocks of rows.
QWidget *settingsDivider(QWidget *parent);

} // namespace tolvek
