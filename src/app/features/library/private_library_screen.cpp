/*
 * Shows the categories of the private library as cards and runs the dialogs that add, change and
 * remove them. The changes go to PrivateLibrary, and this page does not redraw itself after them:
 * the library's revision signal calls aufbauen(), which throws the cards away and builds them from
 * the current list. Cards and menu entries therefore carry a category's id and not the category,
 * and it is looked up again when an action runs. The dialogs are coroutines that may outlive the
 * page, so they test a QPointer after a wait before they go on.
 */
#include "features/library/private_library_screen.h"

#include "core/config/app_theme.h"
#include "core/library/private_library.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/detached_task.h"
#include "features/library/category_dialog.h"
#include "features/library/library_symbole.h"
#include "features/library/private_category_screen.h"
#include "features/library/source_edit_screen.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/focus_ring.h"
#include "features/shared/ok_menue.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/material_symbol.h"
#include "features/shared/seiten_leiste.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_content_area.h"
#include "features/shared/tv_focus_registry.h"
#include "features/shared/tv_reach_top_bar.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tolvek {

namespace {

// The area's name for the title bar, the content area, its wrapper and the focus registry. All of
// them have to get the same one.
const QString kBibliothekBereich = QStringLiteral("library");
// The value the dialog's main button answers with; entfernen() compares the answer against it.
const QString kKategorieEntfernen = QStringLiteral("entfernen");
const QColor kSperrFarbe(255, 152, 0);
constexpr int kKategorieKartenHoehe = 76;
constexpr int kBibliothekLeerBreite = 460;

MaterialSymbol kategorieArtSymbol(PrivateKind kind)
{
    // There is no default branch, so a compiler can warn when a new kind is added. Video leaves
    // the switch and takes the symbol at the end.
    switch (kind) {
    case PrivateKind::series:
        return MaterialSymbol::tv;
    case PrivateKind::image:
        return kSymbolPhotoLibrary;
    case PrivateKind::video:
        break;
    }
    return MaterialSymbol::movie;
}

// A symbol in a square label of `groesse` logical pixels. `parent` must not be null, as its pixel
// ratio decides how finely the symbol is drawn.
QLabel *kategorieSymbol(MaterialSymbol symbol, int groesse, const QColor &farbe, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(materialPixmap(symbol, groesse, farbe, parent->devicePixelRatioF()));
    label->setFixedSize(groesse, groesse);
    return label;
}

} // namespace

