/*
 * Builds the page that stands in for a screen that failed. `mittelSpalte` supplies a scrolling,
 * centred column, and the constructor fills it from top to bottom with symbol, title, explanation,
 * button and the masked error text. The button's action is not part of a page: it sits in one
 * static slot that `einsetzen` fills for all pages.
 */
#include "features/shared/fehler_ansicht.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/mask.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/material_symbol.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "features/shared/zeilen_kuerzen.h"
#include "l10n/app_localizations.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kFehlerSymbol = 52;
constexpr int kFehlerSpalte = 560;
constexpr int kFehlerZeilen = 4;

} // namespace

QString fehlerTextFuerKunden(const QString &fehlerText)
{
    // The setting is read at each call, so a text made earlier keeps the masking that applied
    // then.
    return maskiereZugangsdaten(fehlerText, AppSettings::instance().adressenVerdeckt());
}

QVBoxLayout *mittelSpalte(QWidget *seite, int breite)
{
    // The layout is installed on `seite` itself, so `seite` must not have a layout yet.
    auto *aussen = new QVBoxLayout(seite);
    aussen->setContentsMargins(0, 0, 0, 0);
    auto *rolle = new QScrollArea(seite);
    rolle->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the width of the view; otherwise it would keep its own size and the
    // column would not sit in the middle.
    rolle->setWidgetResizable(true);
    rolle->setFocusPolicy(Qt::NoFocus);
    // Leaves the scroll area and its content unpainted, so that the page's own surface colour
    // shows through.
    rolle->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    aussen->addWidget(rolle);
    auto *inhalt = new QWidget;
    auto *mitte = new QHBoxLayout(inhalt);
    auto *flaeche = new QWidget(inhalt);
    // The margins below count within this width: with 560 and 24 on either side, items get at most
    // 512 pixels.
    flaeche->setMaximumWidth(breite);
    mitte->addWidget(flaeche);
    auto *spalte = new QVBoxLayout(flaeche);
    spalte->setContentsMargins(24, 24, 24, 24);
    spalte->setSpacing(12);
    spalte->addStretch();
    rolle->setWidget(inhalt);
    return spalte;
}

std::function<void()> &FehlerAnsicht::aktion()
{
    // Created on first use and kept until the program ends; a later `einsetzen` replaces the
    // action for pages that are already open as well.
    static std::function<void()> action;
    return action;
}

void FehlerAnsicht::einsetzen(std::function<void()> action)
{
    aktion() = std::move(action);
}

FehlerAnsicht::FehlerAnsicht(const QString &fehlerText, QWidget *parent) : QWidget(parent)
{
    const AppAccent akzent = AppAccent::byName(ProfileManager::instance().effectiveAccent());
    // A child widget does not fill its background by default, so the surface colour set below
    // would not be seen without this.
    setAutoFillBackground(true);
    QPalette flaeche = palette();
    flaeche.setColor(QPalette::Window, akzent.surface());
    setPalette(flaeche);

    // The failure may have struck where no catalogue is reachable; the page then carries its own texts.
    const std::optional<L> l = L::tryOf(this);
    const QString titel = l ? l->fehlerAnsichtTitel() : QStringLiteral("This screen could not open");
    const QString text = l ? l->fehlerAnsichtText()
                           : QStringLiteral("Often the server address is the cause. You can check it in the settings.");
    const QString knopfText = l ? l->fehlerAnsichtKnopf() : QStringLiteral("Go to settings");

    QVBoxLayout *spalte = mittelSpalte(this, kFehlerSpalte);
    // The widget with the limited width, not the page; the items are created as its children
    // because the column lays them out there.
    QWidget *spalteFlaeche = spalte->parentWidget();

    auto *symbol = new TextLabel(spalteFlaeche);
    symbol->setObjectName(QStringLiteral("fehler-symbol"));
    // Drawn for the pixel ratio the page has while it is being built.
    symbol->setPixmap(
        materialPixmap(MaterialSymbol::errorOutline, kFehlerSymbol, AppAccent::errorColor(), devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignCenter);
    spalte->addWidget(symbol);
    spalte->addWidget(
        textLabel(titel, QStringLiteral("fehler-titel"), TextStyle::title, spalteFlaeche, Qt::AlignCenter));
    spalte->addWidget(
        textLabel(text, QStringLiteral("fehler-erklaerung"), TextStyle::body, spalteFlaeche, Qt::AlignCenter));

    auto *knopf = new QPushButton(knopfText, spalteFlaeche);
    knopf->setObjectName(QStringLiteral("fehler-knopf"));
    fuelle(knopf);
    setSymbol(knopf, MaterialSymbol::settings, akzent.onPrimary());
    connect(knopf, &QPushButton::clicked, this, [] {
        // The slot is read at the click, not when the page is built, so an action installed later
        // still works; with an empty slot the click does nothing.
        if (aktion())
            aktion()();
    });
    spalte->addSpacing(8);
    spalte->addWidget(knopf, 0, Qt::AlignCenter);
    spalte->addSpacing(8);

    // The error may quote a request with the access data in it, and a server's text is never markup.
    auto *klein = new ZeilenLabel(fehlerTextFuerKunden(fehlerText), kFehlerZeilen, spalteFlaeche);
    klein->setObjectName(QStringLiteral("fehler-text"));
    klein->setAlignment(Qt::AlignCenter);
    klein->setFont(textFont(TextStyle::caption, klein->font()));
    const QColor farbe = AppAccent::textColor();
    QPalette halb = klein->palette();
    // 128 of 255 makes the small print about half transparent against the surface.
    halb.setColor(QPalette::WindowText, QColor(farbe.red(), farbe.green(), farbe.blue(), 128));
    klein->setPalette(halb);
    spalte->addWidget(klein);
    // Pairs with the stretch at the top of the column, so that a short page is centred vertically.
    spalte->addStretch();
    // Lets the keyboard reach the button at once; the scroll area around it takes no focus.
    knopf->setFocus();
}

} // namespace tolvek
