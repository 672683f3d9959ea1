#include "l10n/app_localizations.h"
#include "l10n/message_values.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tolvek;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

struct Case
{
    QString language;
    std::function<QString(const L &)> text;
    QString expected;
};

void expectAll(const std::vector<Case> &cases)
{
    for (const Case &c : cases)
        EXPECT_EQ(c.text(lookupL(c.language)), c.expected) << c.language.toStdString();
}

TEST(LanguageTemplates, CountsKeepPlainDigitsAndTheirLanguagesOrder)
{
    const auto movies = [](qint64 shown, qint64 loaded) {
        return [=](const L &l) { return l.vsMovieCount(shown, loaded); };
    };
    const auto series = [](const L &l) { return l.vsSeriesCount(3, 10); };
    expectAll({
        {u"en"_s, movies(1, 1), u"1 of 1 movies"_s},
        {u"de"_s, movies(1, 1), u"1 von 1 Filmen"_s},
        {u"en"_s, movies(12345, 20000), u"12345 of 20000 movies"_s},
        {u"ar"_s, movies(12345, 20000), u"12345 من 20000 فيلم"_s},
        {u"ja"_s, movies(3, 10), u"10本中3本の映画"_s},
        {u"ko"_s, movies(3, 10), u"영화 10편 중 3편"_s},
        {u"hi"_s, movies(3, 10), u"10 में से 3 फ़िल्में"_s},
        {u"ja"_s, series, u"10件中3件のシリーズ"_s},
        {u"ko"_s, series, u"시리즈 10개 중 3개"_s},
        {u"hi"_s, series, u"10 में से 3 सीरीज़"_s},
        {u"fr"_s, series, u"3 sur 10 séries"_s},
    });
}

TEST(LanguageTemplates, ResumeLineIsBuiltFromTheHandedPosition)
{
    const auto resume = [](std::chrono::milliseconds position) {
        return
            [=](const L &l) { return l.vsResumeEpisode(u"S01E04 Pilot "_s + l.vsFromTime(messagePosition(position))); };
    };
    expectAll({
        {u"en"_s, resume(12min + 30s), u"Resume: S01E04 Pilot from 12:30"_s},
        {u"de"_s, resume(1h + 2min + 3s), u"Weiter ansehen: S01E04 Pilot ab 1:02:03"_s},
        {u"en"_s, [](const L &l) { return l.vsResumeAt(messagePosition(59min + 59s)); }, u"Resume at 59:59"_s},
        {u"en"_s, [](const L &l) { return l.vsResumeAt(messagePosition(1h)); }, u"Resume at 1:00:00"_s},
    });
}

TEST(LanguageTemplates, StartQuestionQuotesTheTitleUnchanged)
{
    const auto question = [](const L &l) { return l.vsStartNowQuestion(u"Teil \"2\""_s); };
    expectAll({
        {u"en"_s, question, u"Start \"Teil \"2\"\" now?"_s},
        {u"de"_s, question, u"„Teil \"2\"\" jetzt starten?"_s},
    });
}

TEST(LanguageTemplates, DownloadNoticesKeepLabelCountWordAndTheArrowOfTheirScript)
{
    const auto season = [](const L &l) { return l.vsDownloadingWhat(l.vsSeasonNumber(2), 2, l.vsEpisodePlural()); };
    expectAll({
        {u"en"_s, season, u"Downloading Season 2 (2 episodes) → Recordings"_s},
        {u"de"_s, season, u"Staffel 2 wird heruntergeladen (2 Folgen) → Aufnahmen"_s},
        {u"ja"_s, season, u"シーズン2 をダウンロード中（2 エピソード）→ 録画"_s},
        {u"hu"_s, season, u"2. évad letöltése (2 epizód) → Felvételek"_s},
        {u"tr"_s, season, u"2. sezon indiriliyor (2 bölüm) → Kayıtlar"_s},
        {u"zh"_s, season, u"正在下载 第 2 季（2 集）→ 录制"_s},
        {u"ar"_s, season, u"جارٍ تنزيل الموسم 2 (2 حلقات) ← التسجيلات"_s},
        {u"en"_s, [](const L &l) { return l.vsDownloadStarted(u"/home/ana/Видео/Mein Film.mkv"_s); },
         u"Download started → /home/ana/Видео/Mein Film.mkv\nTo stop: tap the record icon again."_s},
        {u"ar"_s, [](const L &l) { return l.vsDownloadStarted(u"/x"_s).section(u'\n', 0, 0); }, u"بدأ التنزيل ← /x"_s},
    });
}

TEST(LanguageTemplates, SupportTextsPutDateAndNameWhereTheirLanguageWantsThem)
{
    const auto expiry = [](const QString &last) {
        return [=](const L &l) { return l.supExpirySubtitle(messageDateShort(QDate(2027, 2, 1)), last); };
    };
    const auto connected = [](const L &l) { return l.supAttachedWith(u"Acme"_s); };
    expectAll({
        {u"en"_s, expiry(u"Hello"_s), u"Expires 1.2.2027 • Hello"_s},
        {u"en"_s, expiry(QString()), u"Expires 1.2.2027 • "_s},
        {u"tr"_s, expiry(u"Selam"_s), u"1.2.2027 tarihinde sona eriyor • Selam"_s},
        {u"zh"_s, expiry(u"你好"_s), u"1.2.2027 到期 • 你好"_s},
        {u"hi"_s, expiry(u"नमस्ते"_s), u"1.2.2027 को खत्म • नमस्ते"_s},
        {u"de"_s, [](const L &l) { return l.supCustomerFallback(u"ab12"_s); }, u"Kunde ab12"_s},
        {u"ko"_s, connected, u"Acme과(와) 연결되었습니다."_s},
        {u"ja"_s, connected, u"Acme に接続しました。"_s},
        {u"zh"_s, connected, u"已连接到 Acme。"_s},
        {u"tr"_s, connected, u"Acme ile bağlandı."_s},
    });
}

TEST(LanguageTemplates, PairingWaitShowsTheCountdown)
{
    const auto waiting = [](const L &l) { return l.supPairWaiting(messageCountdown(63s)); };
    expectAll({
        {u"en"_s, waiting, u"Waiting for the phone … (1:03)"_s},
        {u"ja"_s, waiting, u"スマホを待っています…（1:03）"_s},
        {u"zh"_s, waiting, u"正在等待手机……（1:03）"_s},
    });
}

} // namespace