// Builds the two pages of the stack, cards and empty view, and fills them at the end through
// aufbauen(), which needs m_liste, m_karten, m_stapel and m_leer to exist.
PrivateLibraryScreen::PrivateLibraryScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("private-library-screen"));
    const L l = L::of(this);
    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);
    const SeitenLeiste leiste = seitenLeiste(this, kBibliothekBereich, false);
    leiste.titel->setText(l.navPrivate());
    QPushButton *neu = leistenKnopf(leiste, QStringLiteral("library-neu"), kSymbolPlus);
    neu->setToolTip(l.libnewCategoryTooltip());
    connect(neu, &QPushButton::clicked, this, [this] { startDetached(anlegen()); });
    spalte->addWidget(leiste.leiste);

    m_stapel = new QStackedWidget(this);
    // Made without a parent, as setWidget() below hands it to the scroll area.
    auto *inhalt = new QWidget;
    auto *inhaltLage = new QVBoxLayout(inhalt);
    inhaltLage->setContentsMargins(16, 16, 16, 16);
    inhaltLage->setSpacing(10);
    // The cards have a widget of their own, so aufbauen() can delete all its children without
    // hitting the hint below them.
    m_liste = new QWidget(inhalt);
    m_karten = new QVBoxLayout(m_liste);
    m_karten->setContentsMargins(0, 0, 0, 0);
    m_karten->setSpacing(10);
    inhaltLage->addWidget(m_liste);
    inhaltLage->addSpacing(8);
    TextLabel *hinweis = textLabel(l.libfilesStayHint(), QStringLiteral("library-hinweis"), TextStyle::caption, inhalt,
                                   Qt::AlignCenter, QColor(255, 255, 255, 150));
    hinweis->setWordWrap(true);
    inhaltLage->addWidget(hinweis);
    inhaltLage->addStretch(1);
    auto *flaeche = new QScrollArea(m_stapel);
    flaeche->setWidgetResizable(true);
    flaeche->setFrameShape(QFrame::NoFrame);
    flaeche->setFocusPolicy(Qt::NoFocus);
    flaeche->setWidget(inhalt);
    // The first page added, and so the widget(0) that aufbauen() switches to when there are
    // categories.
    m_stapel->addWidget(flaeche);

    // The empty view: what the library is for, and the way to the first category.
    m_leer = new QWidget(m_stapel);
    m_leer->setObjectName(QStringLiteral("library-leer"));
    auto *leerSpalte = new QVBoxLayout(m_leer);
    leerSpalte->setSpacing(12);
    leerSpalte->addStretch(1);
    leerSpalte->addWidget(kategorieSymbol(MaterialSymbol::folderSpecial, 72, AppAccent::textColor(), m_leer), 0,
                          Qt::AlignHCenter);
    TextLabel *titel = textLabel(l.libownLibraryTitle(), QStringLiteral("library-leer-titel"), TextStyle::title, m_leer,
                                 Qt::AlignCenter);
    leerSpalte->addWidget(titel);
    TextLabel *text =
        textLabel(l.libownLibraryBody(), QStringLiteral("library-leer-text"), TextStyle::body, m_leer, Qt::AlignCenter);
    text->setWordWrap(true);
    text->setFixedWidth(kBibliothekLeerBreite);
    // Centred by stretches, not by an alignment: an aligned item gets the height of its size hint, which the layout
    // works out for another width than this one, and the last line of the text is cut.
    auto *textReihe = new QHBoxLayout;
    textReihe->addStretch(1);
    textReihe->addWidget(text);
    textReihe->addStretch(1);
    leerSpalte->addLayout(textReihe);
    auto *erste = new QPushButton(l.libcreateFirstCategory(), m_leer);
    erste->setObjectName(QStringLiteral("library-erste"));
    erste->setProperty(kFilledProperty, true);
    connect(erste, &QPushButton::clicked, this, [this] { startDetached(anlegen()); });
    leerSpalte->addWidget(erste, 0, Qt::AlignHCenter);
    leerSpalte->addStretch(1);
    m_stapel->addWidget(m_leer);

    auto *koerper = new TvContentArea(kBibliothekBereich, m_stapel, this);
    spalte->addWidget(new TvReachTopBar(kBibliothekBereich, koerper, this), 1);
    TvFocusRegistry::registerAppBar(kBibliothekBereich, neu);

    // One menu serves all cards; menueZeigen() refills it each time for the category that was
    // asked for.
    m_menue = new OkMenue(this);
    m_menue->setObjectName(QStringLiteral("library-menue"));

    // The one way a change reaches the cards, whether it was made here or on another page.
    connect(&PrivateLibrary::instance().revision, &ObservableSignal::changed, this, &PrivateLibraryScreen::aufbauen);
    aufbauen();
}

PrivateLibraryScreen::~PrivateLibraryScreen() = default;

