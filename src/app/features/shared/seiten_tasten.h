#pragma once

class QKeyEvent;
class QWidget;

namespace tolvek {

/// The keys of a page on the route stack: the arrows move the focus inside `seite`, Back leaves it when it is the
/// top page. False for any other key, which the page handles itself.
bool seitenTaste(QWidget *seite, QKeyEvent *event);

} // namespace tolvek
