#pragma once

#include <QString>

namespace tolvek {

/// A user rating with one decimal and a decimal comma, as the start pages and detail pages show it: 7.5 reads "7,5".
QString bewertungText(double bewertung);

} // namespace tolvek
