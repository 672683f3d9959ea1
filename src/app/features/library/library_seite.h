#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace tolvek {

class TextLabel;

/// The text colour at `deckkraft`: hints and second lines of the library pages.
QColor gedaempft(qreal deckkraft);

/// The scrolling content of a library page: a column as wide as the page allows up to `kBreiteMax`, centred, in a
/// scroll area without a frame inside the page's one arrow-key group.
struct SeitenSpalte
{
    static constexpr int kBreiteMax = 760;

    /// The arrow-key group; it goes into the page's layout.
    QWidget *gruppe = nullptr;
    /// The column that the page fills, and its layout.
    QWidget *saeule = nullptr;
    QVBoxLayout *spalte = nullptr;
};
SeitenSpalte seitenSpalte(QWidget *seite);

/// The result of a connection test: a green tick or an error mark in `fehlerFarbe` beside the text, which is
/// masked and plain; the text itself takes the mark's colour with `textFarbig`. Hidden while there is no result.
class ErgebnisZeile : public QWidget
{
    Q_OBJECT
public:
    static inline const QColor kGruen{0x4C, 0xAF, 0x50};

    ErgebnisZeile(const QString &name, QColor fehlerFarbe, bool textFarbig, QWidget *parent);

    void zeigen(const std::optional<QString> &text, bool ok);

private:
    QColor m_fehlerFarbe;
    bool m_textFarbig;
    QLabel *m_symbol;
    TextLabel *m_text;
};

} // namespace tolvek
