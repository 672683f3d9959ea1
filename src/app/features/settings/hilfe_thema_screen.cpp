/*
 * Loads one guide through the help client and shows it as a scrolling column of focusable blocks.
 * Each load, whether the first or a retry, shows the loading view and starts a coroutine under a
 * fresh run number. Once the answer is there, that coroutine puts up the failure view, the column
 * or the empty view, unless the page has gone or a newer run has begun. The column is built
 * section by section, each paragraph filling a block according to its kind. A block that ends up
 * without widgets is thrown away, and a column without blocks counts as an empty guide.
 */
#include "features/settings/hilfe_thema_screen.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/detached_task.h"
#include "features/settings/hilfe_bild.h"
#include "features/settings/settings_symbole.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_wrap.h"
#include "features/shared/material_symbol.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kBirne = 24;
constexpr qreal kMerkRand = 2;
constexpr qreal kMerkEcke = 12;

/// The box of a note: the secondary colour faintly behind it, a border in the accent.
class MerkKasten final : public QWidget
{
public:
    explicit MerkKasten(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("hilfe-merk")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Looked up at each paint, so a repaint after a change of accent already uses the new
        // colours.
        const AppAccent akzent = AppAccent::byName(ProfileManager::instance().effectiveAccent());
        QColor flaeche = akzent.secondary();
        flaeche.setAlphaF(0.16f);
        QPainter maler(this);
        maler.setRenderHint(QPainter::Antialiasing);
        maler.setPen(QPen(akzent.primary(), kMerkRand));
        maler.setBrush(flaeche);
        // A stroke lies centred on its path, so half of the 2 pixel pen would be cut off at the
        // widget's edge. Moving each side in by 1 keeps the whole border visible.
        const qreal halb = kMerkRand / 2;
        maler.drawRoundedRect(QRectF(rect()).adjusted(halb, halb, -halb, -halb), kMerkEcke, kMerkEcke);
    }
};

/// Running text of a guide, a size above the interface's body text.
TextLabel *fliesstext(const QString &text, const QString &name, QWidget *parent)
{
    return textLabel(text, name, TextStyle::heading, parent);
}

/// A pair's label in bold before its text. The server's words are escaped, so that they show as the text they are.
QString paarHtml(const QString &was, const QString &text)
{
    // Rich text would otherwise fold line breaks and runs of spaces in the server's words into
    // single spaces.
    QString html = QStringLiteral("<span style=\"white-space: pre-wrap\">");
    // Without a label the colon goes too: "OK" and "opens" give a bold "OK: " before "opens", an
    // empty label gives "opens" alone.
    if (!was.isEmpty())
        html += QStringLiteral("<b>") + was.toHtmlEscaped() + QStringLiteral(": </b>");
    return html + text.toHtmlEscaped() + QStringLiteral("</span>");
}

} // namespace

HilfeThemaScreen::HilfeThemaScreen(QString id, const QString &titel, QWidget *parent, HilfeClient *client)
    : HilfeSeite(QStringLiteral("hilfe-thema"), parent), m_client(client ? *client : HilfeClient::instance()),
      m_id(std::move(id))
{
    setTitle(titel);
    laden();
}

void HilfeThemaScreen::laden()
{
    zeigen(hilfeLaden(L::of(this).hilfeLoading(), flaeche()), nullptr);
    // The run number is what lets a late answer to an earlier load be told from the answer to this
    // one.
    startDetached(ladenLauf(neuerLauf()));
}

QCoro::Task<> HilfeThemaScreen::ladenLauf(quint64 lauf)
{
    // The page can be deleted while the request runs. The guarded pointer has to be tested first
    // after the wait, because the check of the run number is already a call on this object.
    const QPointer<HilfeThemaScreen> self(this);
    QCoro::Task<HilfeClient::Inhalt> aufgabe = m_client.themaLaden(m_id);
    const HilfeClient::Inhalt inhalt = co_await std::move(aufgabe);
    if (!self || !aktuell(lauf))
        co_return;
    if (!inhalt.ok()) {
        // The retry goes through laden, so it shows the loading view again and runs under a number
        // of its own.
        auto *fehler = new HilfeFehler(*inhalt.fehler, [this] { laden(); }, flaeche());
        zeigen(fehler, fehler->nochmal());
        co_return;
    }
    // Sections whose paragraphs all have nothing to show leave no block: a topic without content as well.
    QWidget *ansicht = inhalt.wert.isEmpty() ? nullptr : seite(inhalt.wert);
    // Blocks are numbered from 0 without gaps, so the name of the first one tells whether any
    // block was kept at all.
    QWidget *erster = ansicht ? ansicht->findChild<QWidget *>(QStringLiteral("hilfe-block-0")) : nullptr;
    if (erster) {
        zeigen(ansicht, erster);
        co_return;
    }
    // Here the column is either null, which delete accepts, or was built without a single block
    // and is not going to be shown.
    delete ansicht;
    auto *leer = new HilfeLeer(L::of(this).hilfeEmptyTopic(), [this] { laden(); }, flaeche());
    zeigen(leer, leer->nochmal());
}

