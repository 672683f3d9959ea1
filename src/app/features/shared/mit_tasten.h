#pragma once

#include <QKeyEvent>

#include <functional>

namespace tolvek {

/// A widget (a focus scope, a plain wrapper) whose key presses go to `tasten` first: what it takes is accepted,
/// the rest goes on to the parent.
template <typename Basis> class MitTasten : public Basis
{
public:
    using Basis::Basis;
    std::function<bool(QKeyEvent *)> tasten;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (tasten && tasten(event))
            event->accept();
        else
            event->ignore();
    }
};

} // namespace tolvek
