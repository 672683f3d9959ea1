/*
 * Builds the page for one category of the private library and fills it from a scan of that
 * category's sources. The constructor makes a stack of pages (ring, no sources, series folders,
 * video list, photo grid, empty text) and starts the first scan; laden() then gathers the result
 * and zeigen() picks the page that fits it. The list and the grid share one model, so a row means
 * the same entry in both. A series category opens this class again with a folder set, which turns
 * the folder page into a plain list of files. Scans overlap when one is asked for during another,
 * and a running number lets just the newest one write its result.
 */
#include "features/library/private_category_screen.h"

#include "core/config/app_theme.h"
#include "core/library/cover_resolver.h"
#include "core/library/private_library.h"
#include "core/utils/detached_task.h"
#include "features/library/file_player_screen.h"
#include "features/library/image_viewer_screen.h"
#include "features/library/library_entry_views.h"
#include "features/library/library_symbole.h"
#include "features/library/probe_message.h"
#include "features/library/source_edit_screen.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_ring.h"
#include "features/shared/lade_ring.h"
#include "features/shared/material_symbol.h"
#include "features/shared/seiten_leiste.h"
#include "features/shared/seiten_tasten.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tolvek {

namespace {

// Gap between photo tiles. It is part of the grid cell: a tile of side k gets a cell of k + 8.
constexpr int kBildKachelAbstand = 8;
// Padding around the whole grid, in style sheet pixels.
constexpr int kBildRasterRand = 10;

// Default opener for a video. An entry without a file or without an address hands the player an
// empty string in that place.
void kategorieVideoSpielen(const MediaEntry &e)
{
    // The page factory holds its own copy, so it does not depend on the model's list, which the
    // next scan replaces.
    const MediaEntry eintrag = e;
    Navigator::instance().push([eintrag](QWidget *parent) {
        return new FilePlayerScreen(eintrag.file.value_or(QString()), eintrag.url.value_or(QString()), eintrag.name,
                                    eintrag.headers, parent);
    });
}

// Default opener for photos; `start` is an index into `bilder`, and `slideshow` goes through to
// the viewer unchanged.
void kategorieBilderZeigen(const QList<LibImage> &bilder, int start, bool slideshow)
{
    Navigator::instance().push([bilder, start, slideshow](QWidget *parent) {
        return new ImageViewerScreen(bilder, start, slideshow, parent);
    });
}

// What the video list and the photo grid have in common. Uniform item sizes let the view measure
// one item and use that size for the rest, so a delegate set on it must answer the same size for
// each row.
QListView *kategorieListe(const QString &name, QWidget *parent)
{
    auto *view = new QListView(parent);
    view->setObjectName(name);
    view->setFrameShape(QFrame::NoFrame);
    view->setMouseTracking(true);
    view->setUniformItemSizes(true);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    return view;
}

/// The folder's cover in place of its symbol, once the cover lookup found one and it is decoded at 120.
QCoro::Task<> ordnerCover(QPointer<QLabel> feld, MediaFolder ordner)
{
    // The folder comes by value and the label as a QPointer, because the card may be deleted by a
    // rescan while a wait is running. After both waits the label is tested again before it is
    // touched.
    QCoro::Task<std::optional<QString>> frage = CoverResolver::instance().coverForFolder(std::move(ordner));
    const std::optional<QString> cover = co_await std::move(frage);
    if (!feld || !cover || cover->isEmpty())
        co_return;
    QCoro::Task<BildErgebnis> lesen = coverLaden(*cover, VideoZeilenDelegate::kCoverDecode);
    const BildErgebnis ergebnis = co_await std::move(lesen);
    if (!feld || !ergebnis.ok())
        co_return;
    // The picture is scaled in device pixels and then marked with the ratio, so it stays sharp on
    // dense screens. Expanding fills the label and may overshoot one side: at ratio 1, a 120 x 180
    // picture for a 60 x 84 label becomes 60 x 90, and the label shows the middle.
    const qreal dichte = feld->devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(
        ergebnis.bild.scaled(feld->size() * dichte, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(dichte);
    feld->setPixmap(pixmap);
    feld->setProperty("cover", true);
}

} // namespace

// The lookup of the category reads m_id, not the parameter, which has been moved from by then.
// That relies on m_id being declared before m_kategorie in the class, since members are
// initialised in the order of declaration.
PrivateCategoryScreen::PrivateCategoryScreen(QString categoryId, std::optional<QString> folder, QWidget *parent,
                                             KategorieOeffner oeffner)
    : QWidget(parent), m_id(std::move(categoryId)), m_folder(std::move(folder)), m_oeffner(std::move(oeffner)),
      m_kategorie(PrivateLibrary::instance().categoryById(m_id))
{
    setObjectName(QStringLiteral("private-category-screen"));
    setAutoFillBackground(true);
    // The two openers are filled in separately, so a caller may replace one and keep the default
    // for the other. From here on both can be called without a test.
    if (!m_oeffner.video)
        m_oeffner.video = kategorieVideoSpielen;
    if (!m_oeffner.bilder)
        m_oeffner.bilder = kategorieBilderZeigen;
    const L l = L::of(this);
    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);
    // An unknown category leaves just this text. The stack is never built, which is why ansicht()
    // tests m_stapel, and m_fertig is set here because no scan will follow.
    if (!m_kategorie) {
        spalte->addWidget(textLabel(l.libcategoryMissing(), QStringLiteral("kategorie-fehlt"), TextStyle::body, this,
                                    Qt::AlignCenter));
        m_fertig = true;
        return;
    }
    const SeitenLeiste leiste = seitenLeiste(this, QStringLiteral("kategorie"), true);
    leiste.titel->setText(m_folder ? *m_folder : m_kategorie->name);
    // Without this branch m_slideshow stays null, and zeigen() tests for that. The button starts
    // disabled until a scan has found a picture.
    if (m_kategorie->kind == PrivateKind::image) {
        m_slideshow = leistenKnopf(leiste, QStringLiteral("kategorie-slideshow"), MaterialSymbol::playArrow);
        m_slideshow->setToolTip(l.libslideshowStart());
        m_slideshow->setEnabled(false);
        connect(m_slideshow, &QPushButton::clicked, this, [this] {
            const QList<LibImage> bilder = alsBilder();
            if (!bilder.isEmpty())
                m_oeffner.bilder(bilder, 0, true);
        });
    }
    QPushButton *neu = leistenKnopf(leiste, QStringLiteral("kategorie-neu-scannen"), MaterialSymbol::refresh);
    neu->setToolTip(l.librescan());
    connect(neu, &QPushButton::clicked, this, &PrivateCategoryScreen::neuScannen);
    // Sources belong to the whole category, so a folder's page has no button for them.
    if (!m_folder) {
        QPushButton *quellen = leistenKnopf(leiste, QStringLiteral("kategorie-quellen"), kSymbolOrdner);
        quellen->setToolTip(l.libsources());
        connect(quellen, &QPushButton::clicked, this, [this] { startDetached(quellenOeffnen()); });
    }
    spalte->addWidget(leiste.leiste);

    m_stapel = new QStackedWidget(this);
    // The ring has to be the first page added: laden() switches to it by index 0.
    auto *ringSeite = new QWidget(m_stapel);
    auto *ringLage = new QVBoxLayout(ringSeite);
    m_ring = new LadeRing(ringSeite);
    ringLage->addWidget(m_ring, 0, Qt::AlignCenter);
    m_stapel->addWidget(ringSeite);

    // Without sources: the way to the first one.
    m_ohneQuellen = new QWidget(m_stapel);
    auto *ohne = new QVBoxLayout(m_ohneQuellen);
    ohne->addStretch(1);
    auto *symbol = new QLabel(m_ohneQuellen);
    symbol->setPixmap(materialPixmap(kSymbolOrdner, 64, AppAccent::textColor(), devicePixelRatioF()));
    ohne->addWidget(symbol, 0, Qt::AlignHCenter);
    ohne->addWidget(textLabel(l.libnoSourceYet(), QStringLiteral("kategorie-ohne-quellen"), TextStyle::body,
                              m_ohneQuellen, Qt::AlignCenter));
    auto *hinzu = new QPushButton(l.libaddSource(), m_ohneQuellen);
    hinzu->setObjectName(QStringLiteral("kategorie-quelle-hinzu"));
    hinzu->setProperty(kFilledProperty, true);
    connect(hinzu, &QPushButton::clicked, this, [this] { startDetached(quellenOeffnen()); });
    ohne->addWidget(hinzu, 0, Qt::AlignHCenter);
    ohne->addStretch(1);
    m_stapel->addWidget(m_ohneQuellen);

    // Made without a parent, as setWidget() below hands it to the scroll area.
    auto *serienInhalt = new QWidget;
    m_serienLage = new QVBoxLayout(serienInhalt);
    m_serienLage->setContentsMargins(16, 16, 16, 16);
    m_serienLage->setSpacing(10);
    // The stretch stays the last item for good; seriePruefen() inserts the cards before it and
    // clears everything but it.
    m_serienLage->addStretch(1);
    auto *serienFlaeche = new QScrollArea(m_stapel);
    serienFlaeche->setWidgetResizable(true);
    serienFlaeche->setFrameShape(QFrame::NoFrame);
    serienFlaeche->setFocusPolicy(Qt::NoFocus);
    serienFlaeche->setWidget(serienInhalt);
    m_serien = serienFlaeche;
    m_stapel->addWidget(m_serien);

    // One model feeds both views. Which of them shows is decided in zeigen() by the kind of the
    // category.
    m_modell = new MediaEintragModell(this);
    m_videos = kategorieListe(QStringLiteral("kategorie-videos"), m_stapel);
    m_videos->setModel(m_modell);
    auto *zeilen = new VideoZeilenDelegate(m_modell, m_videos);
    m_videos->setItemDelegate(zeilen);
    // A picture that arrives later repaints its own row, not the whole view.
    connect(zeilen, &VideoZeilenDelegate::geladen, m_videos,
            [this](int row) { m_videos->update(m_modell->index(row)); });
    m_videos->setContentsMargins(8, 8, 8, 8);
    m_stapel->addWidget(m_videos);

    m_raster = kategorieListe(QStringLiteral("kategorie-bilder"), m_stapel);
    m_raster->setViewMode(QListView::IconMode);
    m_raster->setMovement(QListView::Static);
    m_raster->setResizeMode(QListView::Adjust);
    m_raster->setGridSize(
        QSize(BildKachelDelegate::kKachel + kBildKachelAbstand, BildKachelDelegate::kKachel + kBildKachelAbstand));
    // The gap is already in the grid size, so no spacing is added to it.
    m_raster->setSpacing(0);
    // This replaces the style sheet set by kategorieListe(), so the transparent background has to
    // be repeated beside the padding.
    m_raster->setStyleSheet(
        QStringLiteral("QListView { background: transparent; padding: %1px; }").arg(kBildRasterRand));
    m_raster->setModel(m_modell);
    m_kacheln = new BildKachelDelegate(m_modell, m_raster);
    m_raster->setItemDelegate(m_kacheln);
    connect(m_kacheln, &BildKachelDelegate::geladen, m_raster,
            [this](int row) { m_raster->update(m_modell->index(row)); });
    m_stapel->addWidget(m_raster);

    // OK on the remote activates the current row (the application's OK rule); the pointer opens with a click.
    for (QListView *view : {m_videos, m_raster}) {
        connect(view, &QListView::activated, this, [this](const QModelIndex &index) { oeffnen(index.row()); });
        connect(view, &QListView::clicked, this, [this](const QModelIndex &index) { oeffnen(index.row()); });
    }

    // Needs the stack as parent and sets m_leer, so it stands between the making of the stack and
    // the addWidget() below.
    leereAnsicht();
    m_stapel->addWidget(m_leer);
    spalte->addWidget(m_stapel, 1);
    // Comes last because the task runs at once up to its first wait and already uses the stack;
    // zeigen() later needs the other pages and the model as well.
    neuScannen();
}

PrivateCategoryScreen::~PrivateCategoryScreen() = default;

// Makes the page for an empty result and for a failure alike. The text is empty at first, and
// zeigen() sets it, with the button's label, to suit the case. The button scans again in both.
void PrivateCategoryScreen::leereAnsicht()
{
    const QString name = QStringLiteral("kategorie-leer");
    m_leer = new QWidget(m_stapel);
    auto *lage = new QVBoxLayout(m_leer);
    lage->addStretch(1);
    m_leerText = textLabel({}, name + QStringLiteral("-text"), TextStyle::body, m_leer, Qt::AlignCenter,
                           QColor(255, 255, 255, 170));
    m_leerText->setWordWrap(true);
    lage->addWidget(m_leerText);
    m_leerKnopf = new QPushButton(L::of(this).librescan(), m_leer);
    m_leerKnopf->setObjectName(name + QStringLiteral("-neu"));
    m_leerKnopf->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::outlinedButton));
    connect(m_leerKnopf, &QPushButton::clicked, this, &PrivateCategoryScreen::neuScannen);
    lage->addWidget(m_leerKnopf, 0, Qt::AlignHCenter);
    lage->addStretch(1);
}