QWidget *HilfeThemaScreen::seite(const QList<HilfeClient::Abschnitt> &abschnitte)
{
    QVBoxLayout *spalte = nullptr;
    QWidget *rolle = scrollingColumn(spalte);
    spalte->setSpacing(4);
    const QMargins rand = spalte->contentsMargins();
    // Only the bottom margin is replaced; the other three stay as the shared column set them.
    spalte->setContentsMargins(rand.left(), rand.top(), rand.right(), kUntenRand);
    QWidget *eltern = spalte->parentWidget();
    int nummer = 0;
    // The column holds the focus ring and the ring holds the block, so whoever removes or hides a
    // block has to act on its parent widget.
    const auto neuerBlock = [&] {
        auto *block = new FokusBlock(QStringLiteral("hilfe-block-%1").arg(nummer++), eltern);
        spalte->addWidget(new FocusRing(block, eltern));
        return block;
    };
    const auto abschnittTitel = [](const QString &titel, FokusBlock *block) {
        TextLabel *label = textLabel(titel, QStringLiteral("hilfe-abschnitt"), TextStyle::title, block);
        // Starts from the label's own font, so that the text style's family and size stay and only
        // the weight changes.
        QFont halbfett = label->font();
        halbfett.setWeight(QFont::DemiBold);
        label->setFont(halbfett);
        block->spalte()->addWidget(label);
    };
    for (const HilfeClient::Abschnitt &abschnitt : abschnitte) {
        // A section without paragraphs still shows its title, in a block of its own; the loop
        // below would never run for it.
        if (abschnitt.absaetze.isEmpty()) {
            abschnittTitel(abschnitt.titel, neuerBlock());
            continue;
        }
        for (qsizetype i = 0; i < abschnitt.absaetze.size(); ++i) {
            FokusBlock *block = neuerBlock();
            // The title shares the block of the first paragraph, so that one stop of the focus
            // covers both. It also counts as content: a titled block stays even if its paragraph
            // adds nothing.
            if (i == 0 && !abschnitt.titel.isEmpty())
                abschnittTitel(abschnitt.titel, block);
            absatzFuellen(block, abschnitt.absaetze[i]);
            // A paragraph with nothing to show would be a stop of the remote on an empty strip.
            if (block->spalte()->count() == 0) {
                // Deleting the ring takes the block with it. The number is handed back to keep the
                // names free of gaps: if hilfe-block-3 is dropped, the next block is named
                // hilfe-block-3 again.
                delete block->parentWidget();
                --nummer;
            }
        }
    }
    return new FocusWrap(rolle, flaeche());
}

void HilfeThemaScreen::absatzFuellen(FokusBlock *block, const HilfeClient::Absatz &absatz)
{
    // A kind with nothing to show must add no widget at all here, since the caller recognises an
    // empty paragraph by the layout's count of 0.
    QVBoxLayout *spalte = block->spalte();
    if (absatz.art == QLatin1String("merk")) {
        auto *kasten = new MerkKasten(block);
        auto *zeile = new QHBoxLayout(kasten);
        zeile->setContentsMargins(16, 14, 16, 14);
        zeile->setSpacing(12);
        auto *birne = new TextLabel(kasten);
        birne->setObjectName(QStringLiteral("hilfe-merk-symbol"));
        // Drawn for the screen's pixel ratio, so that the symbol stays sharp on scaled displays.
        birne->setPixmap(materialPixmap(kSymbolLightbulb, kBirne,
                                        AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary(),
                                        devicePixelRatioF()));
        zeile->addWidget(birne, 0, Qt::AlignTop);
        // The stretch gives the text all the width that the symbol leaves.
        zeile->addWidget(fliesstext(absatz.text, QStringLiteral("hilfe-merk-text"), kasten), 1);
        spalte->addWidget(kasten);
    } else if (absatz.art == QLatin1String("liste")) {
        // One label per point, all in the same block, so the focus passes a list in one step.
        for (const QString &punkt : absatz.punkte)
            spalte->addWidget(fliesstext(QStringLiteral("\u2022  ") + punkt, QStringLiteral("hilfe-punkt"), block));
    } else if (absatz.art == QLatin1String("paare")) {
        for (const auto &[was, text] : absatz.paare) {
            TextLabel *paar = fliesstext(paarHtml(was, text), QStringLiteral("hilfe-paar"), block);
            // The label is told its format outright instead of leaving Qt to guess it from the
            // text; paarHtml has escaped the words for this.
            paar->setTextFormat(Qt::RichText);
            paar->setTextInteractionFlags(Qt::NoTextInteraction);
            spalte->addWidget(paar);
        }
    } else if (absatz.art == QLatin1String("bild")) {
        // The orientation is taken once, while the block is built. Only a window higher than wide
        // counts as upright: 800 by 800 passes false.
        const QWidget *fenster = window();
        const QString adresse = hilfeBildAdresse(absatz, AppSettings::instance().tvMode,
                                                 fenster->height() > fenster->width(), m_client.origin());
        // Without an address the caption below can still fill the block; with neither, the block
        // stays empty and seite removes it.
        if (!adresse.isEmpty()) {
            auto *bild = new HilfeBild(adresse, block);
            bild->setObjectName(QStringLiteral("hilfe-bild"));
            spalte->addWidget(bild);
            // A picture that cannot be had leaves a block without anything else out of the way of the remote.
            connect(bild, &PlakatBild::standChanged, block, [block](PlakatBild::Stand stand) {
                // Counted when the failure arrives, long after the block was filled: a lone
                // picture gives 1 and the ring is hidden, while a section title or a caption makes
                // it 2 or more and the block stays.
                if (stand == PlakatBild::Stand::fehlgeschlagen && block->spalte()->count() == 1)
                    block->parentWidget()->hide();
            });
        }
        if (!absatz.unter.isEmpty())
            spalte->addWidget(textLabel(absatz.unter, QStringLiteral("hilfe-bild-unter"), TextStyle::caption, block,
                                        Qt::AlignCenter, hilfeRandFarbe()));
    } else if (!absatz.text.isEmpty()) {
        // Plain text, and whatever kind this version does not know yet.
        spalte->addWidget(fliesstext(absatz.text, QStringLiteral("hilfe-text"), block));
    }
}

} // namespace tolvek
