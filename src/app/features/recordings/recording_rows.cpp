/*
 * Builds the rows for single recordings and for series folders, each a focusable card with a
 * delete button beside it. Both rows share the same card layout, cover and delete question. A
 * click on the card plays the file or opens the folder; the delete button starts a detached
 * coroutine that asks, deletes, reports a failure and then calls the owner's callback. Because a
 * row can disappear during either wait, the coroutine checks that it still exists before touching
 * it again.
 */
#include "features/recordings/recording_rows.h"

#include "core/config/app_theme.h"
#include "core/utils/detached_task.h"
#include "features/library/file_player_screen.h"
#include "features/recordings/recording_format.h"
#include "features/recordings/saved_recordings.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/focus_ring.h"
#include "features/shared/fsk_badge.h"
#include "features/shared/material_symbol.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/text_label.h"
#include "features/shared/zeilen_kuerzen.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "root/navigator.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kCoverBreite = 54;
constexpr int kCoverHoehe = 72;
constexpr int kCoverDecode = 120;
constexpr int kKartenRand = 8;
const QString kLoeschen = QStringLiteral("loeschen");

QWidget *symbolFeld(MaterialSymbol symbol, QWidget *parent)
{
    auto *feld = new QLabel(parent);
    feld->setFixedSize(kCoverBreite, kCoverHoehe);
    feld->setAlignment(Qt::AlignCenter);
    feld->setStyleSheet(QStringLiteral("background: #262626; border-radius: 6px;"));
    // The pixmap is made for the parent's pixel ratio, so the symbol stays sharp on scaled
    // displays.
    feld->setPixmap(materialPixmap(symbol, 28, QColor(255, 255, 255, 150), parent->devicePixelRatioF()));
    return feld;
}

/// The 54 × 72 cover, or the symbol on a dark field without one or when it fails.
QWidget *cover(const std::optional<QString> &adresse, MaterialSymbol ersatz, QWidget *parent)
{
    if (!adresse || adresse->isEmpty())
        return symbolFeld(ersatz, parent);
    PlakatOptionen optionen;
    // The picture is scaled until it covers the whole 54 × 72 field, keeping its proportions; what
    // sticks out does not fit the field.
    optionen.fit = Qt::KeepAspectRatioByExpanding;
    optionen.breite = kCoverBreite;
    optionen.hoehe = kCoverHoehe;
    // The symbol is captured by value because the picture can fail long after this function has
    // returned.
    optionen.fehler = [ersatz](QWidget *p) { return symbolFeld(ersatz, p); };
    auto *bild = new PlakatBild(*adresse, kCoverDecode, std::move(optionen), parent);
    bild->setFixedSize(kCoverBreite, kCoverHoehe);
    return bild;
}

/// The focusable card of a row and its delete button beside it; `inhalt` receives the card's content.
QPushButton *zeileBauen(QWidget *zeile, const QString &name, const QString &loeschName, QHBoxLayout *&inhalt,
                        QPushButton *&loeschen)
{
    auto *lage = new QHBoxLayout(zeile);
    lage->setContentsMargins(0, 0, 0, 0);
    lage->setSpacing(8);
    auto *karte = new QPushButton(zeile);
    karte->setObjectName(name);
    karte->setFlat(true);
    karte->setProperty(kFocusRingProperty, true);
    karte->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::card));
    // A button's own size hint knows nothing of its content: the card is as high as its cover and margins.
    karte->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // 72 + 2 * 8 = 88 pixels. A larger cover or margin is picked up here, but taller text is not.
    karte->setFixedHeight(kCoverHoehe + 2 * kKartenRand);
    inhalt = new QHBoxLayout(karte);
    inhalt->setContentsMargins(10, kKartenRand, 10, kKartenRand);
    inhalt->setSpacing(12);
    // The stretch of 1 gives the card all spare width, while the delete button keeps its own size.
    lage->addWidget(new FocusRing(karte, zeile), 1);
    loeschen = new QPushButton(zeile);
    loeschen->setObjectName(loeschName);
    loeschen->setFlat(true);
    loeschen->setProperty(kFocusRingProperty, true);
    loeschen->setIcon(materialIcon(MaterialSymbol::deleteBin, AppAccent::textColor()));
    loeschen->setIconSize({24, 24});
    lage->addWidget(new FocusRing(loeschen, zeile), 0, Qt::AlignVCenter);
    return karte;
}

