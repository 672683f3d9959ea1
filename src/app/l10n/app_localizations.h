#pragma once

#include "l10n/language.h"
#include "l10n/message_texts.h"

#include <QString>

#include <optional>

class QWidget;

namespace tolvek {

// The message catalogue: every text the interface shows, in one of the 24 languages. A language object holds
// nothing but its language; the accessors of MessageTexts answer the texts. Objects are cheap values and
// never change, so any number of screens may share or copy one.
class L : public MessageTexts
{
public:
    // The canonical name of the object's language: its two-letter code ("ar" ... "zh").
    QString localeName() const { return languageCode(m_language); }

    // The catalogue of the nearest localisation scope above `widget` (the widget itself included). Screens
    // call it while building and on QEvent::LanguageChange. Without a scope it throws std::logic_error:
    // every screen lives under the interface root, which is a scope.
    static L of(const QWidget *widget);
    // As `of`, but none where no scope is reachable.
    static std::optional<L> tryOf(const QWidget *widget);

protected:
    explicit L(Language language) : MessageTexts(language) {}
};

// The 24 language tables: each is L with its language. One line each keeps the list readable.
// clang-format off
class LAr : public L { public: LAr() : L(Language::Ar) {} };
class LCs : public L { public: LCs() : L(Language::Cs) {} };
class LDa : public L { public: LDa() : L(Language::Da) {} };
class LDe : public L { public: LDe() : L(Language::De) {} };
class LEl : public L { public: LEl() : L(Language::El) {} };
class LEn : public L { public: LEn() : L(Language::En) {} };
class LEs : public L { public: LEs() : L(Language::Es) {} };
class LFi : public L { public: LFi() : L(Language::Fi) {} };
class LFr : public L { public: LFr() : L(Language::Fr) {} };
class LHi : public L { public: LHi() : L(Language::Hi) {} };
class LHu : public L { public: LHu() : L(Language::Hu) {} };
class LIt : public L { public: LIt() : L(Language::It) {} };
class LJa : public L { public: LJa() : L(Language::Ja) {} };
class LKo : public L { public: LKo() : L(Language::Ko) {} };
class LNb : public L { public: LNb() : L(Language::Nb) {} };
class LNl : public L { public: LNl() : L(Language::Nl) {} };
class LPl : public L { public: LPl() : L(Language::Pl) {} };
class LPt : public L { public: LPt() : L(Language::Pt) {} };
class LRo : public L { public: LRo() : L(Language::Ro) {} };
class LRu : public L { public: LRu() : L(Language::Ru) {} };
class LSv : public L { public: LSv() : L(Language::Sv) {} };
class LTr : public L { public: LTr() : L(Language::Tr) {} };
class LUk : public L { public: LUk() : L(Language::Uk) {} };
class LZh : public L { public: LZh() : L(Language::Zh) {} };
// clang-format on

// A new table for the locale's normalised language code; region and script play no part. Throws
// std::invalid_argument naming the locale when the language is not one of the 24.
L lookupL(QStringView localeTag);

// True when the locale's normalised language code is one of the 24.
bool isSupportedLocale(QStringView localeTag);

// Makes `root` a localisation scope whose widgets read the texts of `languageCode`. When the code changes,
// QEvent::LanguageChange goes through the tree so open screens re-read their texts in place.
void setLocalizationScope(QWidget *root, const QString &languageCode);

} // namespace tolvek
