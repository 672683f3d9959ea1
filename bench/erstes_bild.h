#pragma once

#include <QString>
#include <functional>
#include <optional>

class QOpenGLWidget;

namespace tolvek::bench {

/// Calls `daBild` once, at the first frame `view` puts on screen that shows the test pattern rather than black.
void beimErstenBild(QOpenGLWidget *view, std::function<void()> daBild);

/// The plain libmpv player in its own window of the television's size: from the open of `adresse` to its first
/// picture, in ms; none when no picture came within 20 s.
std::optional<double> plainErstesBild(const QString &adresse);

} // namespace tolvek::bench
