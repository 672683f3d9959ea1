#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace tolvek {

class MessageTexts;

/// The subtitle of an area's card on the More page; none for start, settings, More and any other number.
std::optional<QString> hinweisFuer(const MessageTexts &texte, int bereich);

/// The More page of the home shell: one large card per area that is not in the navigation, so that every area stays
/// reachable whatever the rail order. Cards are labelled "weitere-<area>" and lie in the content area "weitere"; OK
/// or a click selects the area.
class WeitereScreen : public QWidget
{
    Q_OBJECT
public:
    using Waehlen = std::function<void(int bereich, bool remember)>;

    WeitereScreen(QList<int> bereiche, Waehlen waehlen, QWidget *parent = nullptr);

    /// The shell hands the list on with each of its builds; the cards follow when it changed.
    void setBereiche(const QList<int> &bereiche);
    const QList<int> &bereiche() const { return m_bereiche; }

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void kartenBauen();
    void retranslate();

    QList<int> m_bereiche;
    Waehlen m_waehlen;
    QLabel *m_titel;
    QWidget *m_liste;
    QVBoxLayout *m_spalte;
};

} // namespace tolvek
