/*
 * Lays an overlay along its parent's bottom edge that lists a channel's variants, with a pick
 * button and a tick box per row. Group key and variant list are taken from the state once, at
 * construction; the playing stream and the ticks are read anew whenever the state's change signal
 * rebuilds the content. A tick goes straight to the state, whereas a pick leaves through a signal.
 * The sheet deletes itself after a pick, a channel change, Escape or Back, so a holder must not
 * keep a plain pointer to it.
 */
#include "features/live/variant_sheet.h"

#include "core/config/app_texte.h"
#include "core/metadata/stream_quality_cache.h"
#include "core/metadata/variant_auswahl.h"
#include "core/utils/detached_task.h"
#include "core/utils/quality_variants.h"
#include "features/live/live_player_screen_state.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_wrap.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

namespace tolvek {

namespace {

constexpr qreal kHakenRadius = 8;

// The localisation that the widget tree offers, or the app-wide texts where the lookup finds none.
L texteFuer(const QWidget *widget)
{
    if (std::optional<L> t = L::tryOf(widget))
        return *t;
    return AppTexte::texte();
}

// `groesse` scales the point size the label starts with: 10 points at 0.85 become 8.5.
QLabel *variantenZeile(const QString &text, QWidget *parent, bool fett = false, qreal groesse = 1.0)
{
    auto *l = new TextLabel(text, parent);
    QFont f = l->font();
    f.setBold(fett);
    f.setPointSizeF(f.pointSizeF() * groesse);
    l->setFont(f);
    l->setWordWrap(true);
    return l;
}

} // namespace

VariantSheet::VariantSheet(LivePlayerScreenState &state, QWidget *parent)
    : QFrame(parent), m_state(state), m_key(state.baseKey()), m_variants(state.variants())
{
    setObjectName(QStringLiteral("variant-sheet"));
    // A plain child widget paints no background of its own; without this the parent's content
    // would show through.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(20, 20, 24));
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::ButtonText, Qt::white);
    setPalette(p);
    m_inhalt = new QVBoxLayout(this);
    aufbauen();
    // The sheet sits in no layout of its parent, so it has to watch the parent's resizes to keep
    // its place.
    parent->installEventFilter(this);
    connect(&m_state, &LivePlayerScreenState::geaendert, this, &VariantSheet::aufbauen);
    // Hidden at once, since `deleteLater` acts only when control is back in the event loop; until
    // then the old channel's rows would still show.
    connect(&m_state, &LivePlayerScreenState::kanalWechsel, this, [this] {
        hide();
        deleteLater();
    });
    // A child created after its parent became visible stays hidden until shown; raising it puts it
    // above its siblings.
    show();
    raise();
}

QString VariantSheet::zeichen(bool automatisch)
{
    return automatisch ? QStringLiteral("HQ") : QStringLiteral("✋");
}

QString VariantSheet::qualitaetsZeile(qint64 streamId, const QString &nichtGemessen)
{
    const std::optional<StreamQuality> q = StreamQualityCache::instance().quality(streamId);
    if (!q)
        return nichtGemessen;
    QStringList teile;
    // Empty parts are dropped before joining, so one known value stands without a separator; with
    // both empty the row reads as not measured.
    for (const QString &t : {q->resolution(), q->rateLabel()})
        if (!t.isEmpty())
            teile << t;
    return teile.isEmpty() ? nichtGemessen : teile.join(QStringLiteral(" · "));
}

