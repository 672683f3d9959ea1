/*
 * Keeps a warning row in step with the text of an address field. The visibility is worked out anew
 * from the field on each text change, while a language change replaces the wording and leaves the
 * visibility alone.
 */
#include "features/shared/http_warnung.h"

#include "core/config/app_theme.h"
#include "features/shared/material_symbol.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>

namespace tolvek {

namespace {

constexpr int kWarnSymbol = 16;

} // namespace

HttpWarnung::HttpWarnung(TvTextField *feld, const QString &name, QWidget *parent)
    : QWidget(parent), m_feld(feld),
      m_text(textLabel({}, name + QStringLiteral("-text"), TextStyle::caption, this, Qt::AlignLeading | Qt::AlignVCenter,
                       AppAccent::errorColor()))
{
    setObjectName(name);
    auto *zeile = new QHBoxLayout(this);
    zeile->setContentsMargins(0, 0, 0, 0);
    auto *symbol = new TextLabel(this);
    symbol->setPixmap(materialPixmap(MaterialSymbol::warning, kWarnSymbol, AppAccent::errorColor(), devicePixelRatioF()));
    zeile->addWidget(symbol, 0, Qt::AlignTop);
    zeile->addWidget(m_text, 1);
    // `textChanged` also comes for text set by code, which `textEdited` would miss.
    connect(feld->editor(), &QLineEdit::textChanged, this, [this] { folgen(); });
    retranslate();
    folgen();
}

void HttpWarnung::folgen()
{
    // `isHidden` tells of the field's own hiding, so a field in a window not yet shown still
    // counts as shown, where `isVisible` would be false. The guarded pointer hides the warning
    // once the field is gone.
    setVisible(m_feld && !m_feld->isHidden() && m_feld->text().trimmed().startsWith(QLatin1String("http://")));
}

void HttpWarnung::retranslate()
{
    if (const std::optional<L> texte = L::tryOf(this))
        m_text->setText(texte->setHttpWarn());
}

void HttpWarnung::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

} // namespace tolvek
