#pragma once

#include "features/shared/material_symbol.h"

#include <QAbstractButton>

#include <optional>

namespace tolvek {

/// A choice chip: a rounded label with an optional symbol, filled with the accent's faint
/// colour and ticked while it is the chosen one. Its focus mark is the `FocusRing` it is worn in.
class AuswahlChip : public QAbstractButton
{
    Q_OBJECT
public:
    AuswahlChip(const QString &text, const QString &name, QWidget *parent = nullptr,
                std::optional<MaterialSymbol> symbol = std::nullopt);

    void setGewaehlt(bool gewaehlt);
    bool gewaehlt() const { return m_gewaehlt; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<MaterialSymbol> m_symbol;
    bool m_gewaehlt = false;
};

} // namespace tolvek
