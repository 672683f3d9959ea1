#include "features/shared/bremse_zeit.h"

#include "l10n/app_localizations.h"

#include <QLocale>

#include <unicode/udat.h>

#include <array>

namespace tolvek {

namespace {

/// The medium date format of the language, as the platforms' date pickers write it ("Mar 5, 2027", "05.03.2027").
QString mittleresDatum(const QString &sprache, const QDateTime &moment)
{
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray locale = sprache.toLatin1();
    UDateFormat *format = udat_open(UDAT_NONE, UDAT_MEDIUM, locale.constData(), nullptr, -1, nullptr, -1, &status);
    if (U_FAILURE(status))
        return QLocale(sprache).toString(moment.date(), QLocale::ShortFormat);
    std::array<UChar, 128> text{};
    const int32_t laenge =
        udat_format(format, UDate(moment.toMSecsSinceEpoch()), text.data(), int32_t(text.size()), nullptr, &status);
    udat_close(format);
    if (U_FAILURE(status))
        return QLocale(sprache).toString(moment.date(), QLocale::ShortFormat);
    return QString(reinterpret_cast<const QChar *>(text.data()), laenge);
}

} // namespace

QString bremseZeitText(const QWidget *context, const QDateTime &moment, const Clock &clock)
{
    const QString sprache = L::of(context).localeName();
    const QDateTime lokal = moment.toLocalTime();
    const QString zeit = QLocale(sprache).toString(lokal.time(), QLocale::ShortFormat);
    if (lokal.date() == clock.now().toLocalTime().date())
        return zeit;
    return mittleresDatum(sprache, lokal) + QStringLiteral(", ") + zeit;
}

} // namespace tolvek
