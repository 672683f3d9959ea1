#include "l10n/language.h"

#include <array>
#include <utility>

namespace tolvek {

namespace {

constexpr std::array<QStringView, kLanguageCount> kCodes{u"ar", u"cs", u"da", u"de", u"el", u"en", u"es", u"fi",
                                                         u"fr", u"hi", u"hu", u"it", u"ja", u"ko", u"nb", u"nl",
                                                         u"pl", u"pt", u"ro", u"ru", u"sv", u"tr", u"uk", u"zh"};

// Deprecated two-letter language subtags and their preferred values. Of all deprecated subtags only "mo"
// leads to a catalogue language; the three-letter ones never do, so they can stay as they are.
constexpr std::array<std::pair<QStringView, QStringView>, 5> kDeprecated{
    {{u"in", u"id"}, {u"iw", u"he"}, {u"ji", u"yi"}, {u"jw", u"jv"}, {u"mo", u"ro"}}};

} // namespace

QString languageCode(Language language)
{
    return kCodes[static_cast<size_t>(language)].toString();
}

Qt::LayoutDirection layoutDirection(Language language)
{
    return language == Language::Ar ? Qt::RightToLeft : Qt::LeftToRight;
}

QString normalizedLanguageCode(QStringView localeTag)
{
    localeTag = localeTag.trimmed();
    qsizetype end = 0;
    while (end < localeTag.size() && localeTag[end] != u'-' && localeTag[end] != u'_')
        ++end;
    const QString code = localeTag.left(end).toString().toLower();
    for (const auto &[deprecated, preferred] : kDeprecated) {
        if (code == deprecated)
            return preferred.toString();
    }
    return code;
}

std::optional<Language> catalogueLanguage(QStringView localeTag)
{
    const QString code = normalizedLanguageCode(localeTag);
    for (size_t i = 0; i < kCodes.size(); ++i) {
        if (kCodes[i] == code)
            return static_cast<Language>(i);
    }
    return std::nullopt;
}

} // namespace tolvek
