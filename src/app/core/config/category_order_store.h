#pragma once

#include "core/models/vod_category.h"
#include "core/utils/ordered_map.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tolvek {

class Clock;

/// The user's own order of the categories of each section ("live", "vod", "series") and the categories they
/// hid, per profile, kept in "category_order_<profile id>.json" in the application-support folder. The sync
/// carries these files between devices and merges them section by section by their stamps.
class CategoryOrderStore
{
public:
    explicit CategoryOrderStore(Clock &clock);
    CategoryOrderStore(const CategoryOrderStore &) = delete;
    CategoryOrderStore &operator=(const CategoryOrderStore &) = delete;

    static CategoryOrderStore &instance();

    /// The file of `profileId`; empty when the id is not a safe file-name part ([A-Za-z0-9_-], 1 to 64
    /// characters: ids arrive from other devices) or the application-support folder cannot be had.
    static QString fileFor(const QString &profileId);

    /// Replaces the whole state with the stored one of `profileId`. The profile "default" takes over the single
    /// file of installations that had no profiles when it has none of its own.
    QCoro::Task<> initFor(QString profileId);

    QString profileId() const { return m_profileId; }

    /// `categories` without the hidden ones of `section`, in the stored order.
    QList<VodCategory> apply(const QString &section, const QList<VodCategory> &categories) const;
    /// `categories` in the stored order of `section`: the stored ones by their position, then the others in
    /// their incoming order. Hidden ones stay.
    QList<VodCategory> applyOrderOnly(const QString &section, const QList<VodCategory> &categories) const;
    QSet<QString> hiddenFor(const QString &section) const;

    /// A change made while a load runs waits for it: it then applies to the loaded state and is written with
    /// the file's other sections, instead of alone over them.
    QCoro::Task<> saveOrder(QString section, QStringList ids);
    QCoro::Task<> setHidden(QString section, QString id, bool hidden);

private:
    void clear();
    QCoro::Task<> load(QString profileId);
    QCoro::Task<> loadsDone();
    QCoro::Task<> persist();
    /// Stamps a change of the section, after its last one.
    void stampSection(const QString &section);

    Clock &m_clock;
    QString m_profileId = QStringLiteral("default");
    OrderedMap<QString, QStringList> m_order;
    /// In the order in which the ids were hidden.
    OrderedMap<QString, QStringList> m_hidden;
    QHash<QString, qint64> m_stamps;
    /// Set by `initFor`; empty before.
    QString m_file;
    /// Counts the loads, so that a load overtaken by a later one leaves the state alone.
    quint64 m_loads = 0;
    /// The latest load; finished when none runs.
    QFuture<void> m_loading;
};

} // namespace tolvek