void PrivateLibraryScreen::aufbauen()
{
    // A rebuild keeps the focus on the card or button of the same name.
    const QWidget *fokus = QApplication::focusWidget();
    // The name is copied before the cards are deleted, because `fokus` may point to one of them. A
    // focus outside the list, on the title bar for example, gives an empty name and is left alone.
    const QString fokusName = fokus && m_liste->isAncestorOf(fokus) ? fokus->objectName() : QString();
    // Just the direct children, one row per category: deleting a row takes its buttons and labels
    // with it. A recursive search would also return those, and they would then be deleted twice.
    for (QWidget *alt : m_liste->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete alt;
    // The active profile is asked on each rebuild, so a children's profile gets the selection that
    // visible() makes for it.
    const QList<PrivateCategory> kategorien =
        PrivateLibrary::instance().visible(ProfileManager::instance().active().isKids);
    for (const PrivateCategory &kategorie : kategorien)
        m_karten->addWidget(karte(kategorie, m_liste));
    m_stapel->setCurrentWidget(kategorien.isEmpty() ? m_leer : m_stapel->widget(0));
    // A category that has been removed has no widget of that name any more, and then the focus is
    // not set here.
    if (!fokusName.isEmpty())
        if (auto *wieder = m_liste->findChild<QWidget *>(fokusName))
            wieder->setFocus(Qt::OtherFocusReason);
}

// One row: the wide card that opens the category, and beside it a button for the menu. They are
// separate buttons, so the remote can reach each of them.
QWidget *PrivateLibraryScreen::karte(const PrivateCategory &kategorie, QWidget *parent)
{
    const L l = L::of(this);
    auto *zeile = new QWidget(parent);
    auto *lage = new QHBoxLayout(zeile);
    lage->setContentsMargins(0, 0, 0, 0);
    lage->setSpacing(8);
    auto *karte = new QPushButton(zeile);
    // The id makes the name unique and keeps it the same over a rebuild, even when the category is
    // renamed. aufbauen() relies on that to find the focused card again; the menu button below is
    // named in the same way.
    karte->setObjectName(QStringLiteral("kategorie:") + kategorie.id);
    karte->setFlat(true);
    karte->setProperty(kFocusRingProperty, true);
    karte->setFixedHeight(kKategorieKartenHoehe);
    auto *inhalt = new QHBoxLayout(karte);
    inhalt->setContentsMargins(14, 8, 14, 8);
    inhalt->setSpacing(14);
    inhalt->addWidget(kategorieSymbol(kategorieArtSymbol(kategorie.kind), 32, AppAccent::textColor(), karte));
    auto *texte = new QVBoxLayout;
    texte->setSpacing(4);
    auto *kopf = new QHBoxLayout;
    kopf->setSpacing(6);
    TextLabel *name = textLabel(kategorie.name, QStringLiteral("kategorie-name"), TextStyle::heading, karte);
    // The name is free text from the user, so markup in it is shown and not interpreted.
    name->setTextFormat(Qt::PlainText);
    kopf->addWidget(name);
    if (kategorie.adult)
        kopf->addWidget(kategorieSymbol(MaterialSymbol::lock, 18, kSperrFarbe, karte));
    kopf->addStretch(1);
    texte->addLayout(kopf);
    texte->addWidget(textLabel(kategorieArtText(l, kategorie.kind) + QStringLiteral(" · ") +
                                   l.libsourceCount(kategorie.sources.size()),
                               QStringLiteral("kategorie-angaben"), TextStyle::caption, karte));
    inhalt->addLayout(texte, 1);
    lage->addWidget(new FocusRing(karte, zeile), 1);
    // A copy, because `kategorie` refers to an element of a list in aufbauen() that is gone by the
    // time of the click.
    const QString kategorieId = kategorie.id;
    connect(karte, &QPushButton::clicked, this, [kategorieId] {
        // No folder is passed, so the page shows the category as a whole.
        Navigator::instance().push(
            [kategorieId](QWidget *parent) { return new PrivateCategoryScreen(kategorieId, std::nullopt, parent); });
    });

    auto *mehr = new QPushButton(zeile);
    mehr->setObjectName(QStringLiteral("kategorie-mehr:") + kategorie.id);
    mehr->setFlat(true);
    mehr->setProperty(kFocusRingProperty, true);
    mehr->setIcon(materialIcon(kSymbolMehr, AppAccent::textColor()));
    mehr->setIconSize({24, 24});
    mehr->setToolTip(l.libmore());
    const QString id = kategorie.id;
    connect(mehr, &QPushButton::clicked, this, [this, id, mehr] { menueZeigen(id, mehr); });
    lage->addWidget(new FocusRing(mehr, zeile), 0, Qt::AlignVCenter);
    return zeile;
}

// Fills the shared menu for one category and opens it below the button that was pressed.
void PrivateLibraryScreen::menueZeigen(const QString &id, QWidget *knopf)
{
    const L l = L::of(this);
    // Deletes the actions of the last use together with their connections, so no entry still acts
    // on the category shown before.
    m_menue->clear();
    QAction *quellen = m_menue->addAction(l.libmanageSources());
    quellen->setObjectName(QStringLiteral("sources"));
    // The id is captured by value. The parameter refers to a string held by the button's own
    // connection, and a rebuild while the menu is open would delete that button.
    connect(quellen, &QAction::triggered, this, [this, id] { startDetached(quellenOeffnen(id)); });
    QAction *bearbeiten = m_menue->addAction(l.librenameOrKind());
    bearbeiten->setObjectName(QStringLiteral("edit"));
    // `this->` is needed: the local action of the same name hides the method.
    connect(bearbeiten, &QAction::triggered, this, [this, id] { startDetached(this->bearbeiten(id)); });
    QAction *weg = m_menue->addAction(l.libremove());
    weg->setObjectName(QStringLiteral("delete"));
    connect(weg, &QAction::triggered, this, [this, id] { startDetached(entfernen(id)); });
    // popup() rather than exec(), which would run a nested event loop until the menu closes.
    m_menue->popup(knopf->mapToGlobal(QPoint(0, knopf->height())));
}

// Asks for the details, saves the category and goes straight on to its sources. Leaving the dialog
// without an answer creates nothing.
QCoro::Task<> PrivateLibraryScreen::anlegen()
{
    QPointer<PrivateLibraryScreen> self(this);
    QCoro::Task<std::optional<KategorieAngaben>> frage = kategorieDialog(this, std::nullopt);
    const std::optional<KategorieAngaben> angaben = co_await std::move(frage);
    if (!self || !angaben)
        co_return;
    QCoro::Task<PrivateCategory> neu =
        PrivateLibrary::instance().addCategory(angaben->name, angaben->kind, angaben->adult);
    const PrivateCategory kategorie = co_await std::move(neu);
    // The category is already stored here. If the user has moved to another page during the save,
    // the sources page is not pushed on top of that one.
    if (!self || !isVisible())
        co_return;
    // The new category gets its first source at once.
    QCoro::Task<> quellen = quellenOeffnen(kategorie.id);
    co_await std::move(quellen);
}

// The id is taken by value because a coroutine keeps its parameters for its whole life, while a
// reference could outlast its string during the wait. The same goes for entfernen() and
// quellenOeffnen().
QCoro::Task<> PrivateLibraryScreen::bearbeiten(QString id)
{
    QPointer<PrivateLibraryScreen> self(this);
    // Looked up afresh, so the dialog starts with the current values. A category that has vanished
    // since the menu was filled ends the call.
    const std::optional<PrivateCategory> kategorie = PrivateLibrary::instance().categoryById(id);
    if (!kategorie)
        co_return;
    QCoro::Task<std::optional<KategorieAngaben>> frage = kategorieDialog(this, kategorie);
    const std::optional<KategorieAngaben> angaben = co_await std::move(frage);
    if (!self || !angaben)
        co_return;
    QCoro::Task<> aendern = PrivateLibrary::instance().updateCategory(id, angaben->name, angaben->kind, angaben->adult);
    co_await std::move(aendern);
}

// Deletes a category after a question that names it. Any answer other than the main button's
// leaves it as it is.
QCoro::Task<> PrivateLibraryScreen::entfernen(QString id)
{
    QPointer<PrivateLibraryScreen> self(this);
    const std::optional<PrivateCategory> kategorie = PrivateLibrary::instance().categoryById(id);
    if (!kategorie)
        co_return;
    const L l = L::of(this);
    auto *frage = new AntwortDialog(this, QStringLiteral("kategorie-entfernen"));
    frage->setTitel(l.libdeleteCategoryTitle());
    TextLabel *text = textLabel(l.libdeleteCategoryBody(kategorie->name), QStringLiteral("kategorie-entfernen-text"),
                                TextStyle::body, frage->tafel());
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    frage->inhalt()->addWidget(text);
    frage->addTextButton(l.actionCancel(), QStringLiteral("kategorie-entfernen-abbrechen"));
    frage->addMainButton(l.libremove(), QStringLiteral("kategorie-entfernen-ja"), kKategorieEntfernen,
                         AntwortDialog::Folge::endgueltig);
    frage->closeWith(this);
    const std::optional<QString> antwort = co_await AntwortDialog::oeffneUndWarte(frage);
    // An empty optional is unequal to any string, so this one comparison covers the cancelled and
    // the closed dialog too.
    if (!self || antwort != kKategorieEntfernen)
        co_return;
    QCoro::Task<> weg = PrivateLibrary::instance().deleteCategory(id);
    co_await std::move(weg);
}

// Ends when the sources page closes, which lets anlegen() wait for it. No member is used after the
// wait, so no test for a deleted page is needed.
QCoro::Task<> PrivateLibraryScreen::quellenOeffnen(QString id)
{
    QCoro::Task<bool> seite =
        Navigator::instance().pushUndWarten([id](QWidget *parent) { return new SourceEditScreen(id, parent); });
    co_await std::move(seite);
}

void PrivateLibraryScreen::keyPressEvent(QKeyEvent *event)
{
    // A direction key counts as handled only if the focus really moved. At the edge of the page it
    // stays unaccepted and goes on to the parent widget, as other keys do.
    if (const std::optional<FocusDirection> richtung = directionOfKey(event->key())) {
        event->setAccepted(moveFocusDirectional(this, *richtung));
        return;
    }
    event->ignore();
}

} // namespace tolvek
