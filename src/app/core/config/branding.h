#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolvek {

class AppSettings;

/// The brand this build is delivered for: its name and look, the provider's fixed server addresses and how
/// they are shown, a default film-metadata key and the update channel. Read once at start-up from the
/// application asset; whatever cannot be read keeps the unbranded product's value.
class Branding
{
public:
    static Branding &instance();

    /// Reads the asset (tests pass another file); never fails.
    QCoro::Task<void> load(QString file = kAsset);

    QString appName = kProductName;
    QString tagline = kProductTagline;
    QString hiddenDomain;
    QStringList hiddenDomains;
    /// One stored display form per address of `hiddenDomains`.
    QStringList domainShow;
    qint64 resellerId = 0;
    bool lockDomain = false;
    bool hasLogo = false;
    bool hasBackground = false;
    QString accent;
    QString tmdb;
    bool glass = false;
    QString font;
    QString updateSection;

    /// The font family of the brand name; nothing for the theme's font.
    std::optional<QString> fontFamily() const;

    static inline const QString kAsset = QStringLiteral(":/assets/branding.json");
    static inline const QString kProductName = QStringLiteral("Tolvek");
    static inline const QString kProductTagline = QStringLiteral("Dein Fernsehen. Deine Listen.");

private:
    void read(const QByteArray &text);
};

/// Takes the brand's defaults into the settings at start-up: its film-metadata key while the settings have
/// no usable one, its accent (with its glass flag, in memory) while the settings' accent is empty, and its
/// fixed server addresses when it locks them.
QCoro::Task<void> applyBrandingDefaults(const Branding &branding, AppSettings &settings);

} // namespace tolvek
