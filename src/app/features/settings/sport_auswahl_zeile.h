#pragma once

#include "core/sport/sportart.h"
#include "features/shared/material_symbol.h"

#include <QAbstractButton>
#include <QIcon>

#include <optional>

namespace tolvek {

/// A row of the sport selection: a title, an optional subtitle and leading symbol, and a tick box. A marking
/// row (sports, countries) has its box at the end and is highlighted while its entry is the marked one; a press
/// on the row is the screen's to interpret, a tap on the box asks to toggle (`hakenGetippt`). A tick row (leagues,
/// clubs) has its box in front, and any press asks to toggle. The box itself never takes the focus.
class SportAuswahlZeile : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Art { markieren, haken };

    SportAuswahlZeile(Art art, const QString &name, QWidget *parent = nullptr,
                      std::optional<MaterialSymbol> symbol = std::nullopt);

    Art art() const { return m_art; }
    void setInhalt(const QString &titel, const QString &zeile = {});
    QString zeile() const { return m_zeile; }
    void setAn(bool an);
    bool an() const { return m_an; }
    void setMarkiert(bool markiert);
    bool markiert() const { return m_markiert; }
    /// Makes a tick row a row that opens and closes (none: a plain tick row): its box becomes a target of its own
    /// and an arrow at the end shows whether it is `offen`.
    void setKlappe(std::optional<bool> offen);
    /// Where the box is drawn.
    QRectF hakenFeld() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void hakenGetippt();
    void fokusErhalten();

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Art m_art;
    std::optional<MaterialSymbol> m_symbol;
    QString m_zeile;
    bool m_an = false;
    bool m_markiert = false;
    std::optional<bool> m_klappe;
    bool m_boxGedrueckt = false;
};


/// The favourite-club button's star, outlined.
QIcon sportAuswahlStern();

} // namespace tolvek