QCoro::Task<bool> loeschenBestaetigt(QWidget *anfrager, const QString &name, const QString &titel, const QString &text)
{
    const L l = L::of(anfrager);
    auto *frage = new AntwortDialog(anfrager, name);
    frage->setTitel(titel);
    QLabel *zeile = textLabel(text, name + QStringLiteral("-text"), TextStyle::body, frage->tafel());
    // Names come from files and folders; as plain text, characters such as "<" are shown and not
    // read as markup.
    zeile->setTextFormat(Qt::PlainText);
    zeile->setWordWrap(true);
    frage->inhalt()->addWidget(zeile);
    frage->addTextButton(l.actionCancel(), name + QStringLiteral("-abbrechen"));
    frage->addMainButton(l.actionDelete(), name + QStringLiteral("-ja"), kLoeschen, AntwortDialog::Folge::endgueltig);
    frage->closeWith(anfrager);
    // The strings are passed by reference and may be temporaries of the caller. QCoro::Task starts
    // running at once, so they are still alive up to this wait; do not read them after it.
    const std::optional<QString> antwort = co_await AntwortDialog::oeffneUndWarte(frage);
    // Only the delete button's answer counts as yes. Cancel, or no answer at all, compares unequal
    // and gives false.
    co_return antwort == kLoeschen;
}

} // namespace

void aufnahmeAbspielen(const QString &file)
{
    Navigator::instance().push([file](QWidget *parent) { return new FilePlayerScreen(file, {}, {}, {}, parent); });
}

QString ordnerName(const QString &folder)
{
    // Empty parts are skipped so that a trailing slash does no harm: "/a/Serie/" gives "Serie". A
    // path with no parts, such as "/", is returned as it is.
    const QStringList teile = QDir::fromNativeSeparators(folder).split(u'/', Qt::SkipEmptyParts);
    return teile.isEmpty() ? folder : teile.last();
}

// `coverAdresse`, `dur` and `fsk` may each be absent and then lead to the symbol, no duration or
// no badge. `onChanged` and `abspielen` may be empty.
RecordingTile::RecordingTile(const QString &file, const std::optional<QString> &coverAdresse, std::optional<int> dur,
                             std::optional<int> fsk, std::function<void()> onChanged, QWidget *parent,
                             std::function<void(const QString &)> abspielen)
    : QWidget(parent), m_file(file), m_onChanged(std::move(onChanged))
{
    const L l = L::of(this);
    const QString dateiName = QFileInfo(file).fileName();
    QHBoxLayout *inhalt = nullptr;
    QPushButton *loeschen = nullptr;
    m_karte = zeileBauen(this, QStringLiteral("aufnahme:") + dateiName,
                         QStringLiteral("aufnahme-loeschen:") + dateiName, inhalt, loeschen);
    // The comparison is case-sensitive: "x.ts" gets the television symbol, "x.TS" the film one.
    const MaterialSymbol ersatz = file.endsWith(QLatin1String(".ts")) ? MaterialSymbol::liveTv : MaterialSymbol::movie;
    inhalt->addWidget(cover(coverAdresse, ersatz, m_karte));

    auto *spalte = new QVBoxLayout;
    spalte->setSpacing(4);
    auto *kopf = new QHBoxLayout;
    kopf->setSpacing(8);
    auto *name = new ZeilenLabel(aufnahmeName(file), 2, m_karte);
    name->setObjectName(QStringLiteral("aufnahme-name"));
    name->setFont(textFont(TextStyle::heading, name->font()));
    kopf->addWidget(name, 1);
    if (fsk)
        kopf->addWidget(new FskBadge(*fsk, 22, m_karte), 0, Qt::AlignTop);
    spalte->addLayout(kopf);
    QStringList angaben;
    // An absent or zero duration is left out, so the line then holds only the size.
    if (dur && *dur > 0)
        angaben << formatDuration(l, *dur);
    // Read from the disk once, while the tile is built; a recording still growing keeps the size
    // it had then. A missing file counts as 0 bytes.
    angaben << formatBytes(QFileInfo(file).size());
    TextLabel *info = textLabel(angaben.join(QStringLiteral("  \u2022  ")), QStringLiteral("aufnahme-info"),
                                TextStyle::caption, m_karte);
    spalte->addWidget(info);
    inhalt->addLayout(spalte, 1);

    loeschen->setToolTip(l.actionDelete());
    // Must come before the connect below, which moves the function into the click handler.
    if (!abspielen)
        abspielen = aufnahmeAbspielen;
    connect(m_karte, &QPushButton::clicked, this, [file, abspielen = std::move(abspielen)] { abspielen(file); });
    connect(loeschen, &QPushButton::clicked, this, [this] { startDetached(loeschenFragen()); });
}

