/*
 * Lays a titled panel over the asker's window and leaves two empty layouts for the caller to fill.
 * An answer goes through waehle, while a press beside the panel or the asker's destruction ends in
 * reject. TafelKnopf adds the remote's OK to the keys that press a button.
 */
#include "features/shared/tafel_dialog.h"

#include "core/utils/key_codes.h"
#include "core/utils/ok_tasten.h"
#include "features/shared/fenster_dialog.h"
#include "features/shared/focus_wrap.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace tolvek {

// The asker must not be null. Its window becomes the parent, not the asker itself, so the dialog
// would outlive the asker without the connection to its destruction below.
TafelDialog::TafelDialog(QWidget *anfrager, const QString &name, const QString &titel, int inhaltBreite)
    : AntwortDialog(anfrager->window(), Qt::Dialog | Qt::FramelessWindowHint), m_tafel(new QFrame(this)),
      m_inhalt(new QVBoxLayout), m_aktionen(new QHBoxLayout)
{
    setObjectName(name);
    m_tafel->setObjectName(QStringLiteral("tafel"));
    QVBoxLayout *spalte = dialogTafel(this, m_tafel);
    spalte->addWidget(dialogText(titel, QStringLiteral("tafel-titel"), 22, m_tafel));

    // Content and actions form one arrow-key group, so that the remote control reaches every control.
    auto *koerper = new QWidget;
    auto *koerperSpalte = new QVBoxLayout(koerper);
    koerperSpalte->setContentsMargins(0, 0, 0, 0);
    koerperSpalte->setSpacing(16);
    auto *flaeche = new QWidget(koerper);
    flaeche->setFixedWidth(inhaltBreite);
    // The content layout was made without a parent and gains its owner here; the action layout
    // gains one through addLayout.
    flaeche->setLayout(m_inhalt);
    m_inhalt->setContentsMargins(0, 0, 0, 0);
    m_inhalt->setSpacing(0);
    koerperSpalte->addWidget(flaeche);
    // The stretch comes first, so actions appended later gather at the trailing edge.
    m_aktionen->addStretch();
    koerperSpalte->addLayout(m_aktionen);
    spalte->addWidget(new FocusWrap(koerper, m_tafel));

    // A caller that goes away takes its dialog along, unanswered.
    connect(anfrager, &QObject::destroyed, this, &QDialog::reject);
    legeUeberFenster(this);
}

void TafelDialog::waehle(const QString &antwort)
{
    // The answer is recorded before accept ends the dialog, so it is there for whoever reacts to
    // the closing.
    antworte(antwort);
    accept();
}

void TafelDialog::mousePressEvent(QMouseEvent *event)
{
    if (!m_tafel->geometry().contains(event->position().toPoint()))
        reject();
}

void TafelDialog::paintEvent(QPaintEvent *)
{
    dimmeFenster(this);
}

void TafelKnopf::keyPressEvent(QKeyEvent *event)
{
    // A repeated OK is accepted but does not click, so one long press acts once. Other keys, Space
    // among them, keep the behaviour of QAbstractButton.
    if (istOkTaste(logicalKeyFromQt(event->key())) || event->key() == Qt::Key_Return) {
        event->accept();
        if (!event->isAutoRepeat())
            click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace tolvek
