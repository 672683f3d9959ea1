#include "features/shared/fehler_ansicht.h"

#include "core/utils/mask.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace tolvek {

std::function<void()> &FehlerAnsicht::aktion()
{
    static std::function<void()> action;
    return action;
}

void FehlerAnsicht::einsetzen(std::function<void()> action)
{
    aktion() = std::move(action);
}

FehlerAnsicht::FehlerAnsicht(const QString &fehlerText, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    // The message catalogue may be the very thing that failed, so the page carries its own texts.
    auto *titel = new QLabel(QStringLiteral("This screen could not open"), this);
    titel->setAlignment(Qt::AlignCenter);
    QFont font = titel->font();
    font.setBold(true);
    titel->setFont(font);
    layout->addWidget(titel);
    auto *text =
        new QLabel(QStringLiteral("Often the server address is the cause. You can check it in the settings."), this);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *knopf = new QPushButton(QStringLiteral("Go to settings"), this);
    connect(knopf, &QPushButton::clicked, this, [] {
        if (aktion())
            aktion()();
    });
    layout->addWidget(knopf, 0, Qt::AlignCenter);
    // The error may quote a request with the access data in it, and a server's text is never markup.
    const QStringList zeilen = maskiereZugangsdaten(fehlerText).split(QLatin1Char('\n'));
    auto *klein = new QLabel(zeilen.mid(0, 4).join(QLatin1Char('\n')), this);
    klein->setObjectName(QStringLiteral("fehler-text"));
    klein->setTextFormat(Qt::PlainText);
    klein->setAlignment(Qt::AlignCenter);
    klein->setWordWrap(true);
    QFont smallFont = klein->font();
    smallFont.setPointSizeF(smallFont.pointSizeF() * 0.8);
    klein->setFont(smallFont);
    layout->addWidget(klein);
    layout->addStretch();
    knopf->setFocus();
}

} // namespace tolvek