// Null when the category was missing at construction. Otherwise the grid if it is the current
// page, and the video list in every other case, also while the ring or the empty page shows.
QListView *PrivateCategoryScreen::ansicht() const
{
    if (!m_stapel)
        return nullptr;
    return m_stapel->currentWidget() == m_raster ? m_raster : m_videos;
}

void PrivateCategoryScreen::neuScannen()
{
    startDetached(laden());
}

// Reads the category anew, since its sources, name or kind may have changed since the last scan,
// then scans it and hands over to zeigen().
QCoro::Task<> PrivateCategoryScreen::laden()
{
    QPointer<PrivateCategoryScreen> self(this);
    // Gives this run its number. If the rescan button is pressed during run 1, m_ladung becomes 2,
    // and run 1 finds after its wait that 1 is not 2 and leaves without touching the page.
    const quint64 nr = ++m_ladung;
    m_fertig = false;
    m_kategorie = PrivateLibrary::instance().categoryById(m_id);
    if (!m_kategorie) {
        m_fertig = true;
        zeigen();
        co_return;
    }
    m_stapel->setCurrentIndex(0);
    m_ordner.clear();
    m_fehler.reset();
    QList<MediaEntry> dateien;
    QCoro::Task<std::optional<CategoryScan>> scan = LibraryScanner::instance().scanCategory(*m_kategorie);
    std::optional<CategoryScan> gefunden = co_await std::move(scan);
    // The page may have been deleted during the wait, so `self` is tested first; m_ladung is a
    // member and can be read only while the page lives.
    if (!self || nr != m_ladung)
        co_return;
    // No value means that the scan failed as a whole. A listing that was too large counts as an
    // error only when nothing was found; with some entries found, those are shown.
    if (!gefunden) {
        m_fehler = QStringLiteral("Die Quellen der Kategorie konnten nicht gelesen werden.");
    } else if (gefunden->entries.isEmpty() && gefunden->tooLarge) {
        // Nothing found because a listing could not be read is no empty folder.
        m_fehler = listingTooLargeMessage(L::of(this), gefunden->tooLarge->listingBytes);
    } else if (m_kategorie->kind == PrivateKind::series && !m_folder) {
        // The top page of a series category needs folders, not files, so `dateien` stays empty
        // here.
        m_ordner = LibraryScanner::grouped(gefunden->entries);
    } else {
        // Without a folder all entries are kept, otherwise those whose folder name is equal. The
        // empty name picks the files that lie at the top of the sources.
        for (MediaEntry &e : gefunden->entries)
            if (!m_folder || e.folder == *m_folder)
                dateien.append(std::move(e));
    }
    // Set in the error and series cases too, where the list is empty: that clears the rows of an
    // earlier scan, and with them the slideshow button.
    m_modell->setEintraege(std::move(dateien));
    m_fertig = true;
    zeigen();
}

