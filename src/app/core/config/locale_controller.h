#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace tolvek {

// Where the installation's language choice ("appLanguage") is kept: a language code, empty for none. The
// settings store provides the real one; until it is connected the choice lives in memory.
class LanguageChoiceStore
{
public:
    virtual ~LanguageChoiceStore() = default;
    virtual QString storedLanguage() const = 0;
    virtual void storeLanguage(const QString &code) = 0;
};

// The plain default of LanguageChoiceStore: keeps the code in memory only.
class InMemoryLanguageChoiceStore final : public LanguageChoiceStore
{
public:
    QString storedLanguage() const override { return m_code; }
    void storeLanguage(const QString &code) override { m_code = code; }

private:
    QString m_code;
};

// The language in force: the explicit choice when there is one, else the first supported system language,
// else English. Language codes are plain texts ("de"); an empty choice means "follow the system".
class LocaleController : public QObject
{
    Q_OBJECT

public:
    static LocaleController &instance();

    void setChoiceStore(std::unique_ptr<LanguageChoiceStore> store);
    // The system's preferred locale tags, most preferred first; QLocale's by default.
    void setSystemLanguages(std::function<QStringList()> systemLanguages);

    // Takes the choice from the store. Called once at start-up after the settings are loaded.
    void load();

    // The explicit choice: one of the 24 codes, or empty. Safe to read from any thread.
    QString choice() const;
    // Sets the choice (a profile's language or the stored one). A code outside the 24, "no" included, is no
    // choice: a stale code from a profile or a remote configuration must not break the interface.
    void setChoice(const QString &code);
    // Sets the choice and keeps it in the store (the installation's language picker).
    void storeChoice(const QString &code);

    // The language in force for the given preferred locale tags (used when there is no choice).
    QString resolve(const QStringList &preferred) const;
    // The language in force for the system's preferred languages.
    QString effective() const;

    // Native name of a language; an unknown code answers itself.
    static QString labelFor(const QString &code);
    // The catalogue languages in the order language pickers list them.
    static QStringList pickerLanguages();
    // "<code>-<region>" of the language in force, for the film-metadata service (de-DE, en-US).
    QString tmdbLanguage() const;
    // The video languages asked of the film-metadata service: "en,null" or "<code>,en,null".
    QString tmdbVideoLanguages() const;

    // Keeps `root` a localisation scope of the language in force, so open screens follow every change, and the
    // application's layout direction that of the language (right to left for Arabic).
    void keepScopeCurrent(QWidget *root);

signals:
    // The choice changed.
    void changed();

private:
    LocaleController();

    mutable QMutex m_mutex;
    QString m_choice;
    std::unique_ptr<LanguageChoiceStore> m_store;
    std::function<QStringList()> m_systemLanguages;
};

} // namespace tolvek
