#pragma once

#include "core/models/vod_category.h"
#include "core/xtream/provider_result.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>

namespace tolvek {

/// Loads the provider's categories of one section, once per call.
using KategorienLader = std::function<QCoro::Task<ProviderResult<QList<VodCategory>>>()>;

/// The categories of `section` ("live", "vod" or "series"), each call on a new provider facade made from the access
/// data of that moment.
KategorienLader anbieterKategorien(QString section);

/// Where a settings page takes the loader of a section from; `anbieterKategorien` in the program.
using KategorienQuelle = std::function<KategorienLader(QString section)>;

/// What a category screen shows for a failed load: the failure's text without credentials or server addresses.
QString kategorienFehlerText(const ProviderError &error);

} // namespace tolvek
