#pragma once

#include <string_view>

namespace tolvek {

/// Whether the JSON text `text` nests lists and objects at most `depth` deep. Readers of files and replies that
/// others can shape check this before they parse: parsing, copying and freeing a value nested thousands deep
/// recurses as deep and ends in a stack overflow. A linear scan that counts brackets outside strings; it does
/// not check that the text is JSON.
bool jsonNestingWithin(std::string_view text, int depth);

} // namespace tolvek