void VariantSheet::aufbauen()
{
    // Rebuilt whole on every change: a handful of rows, and the focus goes back to where it was.
    const QString fokus = focusWidget() ? focusWidget()->objectName() : QString();
    // `takeAt` hands the layout item over but leaves its widget alone, so the two are disposed of
    // separately.
    while (QLayoutItem *item = m_inhalt->takeAt(0)) {
        // Out of the sheet at once, so that the new rows take their names; deleted later, as a tick that
        // caused this rebuild may still be on the stack.
        if (QWidget *alt = item->widget()) {
            alt->hide();
            alt->setParent(nullptr);
            alt->deleteLater();
        }
        delete item;
    }

    const L t = texteFuer(parentWidget());
    const QString &key = m_key;
    const VariantAuswahl &auswahl = VariantAuswahl::instance();
    // One variant in the automatic choice is enough for the HQ mark and the hint; the hand appears
    // when none takes part.
    bool irgendeinerDabei = false;
    for (const LiveChannel &v : std::as_const(m_variants))
        irgendeinerDabei = irgendeinerDabei || auswahl.imAutomatik(key, v.streamId());

    auto *kopf = new QWidget(this);
    auto *kopfZeilen = new QHBoxLayout(kopf);
    kopfZeilen->setContentsMargins(0, 0, 0, 0);
    kopfZeilen->addWidget(variantenZeile(zeichen(irgendeinerDabei), kopf, true));
    auto *titel = new QWidget(kopf);
    auto *titelZeilen = new QVBoxLayout(titel);
    titelZeilen->setContentsMargins(0, 0, 0, 0);
    titelZeilen->addWidget(variantenZeile(t.liveChooseQuality(), titel, true));
    titelZeilen->addWidget(variantenZeile(irgendeinerDabei ? t.liveAutomatikHinweis() : t.liveAutomatikAus(), titel));
    kopfZeilen->addWidget(titel, 1);
    m_inhalt->addWidget(kopf);
    auto *linie = new QFrame(this);
    linie->setFrameShape(QFrame::HLine);
    m_inhalt->addWidget(linie);

    auto *liste = new QWidget(this);
    auto *zeilen = new QVBoxLayout(liste);
    zeilen->setContentsMargins(0, 0, 0, 0);
    // Asked of the state on each rebuild, so the selected row and the ▶ follow a change of variant
    // while the sheet is open.
    const qint64 spielt = m_state.channel().streamId();
    QWidget *spielendeZeile = nullptr;
    for (const LiveChannel &v : std::as_const(m_variants)) {
        auto *reihe = new QWidget(liste);
        auto *reiheZeilen = new QHBoxLayout(reihe);
        reiheZeilen->setContentsMargins(0, 0, 0, 0);
        auto *knopf = new QPushButton(reihe);
        // The stream id makes the name the same in every rebuild, which is how the focus finds its
        // row again.
        knopf->setObjectName(QStringLiteral("variante-%1").arg(v.streamId()));
        knopf->setFlat(true);
        knopf->setCheckable(true);
        knopf->setChecked(v.streamId() == spielt); // the playing variant's row is shown selected
        knopf->setFocusPolicy(Qt::StrongFocus);
        auto *knopfZeilen = new QHBoxLayout(knopf);
        knopfZeilen->addWidget(variantenZeile(QualityVariants::labelFor(v.name()), knopf, true));
        auto *text = new QWidget(knopf);
        auto *textZeilen = new QVBoxLayout(text);
        textZeilen->setContentsMargins(0, 0, 0, 0);
        textZeilen->addWidget(variantenZeile(v.name(), text));
        textZeilen->addWidget(variantenZeile(qualitaetsZeile(v.streamId(), t.liveNotMeasuredYet()), text, false, 0.85));
        knopfZeilen->addWidget(text, 1);
        // The labels lie on top of the button and would take the mouse events; transparent to
        // them, they let a click anywhere in the row reach it.
        for (QLabel *l : knopf->findChildren<QLabel *>())
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A push button sizes itself by its own text and icon, not by a layout placed inside it;
        // without this minimum the lines of text would be squeezed.
        knopf->setMinimumHeight(knopfZeilen->sizeHint().height());
        // `v` is captured by value, as the loop's reference ends with the loop. The sheet goes by
        // `deleteLater` because the clicked button is its child and still on the stack.
        connect(knopf, &QPushButton::clicked, this, [this, v] {
            emit gewaehlt(v);
            deleteLater();
        });
        reiheZeilen->addWidget(new FocusRing(knopf, reihe), 1);
        if (v.streamId() == spielt) {
            reiheZeilen->addWidget(variantenZeile(QStringLiteral("▶"), reihe));
            spielendeZeile = knopf;
        }
        auto *haken = new QCheckBox(reihe);
        haken->setObjectName(QStringLiteral("automatik-%1").arg(v.streamId()));
        // Set before the signal is connected; otherwise filling in the stored state would count as
        // a user's tick, write it back and could set off another rebuild.
        haken->setChecked(auswahl.imAutomatik(key, v.streamId()));
        connect(haken, &QCheckBox::toggled, this,
                [this, v](bool ticked) { startDetached(m_state.setzeAutomatik(m_key, v, ticked)); });
        reiheZeilen->addWidget(new FocusRing(haken, reihe, kHakenRadius));
        zeilen->addWidget(reihe);
    }
    m_inhalt->addWidget(new FocusWrap(liste, this));
    m_inhalt->addWidget(variantenZeile(t.liveMitInAutomatik(), this, false, 0.8));

    anpassen();
    // New rows show with the next frame; the focus goes back to where it was, else to the playing row.
    const QString ziel = !fokus.isEmpty() ? fokus : spielendeZeile ? spielendeZeile->objectName() : QString();
    afterFrame(this, [this, ziel] {
        // Looked up by name when the frame has passed, because the widget that had the focus was
        // replaced and a further rebuild may have replaced this one too. An unknown name leaves
        // the focus alone.
        if (QWidget *w = ziel.isEmpty() ? nullptr : findChild<QWidget *>(ziel))
            w->setFocus(Qt::OtherFocusReason);
    });
}

void VariantSheet::anpassen()
{
    const QWidget *p = parentWidget();
    // Never taller than the parent: with 600 pixels of parent, a wish of 250 puts the top at 350,
    // while a wish of 800 is cut to 600 and starts at 0.
    const int hoehe = std::min(p->height(), sizeHint().height());
    setGeometry(0, p->height() - hoehe, p->width(), hoehe);
}

void VariantSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        deleteLater();
        return;
    }
    // Other keys take the default way, which passes unhandled ones on to the parent.
    QFrame::keyPressEvent(event);
}

bool VariantSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        anpassen();
    // The resize is only observed, not swallowed, so the parent still lays out its own content.
    return QFrame::eventFilter(watched, event);
}

} // namespace tolvek
