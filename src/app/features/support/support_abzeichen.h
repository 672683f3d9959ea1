#pragma once

#include "features/shared/material_symbol.h"

#include <QWidget>

namespace tolvek {

/// An icon with the number of unread support messages as a badge at its upper right; the badge shows from 1 on.
/// It follows the unread counter of the support service.
class SupportAbzeichen : public QWidget
{
public:
    static constexpr int kGroesse = 24;
    static constexpr int kAbzeichen = 16;

    explicit SupportAbzeichen(MaterialSymbol icon, QWidget *parent = nullptr);

    int anzahl() const { return m_anzahl; }
    bool abzeichenSichtbar() const { return m_anzahl >= 1; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void folgen();

    MaterialSymbol m_icon;
    int m_anzahl = 0;
};

} // namespace tolvek
