/*
 * Works out the interface language and hands it on. Codes from a picker, a profile or the store
 * pass the catalogue check before they become the choice, and the language in force is resolved
 * from that choice, the system's tags or English, in this order. A real change emits a signal, on
 * which an attached widget and the layout direction are updated. One mutex guards the choice and
 * the source of system languages.
 */
#include "core/config/locale_controller.h"

#include "l10n/app_localizations.h"

#include <QGuiApplication>
#include <QLocale>
#include <QMutexLocker>
#include <QWidget>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace tolvek {

namespace {

struct LanguageEntry
{
    QStringView code;
    QStringView label;
    // Joined to the code for film metadata. It cannot be derived from the code: "uk" goes with UA,
    // "sv" with SE.
    QStringView region;
};

// In the order language pickers list them.
constexpr std::array<LanguageEntry, 24> kLanguages{{
    {u"de", u"Deutsch", u"DE"},    {u"en", u"English", u"US"},    {u"es", u"Español", u"ES"},
    {u"fr", u"Français", u"FR"},   {u"it", u"Italiano", u"IT"},   {u"pt", u"Português", u"PT"},
    {u"nl", u"Nederlands", u"NL"}, {u"pl", u"Polski", u"PL"},     {u"tr", u"Türkçe", u"TR"},
    {u"ru", u"Русский", u"RU"},    {u"ar", u"العربية", u"SA"},    {u"ro", u"Română", u"RO"},
    {u"el", u"Ελληνικά", u"GR"},   {u"sv", u"Svenska", u"SE"},    {u"da", u"Dansk", u"DK"},
    {u"nb", u"Norsk", u"NO"},      {u"fi", u"Suomi", u"FI"},      {u"cs", u"Čeština", u"CZ"},
    {u"hu", u"Magyar", u"HU"},     {u"uk", u"Українська", u"UA"}, {u"zh", u"中文", u"CN"},
    {u"ja", u"日本語", u"JP"},     {u"ko", u"한국어", u"KR"},     {u"hi", u"हिन्दी", u"IN"},
}};

const LanguageEntry *entryFor(QStringView code)
{
    for (const LanguageEntry &entry : kLanguages) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}

// The catalogue code of a locale tag, or empty when the language is not one of the 24.
QString supportedCode(const QString &localeTag)
{
    const std::optional<Language> language = catalogueLanguage(localeTag);
    return language ? languageCode(*language) : QString();
}

} // namespace

LocaleController &LocaleController::instance()
{
    static LocaleController controller;
    return controller;
}

LocaleController::LocaleController()
    : m_store(std::make_unique<InMemoryLanguageChoiceStore>()),
      m_systemLanguages([] { return QLocale::system().uiLanguages(); })
{}

void LocaleController::setChoiceStore(std::unique_ptr<LanguageChoiceStore> store)
{
    m_store = std::move(store);
}

void LocaleController::setSystemLanguages(std::function<QStringList()> systemLanguages)
{
    QMutexLocker lock(&m_mutex);
    m_systemLanguages = std::move(systemLanguages);
}

void LocaleController::load()
{
    setChoice(m_store->storedLanguage());
}

QString LocaleController::choice() const
{
    QMutexLocker lock(&m_mutex);
    return m_choice;
}

void LocaleController::setChoice(const QString &code)
{
    // An unsupported code becomes the empty choice here, which means following the system.
    const QString next = supportedCode(code);
    {
        QMutexLocker lock(&m_mutex);
        if (next == m_choice)
            return;
        m_choice = next;
    }
    // Emitted after the block above has released the mutex: the slot connected in keepScopeCurrent
    // calls effective(), which locks the same non-recursive mutex and would deadlock.
    emit changed();
}

void LocaleController::storeChoice(const QString &code)
{
    setChoice(code);
    // Reads the choice back instead of passing the argument on, so the store receives the checked
    // code, or an empty text for an unsupported one.
    m_store->storeLanguage(choice());
}

QString LocaleController::resolve(const QStringList &preferred) const
{
    const QString chosen = choice();
    if (!chosen.isEmpty())
        return chosen;
    // The first tag with a catalogue language wins, so an unsupported language followed by a
    // German tag gives "de".
    for (const QString &tag : preferred) {
        const QString code = supportedCode(tag);
        if (!code.isEmpty())
            return code;
    }
    return u"en"_s;
}

QString LocaleController::effective() const
{
    std::function<QStringList()> systemLanguages;
    {
        QMutexLocker lock(&m_mutex);
        // Copied under the lock but called outside it, so the mutex is not held while foreign code
        // runs.
        systemLanguages = m_systemLanguages;
    }
    return resolve(systemLanguages());
}

QString LocaleController::labelFor(const QString &code)
{
    const LanguageEntry *entry = entryFor(code);
    return entry ? entry->label.toString() : code;
}

QStringList LocaleController::pickerLanguages()
{
    QStringList codes;
    for (const LanguageEntry &entry : kLanguages)
        codes.append(entry.code.toString());
    return codes;
}

QString LocaleController::tmdbLanguage() const
{
    const QString code = normalizedLanguageCode(effective());
    const LanguageEntry *entry = entryFor(code);
    // The table supplies the region, so "uk" gives "uk-UA"; a code without an entry repeats itself
    // in capitals.
    return code + u'-' + (entry ? entry->region.toString() : code.toUpper());
}

QString LocaleController::tmdbVideoLanguages() const
{
    const QString code = normalizedLanguageCode(effective());
    return code == u"en" ? u"en,null"_s : code + u",en,null"_s;
}

void LocaleController::keepScopeCurrent(QWidget *root)
{
    const auto apply = [this, root] {
        const QString code = effective();
        // The direction comes first, so that screens re-reading their texts lay them out the new way. It is the
        // application's: dialogs are windows of their own and take it from there, not from the root.
        QGuiApplication::setLayoutDirection(layoutDirection(*catalogueLanguage(code)));
        setLocalizationScope(root, code);
    };
    // Applied once straight away, since the signal reports only later changes.
    apply();
    // With the root as context object, the connection ends when the widget is destroyed, so the
    // captured pointer is not used after that.
    connect(this, &LocaleController::changed, root, apply);
}

} // namespace tolvek
