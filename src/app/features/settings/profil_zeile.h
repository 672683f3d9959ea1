#pragma once

#include <QAbstractButton>

class QHBoxLayout;
class QLabel;

namespace tolvek {

/// A chooseable row of the profile pages: something in front (a profile picture, a symbol, a progress ring), a
/// title, an optional line below it and the mark of its kind at the end. OK or a click presses it.
class ProfilZeile final : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Ende {
        nichts, ///< no mark
        weiter, ///< a chevron: the row opens a page
        haken,  ///< a tick box, ticked while checked
    };

    /// The width of the front slot: a profile picture of size 20 fills it, smaller things sit in its middle.
    static constexpr int kVorne = 40;

    ProfilZeile(const QString &name, Ende ende, QWidget *parent = nullptr);

    /// Puts `widget` into the front slot, in its middle; the slot takes it over.
    void addVorne(QWidget *widget);
    void setTitel(const QString &titel);
    QString titel() const;
    /// The line below the title; empty hides it.
    void setZeile(const QString &zeile);
    QString zeile() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Ende m_ende;
    QHBoxLayout *m_vorne;
    QLabel *m_titel;
    QLabel *m_zeile;
};

} // namespace tolvek
