/*
 * Lays a dialog over its whole parent window, darkens what lies beneath and centres a panel on it.
 * `FensterDialog` joins the pieces: its constructor calls `legeUeberFenster`, which attaches a
 * follower that copies the window's geometry, and its paint event draws the dimming. `dialogTafel`
 * and `dialogText` supply the panel's column and its labels.
 */
#include "features/shared/fenster_dialog.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kTafelBreite = 560;

/// Keeps its dialog on the window beneath: a child of the dialog that watches the dialog's parent.
class FensterFolger final : public QObject
{
public:
    // The dialog must already have a parent widget, which is used here unchecked. Being a child of
    // the dialog, the follower is deleted with it, and its event filter goes too.
    explicit FensterFolger(QDialog *dialog) : QObject(dialog), m_dialog(dialog)
    {
        dialog->parentWidget()->installEventFilter(this);
        folge();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            folge();
        // The window still has to handle its own move or resize, so the event is passed on.
        return false;
    }

private:
    void folge()
    {
        const QWidget *fenster = m_dialog->parentWidget();
        // Measured from the window's inner area without its frame: an inner origin at (100, 50)
        // and a size of 800 by 600 give the dialog just that rectangle.
        m_dialog->setGeometry(QRect(fenster->mapToGlobal(QPoint(0, 0)), fenster->size()));
    }

    QDialog *m_dialog;
};

} // namespace

void legeUeberFenster(QDialog *dialog)
{
    // Without this, the half-transparent dimming would not let the window beneath show through.
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    // Closing deletes the dialog, so a pointer to it must not be used afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    new FensterFolger(dialog);
}

void dimmeFenster(QWidget *dialog)
{
    QPainter painter(dialog);
    // Black at 138 of 255, so roughly 54 percent opaque.
    painter.fillRect(dialog->rect(), QColor(0, 0, 0, 138));
}

QVBoxLayout *dialogTafel(QDialog *dialog, QFrame *tafel)
{
    const QColor flaeche = AppAccent::byName(ProfileManager::instance().effectiveAccent()).surfaceHigh();
    // The selectors are built from the object names, so dialog and panel must both be named before
    // this call.
    dialog->setStyleSheet(QStringLiteral("QDialog#%1 { background: transparent; border: none; }"
                                         " QFrame#%2 { background-color: %3; border-radius: 18px; }")
                              .arg(dialog->objectName(), tafel->objectName(), flaeche.name()));
    tafel->setMaximumWidth(kTafelBreite);
    auto *aussen = new QVBoxLayout(dialog);
    aussen->addWidget(tafel, 0, Qt::AlignCenter);
    auto *spalte = new QVBoxLayout(tafel);
    spalte->setContentsMargins(24, 24, 24, 16);
    spalte->setSpacing(16);
    return spalte;
}

QLabel *dialogText(const QString &text, const QString &name, int pixel, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // Markup in `text` is shown as written instead of being interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont schrift = label->font();
    schrift.setPixelSize(pixel);
    label->setFont(schrift);
    return label;
}

// `anfrager` must not be null; its top-level window becomes the parent, so the whole window is
// covered and not just the asking widget.
FensterDialog::FensterDialog(QWidget *anfrager, const QString &name)
    : QDialog(anfrager->window(), Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(name);
    legeUeberFenster(this);
}

void FensterDialog::paintEvent(QPaintEvent *)
{
    dimmeFenster(this);
}

} // namespace tolvek
