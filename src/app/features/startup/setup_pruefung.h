#pragma once

#include "core/config/source_kind.h"

#include <QString>

namespace tolvek {

class L;

/// What the setup form holds when Next is pressed.
struct SetupEingaben
{
    SourceKind art = SourceKind::xtream;
    QString server;
    QString user;
    QString password;
    QString m3u;
    QString mac;
    /// The brand fixes the server: the server field is not shown.
    bool lockDomain = false;
    /// The line is sealed: the Xtream fields are not shown.
    bool lineVerborgen = false;
};

/// Why a field of the setup form is refused.
enum class SetupFehler {
    keiner,
    serverFehlt,
    serverUnlesbar,
    macFalsch,
    userFehlt,
    passwortFehlt,
    m3uFehlt,
    m3uOhneHttp,
};

/// The finding per field; fields the kind does not show stay `keiner`.
struct SetupPruefung
{
    SetupFehler server = SetupFehler::keiner;
    SetupFehler mac = SetupFehler::keiner;
    SetupFehler user = SetupFehler::keiner;
    SetupFehler password = SetupFehler::keiner;
    SetupFehler m3u = SetupFehler::keiner;

    bool ok() const;
};

/// Checks every field the form shows for its kind, so the user sees all problems at once.
SetupPruefung pruefeSetup(const SetupEingaben &eingaben);

/// The message under a refused field; empty for `keiner`.
QString setupFehlerText(const L &texte, SetupFehler fehler);

} // namespace tolvek