// Chooses the page from the state laden() left behind. The order of the cases matters: a category
// without sources gets the offer to add one whatever the scan answered, and an error goes before
// the tests for an empty result.
void PrivateCategoryScreen::zeigen()
{
    const L l = L::of(this);
    if (!m_kategorie) {
        m_leerText->setText(l.libcategoryMissing());
        m_stapel->setCurrentWidget(m_leer);
        return;
    }
    if (m_slideshow)
        m_slideshow->setEnabled(m_modell->rowCount() > 0);
    // After a failure the same button tries again; on an empty result it scans again.
    m_leerKnopf->setText(m_fehler ? l.actionRetry() : l.librescan());
    QWidget *ziel = nullptr;
    if (m_kategorie->sources.isEmpty()) {
        ziel = m_ohneQuellen;
    } else if (m_fehler) {
        m_leerText->setText(l.setbLoadError(*m_fehler));
        ziel = m_leer;
    } else if (m_kategorie->kind == PrivateKind::series && !m_folder) {
        seriePruefen();
        ziel = m_ordner.isEmpty() ? m_leer : m_serien;
        m_leerText->setText(l.libnoSeriesFound());
    } else if (m_kategorie->kind == PrivateKind::image) {
        ziel = m_modell->rowCount() > 0 ? m_raster : m_leer;
        m_leerText->setText(l.libnoImagesFoundHint());
    } else {
        ziel = m_modell->rowCount() > 0 ? m_videos : m_leer;
        m_leerText->setText(l.libnoVideosFound());
    }
    m_stapel->setCurrentWidget(ziel);
    // The first look lands on the content; later scans leave the focus where it is.
    if (m_fokussiert)
        return;
    // The jump to the content waits for the next frame, when the page chosen above has been laid
    // out. A list also gets row 0 as its current row, as OK acts on the current row; the other
    // pages hand the focus to a button.
    m_fokussiert = true;
    afterFrame(this, [this, ziel] {
        if (auto *view = qobject_cast<QListView *>(ziel)) {
            view->setCurrentIndex(m_modell->index(0));
            view->setFocus(Qt::OtherFocusReason);
        } else if (ziel == m_serien) {
            if (auto *erste = m_serien->findChild<QPushButton *>())
                erste->setFocus(Qt::OtherFocusReason);
        } else if (auto *knopf = ziel->findChild<QPushButton *>()) {
            knopf->setFocus(Qt::OtherFocusReason);
        }
    });
}

