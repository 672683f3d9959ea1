#pragma once

#include "features/shared/material_symbol.h"

#include <QAbstractButton>

#include <optional>

namespace tolvek {

/// One row of the sport bar: the sport's symbol, its name shrunk to fit one line and, when known, the number
/// of its matches at the end; the shown sport is highlighted.
class SportLeistenEintrag : public QAbstractButton
{
    Q_OBJECT
public:
    SportLeistenEintrag(MaterialSymbol symbol, const QString &name, QWidget *parent = nullptr);

    void setInhalt(const QString &text, std::optional<int> anzahl, bool gewaehlt);
    bool gewaehlt() const { return m_gewaehlt; }

    QSize sizeHint() const override { return {184, 44}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MaterialSymbol m_symbol;
    std::optional<int> m_anzahl;
    bool m_gewaehlt = false;
};

} // namespace tolvek
