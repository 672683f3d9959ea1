#pragma once

#include <QString>

#include <stdexcept>

namespace tolvek {

/// A value of the wrong type (or a number out of range) in a sport data file. One such value rejects the whole
/// file, so the readers of single elements throw it and the calendar catches it for the file.
class SportTypFehler : public std::runtime_error
{
public:
    explicit SportTypFehler(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

} // namespace tolvek