void PrivateCategoryScreen::seriePruefen()
{
    const L l = L::of(this);
    // Removes the cards of the last scan and leaves the stretch. With three cards the layout
    // counts 4 items, and three rounds bring it down to 1.
    while (m_serienLage->count() > 1)
        delete m_serienLage->takeAt(0)->widget();
    int stelle = 0;
    for (const MediaFolder &ordner : std::as_const(m_ordner)) {
        auto *karte = new QPushButton(m_serienLage->parentWidget());
        karte->setObjectName(QStringLiteral("serie:") + ordner.name);
        karte->setFlat(true);
        karte->setProperty(kFocusRingProperty, true);
        karte->setFixedHeight(100);
        auto *zeile = new QHBoxLayout(karte);
        zeile->setContentsMargins(14, 8, 14, 8);
        zeile->setSpacing(14);
        auto *symbol = new QLabel(karte);
        symbol->setPixmap(
            materialPixmap(MaterialSymbol::folderSpecial, 30, AppAccent::textColor(), devicePixelRatioF()));
        // The fixed size also sets the size of the cover, which ordnerCover() reads from the label
        // when the picture is ready. Until then, or when none is found, the symbol stays.
        symbol->setFixedSize(60, 84);
        symbol->setAlignment(Qt::AlignCenter);
        symbol->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 110); border-radius: 8px;"));
        symbol->setObjectName(QStringLiteral("serie-cover"));
        zeile->addWidget(symbol);
        startDetached(ordnerCover(symbol, ordner));
        auto *texte = new QVBoxLayout;
        TextLabel *name = textLabel(ordner.name, QStringLiteral("serie-name"), TextStyle::heading, karte);
        // Folder names come from the sources, so a name that looks like markup is shown as it is
        // written.
        name->setTextFormat(Qt::PlainText);
        texte->addWidget(name);
        texte->addWidget(textLabel(l.libepisodeCount(ordner.entries.size()), QStringLiteral("serie-folgen"),
                                   TextStyle::caption, karte));
        zeile->addLayout(texte, 1);
        auto *pfeil = new QLabel(karte);
        pfeil->setPixmap(materialPixmap(MaterialSymbol::chevronRight, 24, AppAccent::textColor(), devicePixelRatioF()));
        zeile->addWidget(pfeil);
        // The loose files open with the empty folder, which selects the files at the top of the sources.
        const QString ziel = ordner.name == LibraryScanner::kEinzeldateien ? QString() : ordner.name;
        const QString id = m_id;
        const KategorieOeffner oeffner = m_oeffner;
        // The values are copied because the loop's variables are gone when the click comes. Even
        // an empty `ziel` gives the new page a folder that is set, so it lists files and does not
        // show the folders again.
        connect(karte, &QPushButton::clicked, this, [id, ziel, oeffner] {
            Navigator::instance().push(
                [id, ziel, oeffner](QWidget *parent) { return new PrivateCategoryScreen(id, ziel, parent, oeffner); });
        });
        // Counting up from 0 keeps the cards in the order of m_ordner and the stretch behind them.
        m_serienLage->insertWidget(stelle++, new FocusRing(karte, karte->parentWidget()));
    }
}

