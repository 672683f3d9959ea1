#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tolvek {

struct VodCategory;

/// Names and categories that child profiles never see.
class AdultFilter
{
public:
    /// Whether `name` looks like adult content ("18+", "FSK 18", "xxx", "erotic" and the like), ignoring case.
    static bool isAdultName(const QString &name);
    /// Whether the provider flags the category as adult or its name looks like adult content.
    static bool isAdultCategory(const VodCategory &category);
    /// The ids of the adult categories of the list, in list order, each once.
    static QStringList adultCategoryIds(const QList<VodCategory> &categories);
};

} // namespace tolvek
