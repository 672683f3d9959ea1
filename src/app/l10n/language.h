#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace tolvek {

// The 24 languages of the message catalogue, in the order their codes are tested.
enum class Language : quint8 {
    Ar,
    Cs,
    Da,
    De,
    El,
    En,
    Es,
    Fi,
    Fr,
    Hi,
    Hu,
    It,
    Ja,
    Ko,
    Nb,
    Nl,
    Pl,
    Pt,
    Ro,
    Ru,
    Sv,
    Tr,
    Uk,
    Zh
};
inline constexpr size_t kLanguageCount = 24;

// The two-letter code of a catalogue language ("ar" ... "zh").
QString languageCode(Language language);

// The direction the interface is laid out in for a language: right to left for Arabic.
Qt::LayoutDirection layoutDirection(Language language);

// The language subtag of a locale tag ("fr-CA", "de_DE", "zh-Hant-TW"), lower case, with a deprecated
// subtag replaced by its preferred value ("mo" -> "ro", "iw" -> "he"). Anything else stays as it is; in
// particular "no" is not turned into "nb".
QString normalizedLanguageCode(QStringView localeTag);

// The catalogue language of a locale tag, by its normalised language code; none when unsupported.
std::optional<Language> catalogueLanguage(QStringView localeTag);

} // namespace tolvek