// One picture per model row in the same order, so a row number serves as the viewer's start index:
// row 4 opens picture 4, counted from 0.
QList<LibImage> PrivateCategoryScreen::alsBilder() const
{
    QList<LibImage> bilder;
    for (const MediaEntry &e : m_modell->eintraege())
        bilder.append({e.name, e.file.value_or(QString()), e.url.value_or(QString()), e.headers});
    return bilder;
}

void PrivateCategoryScreen::oeffnen(int row)
{
    // An invalid model index has row -1 and ends here, as does a row the model no longer has.
    if (row < 0 || row >= m_modell->rowCount())
        return;
    // Back from the player or viewer, the focus returns to the same row.
    m_rueckkehr = ansicht();
    if (m_kategorie && m_kategorie->kind == PrivateKind::image)
        m_oeffner.bilder(alsBilder(), row, false);
    else
        m_oeffner.video(m_modell->eintraege().at(row));
}

// Scans again however the sources page was left; its answer is not looked at. The page itself may
// be gone by then, hence the test.
QCoro::Task<> PrivateCategoryScreen::quellenOeffnen()
{
    QPointer<PrivateCategoryScreen> self(this);
    const QString id = m_id;
    QCoro::Task<bool> seite =
        Navigator::instance().pushUndWarten([id](QWidget *parent) { return new SourceEditScreen(id, parent); });
    co_await std::move(seite);
    if (self)
        neuScannen();
}

void PrivateCategoryScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_rueckkehr)
        return;
    // The lambda takes its own copy of the pointer, so clearing the member below does not affect
    // it. Clearing makes the focus return once per opening, and a view deleted before the frame
    // reads as null.
    afterFrame(this, [view = m_rueckkehr] {
        if (view)
            view->setFocus(Qt::OtherFocusReason);
    });
    m_rueckkehr.clear();
}

void PrivateCategoryScreen::keyPressEvent(QKeyEvent *event)
{
    // An ignored event goes on to the parent widget.
    if (!seitenTaste(this, event))
        event->ignore();
}

} // namespace tolvek
