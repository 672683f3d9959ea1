#pragma once

#include "features/shared/material_symbol.h"

#include <QString>
#include <QStyleOptionViewItem>

#include <optional>

class QPainter;

namespace tolvek {

class PlakatAbruf;

/// What one tile or row of a poster grid shows.
struct PlakatKachelInhalt
{
    QString plakat;
    /// Shown on the placeholder when there is no poster.
    MaterialSymbol symbol = MaterialSymbol::movie;
    QString titel;
    QString unterzeile;
    std::optional<int> fsk;
    bool neu = false;
    /// List rows show the resume menu's symbol instead of the age rating.
    bool resumeSymbol = false;
};

/// The painting of the poster grids' tiles and list rows, shared by the film and the series list.
class PlakatKachel
{
public:
    static constexpr int kListenZeile = 64;
    static constexpr int kListenPlakat = 40;
    static constexpr int kListenDecode = 96;
    static constexpr int kFskGrid = 22;
    static constexpr int kFskListe = 24;
    static constexpr int kBadgeRand = 8;

    /// The width grid posters are decoded at: 320, or 256 on a weak device (performance level above 1, or at most
    /// 512 MB of memory).
    static int decodeBreite();
    /// The room under a grid poster: the title's two lines and the line under it.
    static int textHoehe(const QFont &basis);
    /// A grid tile: the poster (the start pages' painting), the age rating at its top right, the new mark at its top
    /// left, the title on two lines and the line under it; the focus ring when the view's current tile has the focus.
    static void kachel(QPainter &p, const QStyleOptionViewItem &option, PlakatAbruf &plakate,
                       const PlakatKachelInhalt &inhalt, int decodeBreite);
    /// A list row: a 40-pixel poster, the title with the small new mark, the line under it and the age rating (or
    /// the resume menu's symbol).
    static void zeile(QPainter &p, const QStyleOptionViewItem &option, PlakatAbruf &plakate,
                      const PlakatKachelInhalt &inhalt);
};

} // namespace tolvek