QCoro::Task<> RecordingTile::loeschenFragen()
{
    // The tile can be destroyed while the question is open or the deletion runs; this pointer then
    // becomes null. It has to be tested after each co_await before any member is used.
    QPointer<RecordingTile> self(this);
    const L l = L::of(this);
    QCoro::Task<bool> frage = loeschenBestaetigt(this, QStringLiteral("aufnahme-loeschen-frage"),
                                                 l.libdeleteRecordingTitle(), aufnahmeName(m_file));
    const bool ja = co_await std::move(frage);
    if (!self || !ja)
        co_return;
    QCoro::Task<bool> weg = aufnahmeLoeschen(m_file);
    const bool geloescht = co_await std::move(weg);
    // If the tile is gone by now, the deletion stands, but neither the message nor the callback
    // follows.
    if (!self)
        co_return;
    if (!geloescht)
        Messenger::instance().zeigen(
            QStringLiteral("Aufnahme konnte nicht gelöscht werden: %1").arg(aufnahmeName(m_file)));
    // Runs after a failed deletion as well, so the owner can read the actual state again. It stays
    // last because the callback may rebuild the list and with it remove this tile.
    if (m_onChanged)
        m_onChanged();
}

// `oeffnen` must hold a function, since the click calls it unchecked; `onChanged` may be empty.
// `anzahl` is kept as given and appears both in the row and in the delete question, so a changed
// count needs a new row.
RecordingFolderRow::RecordingFolderRow(const QString &folder, const std::optional<QString> &coverAdresse, int anzahl,
                                       std::function<void()> oeffnen, std::function<void()> onChanged, QWidget *parent)
    : QWidget(parent), m_folder(folder), m_anzahl(anzahl), m_onChanged(std::move(onChanged))
{
    const L l = L::of(this);
    const QString name = ordnerName(folder);
    QHBoxLayout *inhalt = nullptr;
    QPushButton *loeschen = nullptr;
    m_karte =
        zeileBauen(this, QStringLiteral("serie:") + name, QStringLiteral("serie-loeschen:") + name, inhalt, loeschen);
    inhalt->addWidget(cover(coverAdresse, MaterialSymbol::videoLibrary, m_karte));
    auto *spalte = new QVBoxLayout;
    spalte->setSpacing(4);
    auto *titel = new ZeilenLabel(name, 2, m_karte);
    titel->setObjectName(QStringLiteral("serie-name"));
    titel->setFont(textFont(TextStyle::heading, titel->font()));
    spalte->addWidget(titel);
    spalte->addWidget(
        textLabel(l.libseriesEpisodeCount(anzahl), QStringLiteral("serie-anzahl"), TextStyle::caption, m_karte));
    inhalt->addLayout(spalte, 1);
    loeschen->setToolTip(l.libdeleteSeriesTooltip());
    connect(m_karte, &QPushButton::clicked, this, [oeffnen = std::move(oeffnen)] { oeffnen(); });
    connect(loeschen, &QPushButton::clicked, this, [this] { startDetached(loeschenFragen()); });
}

// Follows the same steps as the single recording, but the question names the folder and its number
// of episodes.
QCoro::Task<> RecordingFolderRow::loeschenFragen()
{
    QPointer<RecordingFolderRow> self(this);
    const L l = L::of(this);
    QCoro::Task<bool> frage = loeschenBestaetigt(this, QStringLiteral("serie-loeschen-frage"), l.libdeleteSeriesTitle(),
                                                 l.libdeleteSeriesBody(ordnerName(m_folder), m_anzahl));
    const bool ja = co_await std::move(frage);
    if (!self || !ja)
        co_return;
    QCoro::Task<bool> weg = serieLoeschen(m_folder);
    const bool geloescht = co_await std::move(weg);
    if (!self)
        co_return;
    // A series can be deleted in part. The message says so, and the callback below still runs so
    // that the owner can show what is left.
    if (!geloescht)
        Messenger::instance().zeigen(
            QStringLiteral("Serie konnte nicht ganz gelöscht werden: %1").arg(ordnerName(m_folder)));
    if (m_onChanged)
        m_onChanged();
}

} // namespace tolvek
