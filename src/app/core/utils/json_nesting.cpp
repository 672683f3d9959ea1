/*
 * Measures bracket depth in one pass and stops at the first bracket that goes too deep: with a
 * depth of 2, [[1]] passes and [[[1]]] fails.
 */
#include "core/utils/json_nesting.h"

namespace tolvek {

bool jsonNestingWithin(std::string_view text, int depth)
{
    int open = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // An escaped quote does not end the string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++open > depth)
                return false;
        } else if (c == ']' || c == '}') {
            --open;
        }
    }
    return true;
}

} // namespace tolvek
