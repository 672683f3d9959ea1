/*
 * Produces the text that goes into the embedded player page and interprets the text that comes
 * back. The page is a fixed template with its placeholders filled in, a later load request is a
 * one-line script calling a function the template defines, and each incoming message becomes a
 * typed event or nothing. The views come from an installable factory, so nothing here depends on a
 * web engine. The text builders do not test the id themselves; that has to happen before they are
 * called.
 */
#include "features/shared/trailer_view.h"

#include "core/config/tolvek_dio.h"

#include <QRegularExpression>

#include <limits>

#include <nlohmann/json.hpp>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

// A local static is built on first use, so the factory can be installed whatever the order in
// which global objects are initialised.
TrailerView::Fabrik &fabrik()
{
    static TrailerView::Fabrik installiert;
    return installiert;
}

/// JSON that can stand inside a script element: ASCII only, and no "</" that would end the element.
QString skriptJson(const Json &wert)
{
    std::string text = wert.dump(-1, ' ', true);
    // In valid JSON "</" can occur only inside a string, where "\/" reads back as "/", so the
    // value is unchanged: "a</b" becomes "a<\/b". The search resumes three characters on, just
    // past the replacement.
    for (std::size_t i = text.find("</"); i != std::string::npos; i = text.find("</", i + 3))
        text.replace(i, 2, "<\\/");
    return QString::fromStdString(text);
}

Json spielerVariablen(const QString &ursprung)
{
    const std::string origin = ursprung.toStdString();
    // A list of pairs that each start with a string becomes a JSON object, and the ordered type
    // keeps the keys as written here.
    return Json{{"autoplay", 1},
                {"mute", 0},
                {"cc_lang_pref", "en"},
                {"cc_load_policy", 1},
                {"color", "white"},
                {"controls", 1},
                {"disablekb", 1},
                {"enablejsapi", 1},
                {"fs", 0},
                {"hl", "en"},
                {"iv_load_policy", 1},
                {"loop", 0},
                {"modestbranding", "1"},
                {"origin", origin},
                {"widget_referrer", origin},
                {"playsinline", 1},
                {"rel", 0}};
}

// The player waits for the bridge and for the video site's script; events that come before the bridge are
// held back, a load request that comes before the player is ready is kept until it is.
constexpr auto kVorlage = R"(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<link rel="icon" href="data:,">
<style>
html, body { margin: 0; padding: 0; width: 100%; height: 100%; background: #000; overflow: hidden; }
iframe { position: absolute; top: 0; left: 0; width: 100%; height: 100%; border: 0;
  pointer-events: {{POINTER_EVENTS}}; }
</style>
</head>
<body data-platform="{{PLATFORM_HTML}}">
<div id="{{ID_HTML}}"></div>
<script>
(function () {
  var name = {{ID_JSON}};
  var bridge = null, held = [], player = null, ready = false, wanted = null;
  function post(message) {
    var text = JSON.stringify(message);
    if (bridge) bridge.post(text); else held.push(text);
  }
  new QWebChannel(qt.webChannelTransport, function (channel) {
    bridge = channel.objects[name];
    held.forEach(function (text) { bridge.post(text); });
    held = [];
  });
  window.tolvekLoad = function (id) {
    if (ready) player.loadVideoById({videoId: id}); else wanted = id;
  };
  window.onYouTubeIframeAPIReady = function () {
    player = new YT.Player(name, {
      width: '100%', height: '100%', host: {{HOST_JSON}}, playerVars: {{VARS_JSON}},
      events: {
        onReady: function () {
          ready = true;
          post({event: 'ready'});
          if (wanted !== null) { player.loadVideoById({videoId: wanted}); wanted = null; }
        },
        onStateChange: function (e) { post({event: 'state', value: e.data}); },
        onError: function (e) { post({event: 'error', value: e.data}); }
      }
    });
  };
  var api = document.createElement('script');
  api.src = 'https://www.youtube.com/iframe_api';
  document.head.appendChild(api);
})();
</script>
</body>
</html>
)";

} // namespace

