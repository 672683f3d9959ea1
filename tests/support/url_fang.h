#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

/// Takes the addresses handed to the system (install it with `QDesktopServices::setUrlHandler(scheme, &fang,
/// "oeffne")`), so that no browser starts.
class UrlFang : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> geoeffnet;

public Q_SLOTS:
    void oeffne(const QUrl &url) { geoeffnet.append(url); }
};
