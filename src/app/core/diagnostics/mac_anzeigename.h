#pragma once

#include <QString>

namespace tolvek {

/// The display name of a Mac model ("MacBook Pro 13\"", "Mac mini"), falling back to the model name or
/// "Mac (<identifier>)", followed by " · <brand>" when the processor brand is known.
QString macAnzeigename(const QString &marke, const QString &modellKennung, const QString &modellName);

} // namespace tolvek
