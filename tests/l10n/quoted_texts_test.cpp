/*
 * Pins the English and German wording of messages to a list of literal texts, in both directions.
 * answers() turns a language table into a map from key to sample text, and the first test looks up
 * the rows of kQuoted in the English and the German map. The second test starts from the English
 * samples and demands a row for each key whose area is in kQuotedAreas. So a changed wording fails
 * the first test and a new key in a quoted area fails the second. Rows and tables have to change
 * together.
 */
#include "l10n/app_localizations.h"
#include "l10n/message_samples.h"

#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::Literals::StringLiterals;

namespace {

// One row of expected texts. The rows are filled by position and the three members have the same
// type, so swapping two of them still compiles; the order key, English, German has to be kept. A
// row does not record an area, so a key from outside kQuotedAreas can be listed as well: its texts
// are compared like the others, but nothing demands that the row exists.
struct Quoted
{
    // Has to equal the key of a sample character for character, since it is used for hash lookups.
    // If two rows had the same key, both would be compared with the same sample and would have to
    // carry the same texts.
    QString key;
    // The finished text with the sample values already in it, not a pattern to be filled. A count
    // reads as 1 even where the wording is plural: vsMovieCount gives "1 of 1 movies". Angle
    // brackets show where a text parameter landed, as in "Downloading <label> (1 <word>) →
    // Recordings".
    QString en;
    // Parameters may stand elsewhere than in English: vsDownloadingWhat begins with <label> here,
    // while the English text has "Downloading" before it. Quotation marks, dashes, the
    // one-character ellipsis and line breaks are part of the compared text, so changing them in
    // the row alone makes the test fail.
    QString de;
};

// English and German exactly as the screens show them, answered with the sample values of message_samples:
// every integer 1, every text "<parameter name>".
// clang-format off
const Quoted kQuoted[] = {
    {u"vsAddedOn"_s, u"added <date>"_s, u"hinzugefügt <date>"_s},
    {u"vsFromTime"_s, u"from <position>"_s, u"ab <position>"_s},
    {u"vsHintDesktop"_s, u"Click opens the movie · move the mouse to show the menu"_s, u"Klicken öffnet den Film · Maus bewegen zeigt das Menü"_s},
    {u"vsHintTv"_s, u"OK opens the movie · any key shows the menu"_s, u"OK öffnet den Film · beliebige Taste zeigt das Menü"_s},
    {u"vsLastEpisodeDone"_s, u"Last episode finished."_s, u"Letzte Folge beendet."_s},
    {u"vsMinutesPerEpisode"_s, u"~1 min/episode"_s, u"~1 Min./Folge"_s},
    {u"vsMinutesShort"_s, u"1 min"_s, u"1 Min."_s},
    {u"vsMovieCount"_s, u"1 of 1 movies"_s, u"1 von 1 Filmen"_s},
    {u"vsMoviesInLibrary"_s, u"1 movies in your library (of 1 on TMDB)"_s, u"1 Filme in deiner Bibliothek (von 1 bei TMDB)"_s},
    {u"vsNextPart"_s, u"Next part"_s, u"Nächster Teil"_s},
    {u"vsNo"_s, u"No"_s, u"Nein"_s},
    {u"vsNoEpisodes"_s, u"No episodes found."_s, u"Keine Episoden gefunden."_s},
    {u"vsNoFskMovies"_s, u"No content with a matching age rating.\nThe age-rating analysis may still be running (status line) — or an adult can adjust the age rating/categories in the settings."_s, u"Keine Inhalte mit passender FSK-Freigabe.\nDie FSK-Analyse läuft ggf. noch (Statuszeile) — oder Erwachsene passen FSK/Kategorien in den Einstellungen an."_s},
    {u"vsNoFskSeries"_s, u"No series with a matching age rating.\nThe age-rating analysis may still be running — or an adult can adjust the age rating/categories."_s, u"Keine Serien mit passender FSK-Freigabe.\nDie FSK-Analyse läuft ggf. noch — oder Erwachsene passen FSK/Kategorien an."_s},
    {u"vsNoMoreMovies"_s, u"No more movies in the library."_s, u"Keine weiteren Filme in der Bibliothek."_s},
    {u"vsNoMoviesLoaded"_s, u"No movies loaded yet."_s, u"Noch keine Filme geladen."_s},
    {u"vsPlayFromStart"_s, u"Play from the start"_s, u"Von vorne abspielen"_s},
    {u"vsPublishedOn"_s, u"Published on <date>"_s, u"Veröffentlicht am <date>"_s},
    {u"vsReleasedOn"_s, u"released <date>"_s, u"erschienen <date>"_s},
    {u"vsResetSeriesHistory"_s, u"Reset this series' history"_s, u"Verlauf der Serie zurücksetzen"_s},
    {u"vsResumeAt"_s, u"Resume at <position>"_s, u"Weiter bei <position>"_s},
    {u"vsResumeEpisode"_s, u"Resume: <episode>"_s, u"Weiter ansehen: <episode>"_s},
    {u"vsSearchSeriesHint"_s, u"Search series …"_s, u"Serie suchen …"_s},
    {u"vsSearchTitleHint"_s, u"Search titles …"_s, u"Titel suchen …"_s},
    {u"vsSeason"_s, u"Season"_s, u"Staffel"_s},
    {u"vsSeasonWithCount"_s, u"Season 1 (1)"_s, u"Staffel 1 (1)"_s},
    {u"vsSeriesCount"_s, u"1 of 1 series"_s, u"1 von 1 Serien"_s},
    {u"vsSortAddedDesc"_s, u"Recently added"_s, u"Zuletzt hinzugefügt"_s},
    {u"vsSortRatingDesc"_s, u"Rating"_s, u"Bewertung"_s},
    {u"vsSortReleaseDesc"_s, u"Release date"_s, u"Erscheinungsdatum"_s},
    {u"vsSortYearDesc"_s, u"Year (newest first)"_s, u"Jahr (neueste zuerst)"_s},
    {u"vsStartNowQuestion"_s, u"Start \"<title>\" now?"_s, u"„<title>\" jetzt starten?"_s},
    {u"vsStartOver"_s, u"Start from the beginning"_s, u"Von vorne beginnen"_s},
    {u"vsStartedOn"_s, u"Started on <date>"_s, u"Gestartet am <date>"_s},
    {u"startNewOn"_s, u"New now on"_s, u"Jetzt neu auf"_s},
    {u"vsVodTitle"_s, u"Movies (VOD)"_s, u"Filme (VOD)"_s},
    {u"vsWatchedUntil"_s, u"watched until <position>"_s, u"gesehen bis <position>"_s},
    {u"vsWorkerMetadata"_s, u"Background: metadata (date + age rating) 1 / 1 (one-off — stored permanently)"_s, u"Hintergrund: Metadaten (Datum + FSK) 1 / 1 (einmalig — wird dauerhaft gespeichert)"_s},
    {u"vsYesStart"_s, u"Yes, start"_s, u"Ja, starten"_s},
    {u"vsHiddenCategoriesNote"_s, u"(1 in hidden categories)"_s, u"(1 in ausgeblendeten Kategorien)"_s},
    {u"gemNichtMehrMerken"_s, u"Remove from watchlist"_s, u"Nicht mehr merken"_s},
    {u"gemMerken"_s, u"Save for later"_s, u"Merken"_s},
    {u"vsCancelAndDelete"_s, u"Cancel & delete"_s, u"Abbrechen & löschen"_s},
    {u"vsCancelDownloadBody"_s, u"The incomplete file will be deleted."_s, u"Die unvollständige Datei wird dabei gelöscht."_s},
    {u"vsCancelDownloadTitle"_s, u"Cancel download?"_s, u"Download abbrechen?"_s},
    {u"vsCompleteSeries"_s, u"complete series"_s, u"komplette Serie"_s},
    {u"vsContinueDownload"_s, u"Continue download"_s, u"Weiterladen"_s},
    {u"vsDownload"_s, u"Download"_s, u"Herunterladen"_s},
    {u"vsDownloadEpisode"_s, u"Download episode"_s, u"Folge herunterladen"_s},
    {u"vsDownloadStarted"_s, u"Download started → <path>\nTo stop: tap the record icon again."_s, u"Download gestartet → <path>\nStoppen: erneut auf das Aufnahme-Symbol tippen."_s},
    {u"vsDownloadThisSeason"_s, u"Download this season"_s, u"Diese Staffel herunterladen"_s},
    {u"vsDownloadWholeSeries"_s, u"Download complete series"_s, u"Komplette Serie herunterladen"_s},
    {u"vsDownloadingWhat"_s, u"Downloading <label> (1 <word>) → Recordings"_s, u"<label> wird heruntergeladen (1 <word>) → Aufnahmen"_s},
    {u"vsEpisodePlural"_s, u"episodes"_s, u"Folgen"_s},
    {u"vsSeasonNumber"_s, u"Season 1"_s, u"Staffel 1"_s},
    {u"supStayLoggedIn"_s, u"Stay signed in"_s, u"Angemeldet bleiben"_s},
    {u"supTtl12h"_s, u"12 hours"_s, u"12 Stunden"_s},
    {u"supTtl1d"_s, u"1 day"_s, u"1 Tag"_s},
    {u"supTtl1h"_s, u"1 hour"_s, u"1 Stunde"_s},
    {u"supTtl6h"_s, u"6 hours"_s, u"6 Stunden"_s},
    {u"supTtlSession"_s, u"This session only"_s, u"Nur diese Sitzung"_s},
    {u"supExpirySubtitle"_s, u"Expires <date> • <lastMessage>"_s, u"Ablauf <date> • <lastMessage>"_s},
    {u"supEmpty"_s, u"No messages yet.\nDescribe what you need — we'll reply here."_s, u"Noch keine Nachrichten.\nBeschreibe dein Anliegen — wir melden uns hier."_s},
    {u"supCustomerFallback"_s, u"Customer <id>"_s, u"Kunde <id>"_s},
    {u"supAttachedWith"_s, u"Connected to <name>."_s, u"Verbunden mit <name>."_s},
    {u"supAttached"_s, u"Connected."_s, u"Verbunden."_s},
    {u"supAttachUnknown"_s, u"Code unknown — please check it."_s, u"Code unbekannt — bitte prüfen."_s},
    {u"supAttachIntro"_s, u"Enter your provider's support code. After that, your support requests go straight to them."_s, u"Gib den Support-Code deines Anbieters ein. Danach landet dein Support direkt bei ihm."_s},
    {u"supAttachConnect"_s, u"Connect"_s, u"Verbinden"_s},
    {u"supAttachCodeHint"_s, u"e.g. 7F3KA9QC"_s, u"z. B. 7F3KA9QC"_s},
    {u"supNoServerNoKey"_s, u"No connection to the server — so the key could not be exchanged yet. Open this screen again later."_s, u"Keine Verbindung zum Server — deshalb konnte der Schlüssel noch nicht getauscht werden. Bildschirm später noch einmal öffnen."_s},
    {u"supNoSupportForPlaylist"_s, u"No support is stored for this playlist. Channels, films and how long your access lasts come from the provider of the list — they can only answer here if they use Tolvek themselves. If you have their support code, you can connect to them."_s, u"Zu dieser Wiedergabeliste ist kein Support hinterlegt. Sender, Filme und die Laufzeit deines Zugangs kommen vom Anbieter der Liste — antworten kann er hier nur, wenn er Tolvek selbst nutzt. Hast du seinen Support-Code, kannst du dich mit ihm verbinden."_s},
    {u"supAboutAppItself"_s, u"Is it about Tolvek itself — crashes, controls that hang, wrong display? That belongs in “Report app bug” and reaches us."_s, u"Geht es um Tolvek selbst — Abstürze, hängende Bedienung, falsche Anzeige? Das gehört in „Fehler melden\" und kommt bei uns an."_s},
    {u"supInboxEmpty"_s, u"No customer requests."_s, u"Keine Kundenanfragen."_s},
    {u"supSentDone"_s, u"Transferred! The box is setting itself up now."_s, u"Übertragen! Die Box richtet sich jetzt selbst ein."_s},
    {u"syncNow"_s, u"Sync now"_s, u"Jetzt abgleichen"_s},
    {u"syncNowHint"_s, u"Fetch profiles, history and favourites from your other devices"_s, u"Profile, Verlauf und Favoriten von den anderen Geräten holen"_s},
    {u"supPairApplying"_s, u"Data received — applying it …"_s, u"Daten empfangen — wird übernommen …"_s},
    {u"supPairCodeHint"_s, u"e.g. A2C4 E6G8 K3M5"_s, u"z. B. A2C4 E6G8 K3M5"_s},
    {u"supPairCodeLabel"_s, u"Pairing code"_s, u"Kopplungscode"_s},
    {u"supPairTitle"_s, u"Pair with phone"_s, u"Per Handy koppeln"_s},
    {u"supPairWaiting"_s, u"Waiting for the phone … (<time>)"_s, u"Warte auf das Handy … (<time>)"_s},
    {u"supSendCreds"_s, u"Send account details"_s, u"Zugangsdaten senden"_s},
    {u"supSendTitle"_s, u"Transfer to box"_s, u"An Box übertragen"_s},
    {u"supPairIntro"_s,
     u"Open Tolvek on your phone.\nIn its settings, go to Access → \"Add or change playlist\" → \"Transfer to box\".\nThen scan the code or type it in."_s,
     u"Öffne Tolvek auf deinem Handy.\nGeh dort in den Einstellungen zu Zugang → „Wiedergabeliste hinzufügen oder ändern“ → „An Box übertragen“.\nScanne dann den Code oder tippe ihn ein."_s},
    {u"supSendIntro"_s,
     u"On the box, open the settings and go to Access → \"Add or change playlist\" → \"Pair with phone\".\nThen scan the QR code here or type in the 12-character code."_s,
     u"Öffne auf der Box die Einstellungen und geh zu Zugang → „Wiedergabeliste hinzufügen oder ändern“ → „Per Handy koppeln“.\nScanne dann hier den QR-Code oder tippe den 12-stelligen Code ein."_s},
    {u"radioSortOwn"_s, u"Own order"_s, u"Eigene Reihenfolge"_s},
    {u"radioSortAlpha"_s, u"A to Z"_s, u"A bis Z"_s},
    {u"radioSortQuality"_s, u"Best quality"_s, u"Beste Qualität"_s},
    {u"radioCheckTitle"_s, u"Check stations?"_s, u"Sender prüfen?"_s},
    {u"radioCheckBody"_s, u"Your 1 stations are contacted once to see whether they are still broadcasting. That takes a moment and runs in the background.\n\nNothing is deleted — stations that don't answer are only marked."_s, u"Deine 1 Sender werden einmal angefunkt, um zu sehen, ob sie noch senden. Das dauert einen Moment und läuft im Hintergrund.\n\nEs wird nichts gelöscht — Sender, die nicht antworten, werden nur gekennzeichnet."_s},
    {u"radioCheckNow"_s, u"Check now"_s, u"Jetzt prüfen"_s},
    {u"radioCheckRunning"_s, u"The check is running in the background."_s, u"Die Prüfung läuft im Hintergrund."_s},
    {u"radioCheckStations"_s, u"Check stations"_s, u"Sender prüfen"_s},
    {u"radioAllWithCount"_s, u"All (1)"_s, u"Alle (1)"_s},
    {u"radioEmptyTitle"_s, u"No stations yet"_s, u"Noch keine Sender"_s},
    {u"radioEmptyBody"_s, u"Put together your own station list: search one by one, or take over whole countries and genres. For this, the app searches the open “Radio Browser” directory — only what you pick is saved.\n\nSource: radio-browser.info — an open community directory whose use by apps is expressly permitted."_s, u"Stell dir deine eigene Senderliste zusammen: einzeln suchen, oder ganze Länder und Genres übernehmen. Die App durchsucht dafür das offene Verzeichnis „Radio Browser\" — gespeichert wird nur, was du auswählst.\n\nQuelle: radio-browser.info — ein offenes Gemeinschaftsverzeichnis, dessen Nutzung durch Apps ausdrücklich freigegeben ist."_s},
    {u"radioNoResponse"_s, u"<subtitle>  ·  no longer answers"_s, u"<subtitle>  ·  antwortet nicht mehr"_s},
    {u"radioRemoveFromList"_s, u"Remove from the list"_s, u"Aus der Liste entfernen"_s},
    {u"radioAddedOne"_s, u"“<name>” is now in your list."_s, u"„<name>\" ist jetzt in deiner Liste."_s},
    {u"radioAlreadyInList"_s, u"“<name>” was already in your list."_s, u"„<name>\" war schon in deiner Liste."_s},
    {u"radioTakeAllTitle"_s, u"Take over 1 stations?"_s, u"1 Sender übernehmen?"_s},
    {u"radioTakeAllBody"_s, u"Ones that already exist are not created twice. You can remove them one by one at any time."_s, u"Schon vorhandene werden nicht doppelt angelegt. Entfernen geht jederzeit einzeln."_s},
    {u"radioTakeOver"_s, u"Take over"_s, u"Übernehmen"_s},
    {u"radioTakeAll"_s, u"Take over all"_s, u"Alle übernehmen"_s},
    {u"radioAllAlreadyInList"_s, u"They were all already in your list."_s, u"Alle waren schon in deiner Liste."_s},
    {u"radioTakenOver"_s, u"1 stations taken over — under “<group>”."_s, u"1 Sender übernommen — unter „<group>\"."_s},
    {u"radioSearchDirectory"_s, u"Search the whole directory"_s, u"Im ganzen Verzeichnis suchen"_s},
    {u"radioDirectoryUnreachable"_s, u"The radio directory cannot be reached right now. <error>"_s, u"Das Radioverzeichnis ist gerade nicht erreichbar. <error>"_s},
    {u"radioNothingHere"_s, u"There is nothing here right now."_s, u"Hier steht gerade nichts."_s},
    {u"radioStationCount"_s, u"1 stations"_s, u"1 Sender"_s},
    {u"radioFavorite"_s, u"Favourite"_s, u"Favorit"_s},
    {u"radioInYourList"_s, u"In your list"_s, u"In deiner Liste"_s},
    {u"radioAddToMyStations"_s, u"To my stations"_s, u"Zu meinen Sendern"_s},
    {u"radioStationUnreachable"_s, u"This station cannot be reached right now.\nThe directory is open — stations move or stop broadcasting."_s, u"Dieser Sender ist gerade nicht erreichbar.\nDas Verzeichnis ist offen — Sender ziehen um oder stellen den Betrieb ein."_s},
    {u"radioNoTitleInfo"_s, u"This station does not send any track info."_s, u"Dieser Sender schickt keine Titelangabe mit."_s},
    {u"radioPrevStation"_s, u"Previous station"_s, u"Vorheriger Sender"_s},
    {u"radioNextStation"_s, u"Next station"_s, u"Nächster Sender"_s},
    {u"moreMediathekHint"_s, u"Public broadcaster programmes — no sign-in, free of charge."_s, u"Öffentlich-rechtliche Sendungen — ohne Anmeldung, kostenlos."_s},
    {u"moreRadioHint"_s, u"Thousands of free radio stations. Needs no access."_s, u"Tausende freie Radiosender. Braucht keinen Zugang."_s},
    {u"morePrivateHint"_s, u"Your own films, series and pictures from the device or the network."_s, u"Eigene Filme, Serien und Bilder vom Gerät oder aus dem Netzwerk."_s},
    {u"moreRecordingsHint"_s, u"Recorded programmes and scheduled recordings."_s, u"Aufgenommene Sendungen und geplante Aufnahmen."_s},
    {u"moreSearchHint"_s, u"Searches Movies, Series, Live TV, Private and Recordings in one go."_s, u"Sucht in Filmen, Serien, Live-TV, Privat und Aufnahmen auf einmal."_s},
    {u"setbFoundProfilesTitle"_s, u"1 profile(s) found"_s, u"1 Profil(e) gefunden"_s},
    {u"setbFoundProfilesHint"_s, u"Ticked ones are copied to this device — including history and favourites."_s, u"Angehakte werden auf dieses Gerät geholt — mit Verlauf und Favoriten."_s},
    {u"setbFoundHere"_s, u"Already here · from: <store>"_s, u"Schon hier · aus: <store>"_s},
    {u"setbFoundNew"_s, u"New · from: <store>"_s, u"Neu · aus: <store>"_s},
    {u"setbImportNow"_s, u"Import and sync"_s, u"Holen und abgleichen"_s},
    {u"hilfeSettingsSubtitle"_s, u"Guides on setup, controls and portal"_s, u"Anleitungen zu Einrichtung, Bedienung und Portal"_s},
    {u"hilfeIntro"_s, u"Choose a topic. The guides come from the server and are always up to date."_s, u"Wähle ein Thema. Die Anleitungen kommen vom Server und sind immer auf dem neuesten Stand."_s},
    {u"hilfeEmpty"_s, u"There are no guides in this language yet."_s, u"Für diese Sprache gibt es noch keine Anleitungen."_s},
    {u"hilfeEmptyTopic"_s, u"Nothing has been written on this topic yet."_s, u"Zu diesem Thema steht noch nichts geschrieben."_s},
    {u"hilfeErrorTitle"_s, u"The help could not be loaded."_s, u"Die Hilfe konnte nicht geladen werden."_s},
    {u"hilfeErrorHint"_s, u"Try again in a moment."_s, u"Versuche es gleich noch einmal."_s},
    {u"hilfeErrorNetworkHint"_s, u"The device cannot reach the server. Check the internet connection and try again."_s, u"Das Gerät erreicht den Server nicht. Prüfe die Internetverbindung und versuche es noch einmal."_s},
    {u"hilfeErrorServer"_s, u"The server could not deliver the help."_s, u"Der Server konnte die Hilfe nicht liefern."_s},
    {u"setBenchCodecsTitle"_s, u"What this box can do in hardware"_s, u"Was diese Box in Hardware kann"_s},
    {u"setResetAllKeys"_s, u"Reset all keys"_s, u"Alle Tasten zurücksetzen"_s},
    {u"setRunsUntil"_s, u"Runs until <date>"_s, u"Läuft bis <date>"_s},
    {u"setStatusLine"_s, u"Status: <status>"_s, u"Status: <status>"_s},
    {u"setSubscriptionStatus"_s, u"Subscription status"_s, u"Abo-Status"_s},
    {u"setTmdbActivate"_s, u"Activate"_s, u"Aktivieren"_s},
    {u"shUpdateWaitingTurn"_s, u"New version <version> is here. It is released bit by bit so that not all devices download at once — you will get a message as soon as it is your turn."_s, u"Neue Fassung <version> ist da. Sie wird nach und nach freigegeben, damit nicht alle Geräte gleichzeitig laden — du bekommst eine Meldung, sobald du dran bist."_s},
    {u"shTrailerNotEmbeddable"_s, u"This trailer may not be played inside apps — the rights holder decided that. It runs on YouTube."_s, u"Dieser Trailer darf nicht in Apps abgespielt werden — das hat der Rechteinhaber so festgelegt. In YouTube läuft er."_s},
    {u"shBetaNotReleased"_s, u"Test version — not released yet"_s, u"Testfassung — noch nicht freigegeben"_s},
    {u"shInstallPermissionTitle"_s, u"Permission missing"_s, u"Erlaubnis fehlt"_s},
    {u"shUpdateNotInstalled"_s, u"Update not installed"_s, u"Update nicht installiert"_s},
    {u"liveNotMeasuredYet"_s, u"not measured yet"_s, u"noch nicht gemessen"_s},
    {u"livePickChannelHint"_s, u"Choose a channel — what's on then appears here."_s, u"Sender auswählen — hier steht dann, was läuft."_s},
    {u"livePreviewNotPossible"_s, u"Preview not possible."_s, u"Vorschau nicht möglich."_s},
    {u"liveProgrammeLoading"_s, u"Loading guide …"_s, u"Programm wird geladen …"_s},
    {u"liveNoProgramme"_s, u"No guide available."_s, u"Kein Programm hinterlegt."_s},
    {u"startPrevious"_s, u"Previous"_s, u"Vorheriger"_s},
    {u"startNext"_s, u"Next"_s, u"Nächster"_s},
    {u"notifyExpired"_s, u"Your IPTV access has expired. Please renew."_s, u"Dein IPTV-Zugang ist abgelaufen. Bitte verlängern."_s},
    {u"notifyExpiresToday"_s, u"Your IPTV access expires today."_s, u"Dein IPTV-Zugang läuft heute ab."_s},
    {u"notifyExpiresInDays"_s, u"Your IPTV access expires in 1 days."_s, u"Dein IPTV-Zugang läuft in 1 Tagen ab."_s},
    {u"notifyExpiresInDaysOn"_s, u"Your IPTV access expires in 1 days (<date>)."_s, u"Dein IPTV-Zugang läuft in 1 Tagen ab (<date>)."_s},
    {u"notifyChannelExpiry"_s, u"Subscription expiry"_s, u"Abo-Ablauf"_s},
    {u"notifyChannelExpiryHint"_s, u"Warning when the IPTV access expires soon"_s, u"Warnung, wenn der IPTV-Zugang bald abläuft"_s},
    {u"notifyChannelUpdate"_s, u"Update released"_s, u"Update freigegeben"_s},
    {u"notifyChannelUpdateHint"_s, u"Notice as soon as the update is ready for this device"_s, u"Meldung, sobald das Update für dieses Gerät bereitsteht"_s},
    {u"notifyUpdateReadyTitle"_s, u"Update is released"_s, u"Update ist freigegeben"_s},
    {u"notifyUpdateReadyBody"_s, u"Version <version> can now be installed."_s, u"Fassung <version> kann jetzt installiert werden."_s},
    {u"trackOriginal"_s, u"Original"_s, u"Original"_s},
    {u"liveRecordMinutes"_s, u"1 minutes"_s, u"1 Minuten"_s},
    {u"liveRecordingDefaultTitle"_s, u"Recording"_s, u"Aufnahme"_s},
    {u"playerHevcOhneGpu"_s, u"HEVC video on Windows needs a decoder in the graphics chip. This PC has none, and the app does not decode HEVC in software. Choose a version in H.264."_s, u"HEVC-Video braucht auf Windows einen Decoder im Grafikchip. Dieser PC hat keinen, und die App rechnet HEVC nicht in Software. Wähle eine Fassung in H.264."_s},
};
// clang-format on

// The areas whose every key must appear above.
const QSet<QString> kQuotedAreas{u"vod"_s,   u"downloads"_s, u"support_chat"_s,  u"pairing"_s,
                                 u"radio"_s, u"more"_s,      u"help_settings"_s, u"prompts_live"_s};

// Runs the samples of one table and indexes their texts by key, so that a row of kQuoted can be
// looked up directly. The area of a sample is dropped on the way, and the test that needs it goes
// through answerAll() itself. The returned hash holds its own QString values, which is why callers
// can pass a temporary table such as LEn() and keep using the result after the table is gone.
QHash<QString, QString> answers(const L &table)
{
    // A QHash does not keep the order of insertion. That does no harm, because the caller walks
    // kQuoted and uses the hash for lookups only, so failures still come in the order of the rows.
    QHash<QString, QString> texts;
    // insert() replaces the value of a key that is already present. If a table yielded two samples
    // under one key, only the later text would be compared with the row.
    for (const message_samples::Sample &sample : message_samples::answerAll(table))
        texts.insert(sample.key, sample.text);
    return texts;
}

// Goes from the list to the tables: a row passes when its key has an English sample and both texts
// match. For vsSeasonNumber, the English map has to give "Season 1" and the German one "Staffel
// 1", where the 1 is the sample integer. A sample without a row goes unnoticed here; the next test
// asks for the rows of the quoted areas.
TEST(QuotedTexts, EnglishAndGermanReadExactlyAsQuoted)
{
    // Both maps are built once, before the loop, so the samples are not run again for each row.
    const QHash<QString, QString> en = answers(LEn());
    const QHash<QString, QString> de = answers(LDe());
    for (const Quoted &q : kQuoted) {
        // A key without a sample ends the whole test here, and the rows after it stay unchecked in
        // that run. Without this check, value() would return an empty string, and a removed or
        // renamed key would look like a changed wording. When a message is dropped from the
        // tables, its row has to go too.
        ASSERT_TRUE(en.contains(q.key)) << q.key.toStdString();
        // A mismatch does not stop the loop, so one run can list several changed texts. The
        // comparison is exact and trims nothing: in radioNoResponse the two spaces on either side
        // of the dot count. Both sides are turned into UTF-8 std::string, which gtest prints as
        // readable text, and the key is added to tell which row failed.
        EXPECT_EQ(en.value(q.key).toStdString(), q.en.toStdString()) << q.key.toStdString();
        // The German map is not asked for the key beforehand. An absent key gives an empty string,
        // which still fails here because no row has an empty German text. The English and German
        // checks are separate, so a message changed in both languages is reported twice under the
        // same key.
        EXPECT_EQ(de.value(q.key).toStdString(), q.de.toStdString()) << q.key.toStdString();
    }
}

// Goes the other way, from the samples to the list, so that a message in a quoted area cannot go
// without its wording written down. Suppose the area radio gains a key: the key is printed here
// until kQuoted has a row for it, and from then on the test above compares both texts of that row.
// Areas are matched by their exact name, so one that is renamed in the samples has to be renamed
// in kQuotedAreas too, or its keys are no longer asked for.
TEST(QuotedTexts, EveryKeyOfTheQuotedAreasIsListed)
{
    // Only membership matters, so a set is enough, and a key listed twice in kQuoted simply
    // becomes one entry. It is filled from the rows themselves, which leaves no second list of
    // keys to keep in step.
    QSet<QString> listed;
    for (const Quoted &q : kQuoted)
        listed.insert(q.key);
    // Only the key and the area of a sample are used, not its text, so a single table is walked;
    // the German wording is left to the test above. answers() would not do here, because its map
    // no longer knows the areas.
    for (const message_samples::Sample &sample : message_samples::answerAll(LEn())) {
        // A sample from another area is passed over without a message. Its wording is pinned only
        // if someone has listed it in kQuoted anyway.
        if (kQuotedAreas.contains(sample.area)) {
            // EXPECT instead of ASSERT keeps the loop going, so one run names the missing keys
            // together and their rows can be added in one go.
            EXPECT_TRUE(listed.contains(sample.key)) << sample.key.toStdString();
        }
    }
}

} // namespace
