#pragma once

namespace tolvek {

/// The views of the film and series lists: a category (or everything), what is new, continue watching, the watch
/// list.
enum class ListenAnsicht { category, newest, resume, gemerkt };

} // namespace tolvek
