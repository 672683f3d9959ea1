#pragma once

#include "core/library/library_types.h"

#include <QCoro/QCoroTask>
#include <QColor>
#include <QSet>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolvek {

class ErgebnisZeile;

/// The page that gives a private-library category its sources: add a folder of the device or a network share, test
/// each source and remove it. The sources on disk change only through the add and remove actions; a test saves
/// nothing. Several tests may run at once; the last to finish sets the result shown.
class SourceEditScreen : public QWidget
{
    Q_OBJECT
public:
    /// A failed test's notice at the bottom of the window.
    static inline const QColor kFehlerGrund{0xB7, 0x1C, 0x1C};
    static constexpr qint64 kHinweisMs = 8000;

    explicit SourceEditScreen(QString categoryId, QWidget *parent = nullptr);
    ~SourceEditScreen() override;

    const QString &categoryId() const { return m_categoryId; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    /// Everything from the category as the store has it now; the focus stays on its control where that is left.
    void aufbauen();
    QWidget *quellenKarte(const LibrarySource &source, QWidget *parent);
    QCoro::Task<> ordnerWaehlen();
    QCoro::Task<> netzHinzufuegen();
    QCoro::Task<> entfernen(QString sourceId);
    QCoro::Task<> testen(LibrarySource source);

    QString m_categoryId;
    QWidget *m_leiste;
    QLabel *m_titel;
    QLabel *m_nichtGefunden;
    QWidget *m_gruppe;
    QPushButton *m_ordnerKnopf;
    QPushButton *m_netzKnopf;
    QWidget *m_quellen;
    QVBoxLayout *m_quellenSpalte;
    QLabel *m_keineQuelle;
    ErgebnisZeile *m_ergebnisZeile;
    /// The sources whose test runs.
    QSet<QString> m_unterTest;
    std::optional<QString> m_ergebnis;
    bool m_ok = false;
    bool m_gezeigt = false;
};

} // namespace tolvek