void TrailerView::setFabrik(Fabrik neue)
{
    fabrik() = std::move(neue);
}

TrailerView *TrailerView::erzeugen(const QString &videoId, QWidget *parent)
{
    // An empty std::function would throw when called, hence the test. An installed factory may
    // return nullptr too, so callers have to handle that either way.
    return fabrik() ? fabrik()(videoId, parent) : nullptr;
}

// Accepts 1 to 32 characters: "a_b-9" passes, while an empty id, one with a space and one of 33
// characters fail.
bool istTrailerVideoId(const QString &videoId)
{
    // Anchored as a whole: "$" alone would let a final line break through.
    static const QRegularExpression muster(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{1,32}")));
    return muster.match(videoId).hasMatch();
}

QString trailerSeitenUrsprung()
{
    return herstellerServer() + QStringLiteral("/embed/");
}

// For "abc" this gives "Youtubeabc", which the page uses as the element's id, as the player's
// target and as the key of its bridge object, so all three must come from here.
QString trailerElementId(const QString &videoId)
{
    return QStringLiteral("Youtube") + videoId;
}

QString trailerSeitenHtml(const QString &videoId, const QString &ursprung)
{
    const QString id = trailerElementId(videoId);
    const QString platform = QStringLiteral("linux");
    QString html = QString::fromUtf8(kVorlage);
    // The id goes in twice because markup and script need different escaping; the JSON form brings
    // its own quotes. The replacements run one after another over the whole text, so a value must
    // not contain a later placeholder; a valid id has no braces.
    html.replace(QStringLiteral("{{ID_HTML}}"), id.toHtmlEscaped())
        .replace(QStringLiteral("{{POINTER_EVENTS}}"), QStringLiteral("initial"))
        .replace(QStringLiteral("{{PLATFORM_HTML}}"), platform.toHtmlEscaped())
        .replace(QStringLiteral("{{ID_JSON}}"), skriptJson(id.toStdString()))
        .replace(QStringLiteral("{{HOST_JSON}}"), skriptJson(ursprung.toStdString()))
        .replace(QStringLiteral("{{VARS_JSON}}"), skriptJson(spielerVariablen(ursprung)));
    return html;
}

// For "abc" the result is tolvekLoad("abc"); and it works only after the page's own script has
// defined that function.
QString trailerLadeSkript(const QString &videoId)
{
    return QStringLiteral("tolvekLoad(%1);").arg(skriptJson(videoId.toStdString()));
}

std::optional<TrailerEreignis> leseTrailerEreignis(const QString &nachricht)
{
    // With exceptions turned off, malformed text yields a discarded value, which is not an object
    // and so fails the next test. The key is looked for before it is read, because reading a
    // missing key of a constant object is undefined.
    const Json json = Json::parse(nachricht.toStdString(), nullptr, false);
    if (!json.is_object() || !json.contains("event") || !json["event"].is_string())
        return std::nullopt;
    const std::string art = json["event"].get<std::string>();
    // "ready" must stand alone: a message that also carries a value is dropped.
    if (art == "ready")
        return json.size() == 1 ? std::optional(TrailerEreignis{TrailerEreignis::Art::bereit}) : std::nullopt;
    if (art != "state" && art != "error")
        return std::nullopt;
    // Exactly the two keys, and an integer: 1.0 counts as a floating-point number and is refused.
    if (json.size() != 2 || !json.contains("value") || !json["value"].is_number_integer())
        return std::nullopt;
    // Read as 64 bits so that the range can be tested before narrowing: 2147483648 is refused
    // instead of wrapping to a negative int.
    const auto wert = json["value"].get<std::int64_t>();
    if (wert < std::numeric_limits<int>::min() || wert > std::numeric_limits<int>::max())
        return std::nullopt;
    return TrailerEreignis{art == "state" ? TrailerEreignis::Art::zustand : TrailerEreignis::Art::fehler, int(wert)};
}

} // namespace tolvek
