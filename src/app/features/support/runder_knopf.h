#pragma once

#include "features/shared/material_symbol.h"

#include <QWidget>

class QPushButton;

namespace tolvek {

class LadeRing;

/// A round symbol button of the chat (40 logical pixels) in its focus ring; while it waits it shows a small turning
/// ring in place of its symbol and takes no presses, but keeps the focus.
class RunderKnopf : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kGroesse = 40;

    RunderKnopf(const QString &name, MaterialSymbol symbol, const QString &tooltip, QWidget *parent);

    QPushButton *knopf() const { return m_knopf; }
    bool wartet() const { return m_wartet; }
    void setWartet(bool an);

signals:
    void gedrueckt();

private:
    MaterialSymbol m_symbol;
    QPushButton *m_knopf;
    LadeRing *m_ring;
    bool m_wartet = false;
};

} // namespace tolvek
