#pragma once

#include "core/config/locale_controller.h"

#include <QGuiApplication>
#include <QWidget>

#include <memory>

namespace tolvek::test {

/// While it lives, the interface under `root` is Arabic and laid out right to left, as the language choice makes
/// it in the program; afterwards the choice is empty and the layout left to right again.
class ArabicInterface
{
public:
    explicit ArabicInterface(QWidget *root)
    {
        LocaleController &controller = LocaleController::instance();
        controller.setChoiceStore(std::make_unique<InMemoryLanguageChoiceStore>());
        controller.setChoice(QStringLiteral("ar"));
        controller.keepScopeCurrent(root);
    }
    ~ArabicInterface()
    {
        LocaleController::instance().setChoice(QString());
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
    ArabicInterface(const ArabicInterface &) = delete;
    ArabicInterface &operator=(const ArabicInterface &) = delete;
};

} // namespace tolvek::test
