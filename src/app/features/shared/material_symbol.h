#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace tolvek {

/// The icons of the Material icon set that the application carries (a subset of its font, Apache License 2.0):
/// the one source of every icon of the interface. The value is the icon's code point in that font.
enum class MaterialSymbol : char16_t {
    face = 0xe87c,
    faceRetouchingNatural = 0xef4e,
    mood = 0xe7f2,
    childCare = 0xeb41,
    pets = 0xe91d,
    sportsEsports = 0xea28,
    rocketLaunch = 0xeb9b,
    star = 0xe838,
    favorite = 0xe87d,
    movie = 0xe02c,
    musicNote = 0xe405,
    sportsSoccer = 0xea2f,
    vpnLock = 0xe62f,
    wifiOff = 0xe648,
    errorOutline = 0xe001,
    refresh = 0xe5d5,
    settings = 0xe8b8,
    check = 0xe5ca,
    lock = 0xe897,
    // player controls
    audioTrack = 0xe3a1,
    subtitles = 0xe048,
    subtitlesOff = 0xef72,
    volumeOff = 0xe04f,
    volumeDown = 0xe04d,
    volumeUp = 0xe050,
    arrowBack = 0xe5c4,
    openInNew = 0xe89e,
    playArrow = 0xe037,
    pause = 0xe034,
    stop = 0xe047,
    fastForward = 0xe01f,
    replay = 0xe042,
    record = 0xe061,
    liveTv = 0xe639,
    timer = 0xe425,
    schedule = 0xe8b5,
    // dialogs and cards
    settingsRemote = 0xe8c7,
    science = 0xea4b,
    systemUpdate = 0xe62a,
    download = 0xe2c4,
    backspace = 0xe14a,
    // the category column
    list = 0xe896,
    calendarViewWeek = 0xefe8,
    noAdultContent = 0xf8fe,
    shield = 0xe9e0,
    history = 0xe889,
    bookmarkBorder = 0xe867,
    bookmark = 0xe866,
    apps = 0xe5c3,
    fiberNew = 0xe05e,
    // the setup screen
    arrowForward = 0xe5c8,
    qrCode = 0xef6b,
    visibility = 0xe8f4,
    visibilityOff = 0xe8f5,
    warning = 0xe002,
    // the programme guide
    search = 0xe8b6,
    // the sport guide
    sportsHandball = 0xea33,
    sportsBasketball = 0xea26,
    sportsMotorsports = 0xea2d,
    sportsHockey = 0xea2b,
    adjust = 0xe39e,
    filterAlt = 0xef4f,
    eventBusy = 0xe615,
    // the areas of the home shell
    home = 0xe88a,
    tv = 0xe333,
    videoLibrary = 0xe04a,
    globe = 0xe80b,
    folderSpecial = 0xe617,
    radio = 0xe03e,
    chevronRight = 0xe5cc,
    // the area bar and kids category screens
    arrowUpward = 0xe5d8,
    arrowDownward = 0xe5db,
    southEast = 0xf1e4,
    northWest = 0xf1e2,
    autoAwesome = 0xe65f,
    // the profiles page
    deleteBin = 0xe872,
    personAdd = 0xe7fe,
    sync = 0xe627,
    // the support notice
    markUnreadChat = 0xeb9d,
};

/// Paints the icon into the square `box` in `color`.
void paintMaterialSymbol(QPainter &painter, const QRectF &box, MaterialSymbol symbol, const QColor &color);

/// Strokes the icon's outline in `color`, `lineWidth` logical pixels wide: the outlined form of a filled icon
/// (an empty star beside a filled one).
void paintMaterialSymbolOutline(QPainter &painter, const QRectF &box, MaterialSymbol symbol, const QColor &color,
                                qreal lineWidth);

/// The icon as a square picture of `size` logical pixels for a display with `devicePixelRatio`.
QPixmap materialPixmap(MaterialSymbol symbol, int size, const QColor &color, qreal devicePixelRatio = 1.0);

/// The icon for buttons, drawn in `color` at whatever size the button asks for.
QIcon materialIcon(MaterialSymbol symbol, const QColor &color);

/// The icon for checkable buttons: outlined in `offColor` while the button is off, filled in `onColor` while on.
QIcon materialToggleIcon(MaterialSymbol symbol, const QColor &offColor, const QColor &onColor);

} // namespace tolvek
