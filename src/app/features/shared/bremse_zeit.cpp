#include "features/shared/bremse_zeit.h"

#include "l10n/app_localizations.h"
#include "l10n/message_forms.h"

#include <unicode/udat.h>

#include <array>

namespace tolvek {

namespace {

/// The moment in one of the language's CLDR formats, as the platforms' pickers write it ("Mar 5, 2027",
/// "05.03.2027", "11:45 PM"), in the digits of the language's other numbers; empty when ICU cannot write it.
QString cldrFormat(Language sprache, UDateFormatStyle zeit, UDateFormatStyle datum, const QDateTime &moment)
{
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray locale = cldrLocale(sprache);
    UDateFormat *format = udat_open(zeit, datum, locale.constData(), nullptr, -1, nullptr, -1, &status);
    if (U_FAILURE(status))
        return {};
    std::array<UChar, 128> text{};
    const int32_t laenge =
        udat_format(format, UDate(moment.toMSecsSinceEpoch()), text.data(), int32_t(text.size()), nullptr, &status);
    udat_close(format);
    if (U_FAILURE(status))
        return {};
    return QString(reinterpret_cast<const QChar *>(text.data()), laenge);
}

} // namespace

QString bremseZeitText(const QWidget *context, const QDateTime &moment, const Clock &clock)
{
    const Language sprache = catalogueLanguage(L::of(context).localeName()).value_or(Language::En);
    const QDateTime lokal = moment.toLocalTime();
    QString zeit = cldrFormat(sprache, UDAT_SHORT, UDAT_NONE, lokal);
    if (zeit.isEmpty())
        zeit = lokal.time().toString(QStringLiteral("HH:mm"));
    if (lokal.date() == clock.now().toLocalTime().date())
        return zeit;
    const QString datum = cldrFormat(sprache, UDAT_NONE, UDAT_MEDIUM, lokal);
    return (datum.isEmpty() ? lokal.date().toString(Qt::ISODate) : datum) + QStringLiteral(", ") + zeit;
}

} // namespace tolvek
