/*
 * Checks the finished wording of translated messages by handing values to message methods and
 * comparing the returned text character by character. Exact wordings are rows of language code,
 * callable and expected string that go through expectAll, which looks up the language, runs the
 * callable on it and compares. Rules that must hold in each language run in a loop over the
 * language list instead, often followed by a few exact rows as anchors. Dates, positions and
 * countdowns are turned into text by the messageXxx helpers first, so those rows pin the helper
 * output and the template together. The tests share no mutable state and do not depend on running
 * order.
 */
#include "l10n/app_localizations.h"
#include "l10n/message_samples.h"
#include "l10n/message_values.h"

#include <QRegularExpression>
#include <QSet>
#include <QVariant>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace tolvek;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

// One row of an expectation table. The text is held as a callable rather than a string, so a
// single lambda can serve many rows and is run against whichever language the row names.
struct Case
{
    // The code handed to lookupL, and also the hint printed when the row fails.
    QString language;
    // std::function lets plain lambdas and capturing ones, which all have different types, stand
    // in the same vector. The argument is a reference that is only good during the call, so a
    // callable must return its text and keep nothing of it.
    std::function<QString(const L &)> text;
    // The complete text including blanks, quotation marks and punctuation. A doubled or trailing
    // blank in it is deliberate in several rows, so do not tidy these strings.
    QString expected;
};

// Runs each row to the end even when an earlier one fails, because EXPECT_EQ records the failure
// and goes on. The reported source position is the one inside this helper for all rows, so the
// appended language code and the printed texts are what lead back to the row.
void expectAll(const std::vector<Case> &cases)
{
    // Both sides are turned into std::string so that GoogleTest prints them as readable text in a
    // failure message.
    for (const Case &c : cases)
        EXPECT_EQ(c.text(lookupL(c.language)).toStdString(), c.expected.toStdString()) << c.language.toStdString();
}

// Returns one object per language in the order of the Language enumerators. Tests loop directly
// over the returned temporary, which the range-based for keeps alive until the loop ends.
std::vector<L> allLanguages()
{
    // The vector holds its own copies, so references taken in a loop over it stay valid for the
    // whole loop.
    std::vector<L> tables;
    // Turns each index from 0 to kLanguageCount - 1 into an enumerator. This relies on the
    // enumerators being numbered from 0 without gaps. When the count grows, the new language joins
    // every loop over this list and has to meet the rules checked there.
    for (size_t i = 0; i < kLanguageCount; ++i)
        tables.push_back(lookupL(languageCode(static_cast<Language>(i))));
    return tables;
}

// Counts must come out as bare digits: 12345 stays 12345, with no group separator and no
// Arabic-Indic digits in the Arabic row.
TEST(LanguageTemplates, CountsKeepPlainDigitsAndTheirLanguagesOrder)
{
    // The inner lambda captures by value because it is called later, in expectAll, when the
    // parameters of the outer lambda no longer exist. A capture by reference would dangle there.
    // The other factories of this shape in the tests copy their arguments for the same reason.
    const auto movies = [](qint64 shown, qint64 loaded) {
        return [=](const L &l) { return l.vsMovieCount(shown, loaded); };
    };
    const auto series = [](const L &l) { return l.vsSeriesCount(3, 10); };
    // The arguments are always passed as shown, then loaded, and the language decides which is
    // written first: (3, 10) reads "3 sur 10" in French but puts the 10 in front in Japanese,
    // Korean and Hindi. The rows for (1, 1) pin that English and German keep the plural noun even
    // for one.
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

// The resume line is assembled from two messages: vsFromTime renders the position phrase, which is
// glued to the episode label and handed to vsResumeEpisode as one value.
TEST(LanguageTemplates, ResumeLineIsBuiltFromTheHandedPosition)
{
    // The blank after "Pilot" belongs to the handed label. Since vsFromTime is appended directly,
    // "S01E04 Pilot " plus "from 12:30" gives a single blank, and a phrase that began with its own
    // blank would give two.
    const auto resume = [](std::chrono::milliseconds position) {
        return
            [=](const L &l) { return l.vsResumeEpisode(u"S01E04 Pilot "_s + l.vsFromTime(messagePosition(position))); };
    };
    // The rows sit on both sides of the hour. 59 min 59 s reads 59:59, while exactly one hour
    // becomes 1:00:00, where the hour appears and minutes and seconds are padded to two digits. 1
    // h 2 min 3 s therefore reads 1:02:03.
    expectAll({
        {u"en"_s, resume(12min + 30s), u"Resume: S01E04 Pilot from 12:30"_s},
        {u"de"_s, resume(1h + 2min + 3s), u"Weiter ansehen: S01E04 Pilot ab 1:02:03"_s},
        {u"en"_s, [](const L &l) { return l.vsResumeAt(messagePosition(59min + 59s)); }, u"Resume at 59:59"_s},
        {u"en"_s, [](const L &l) { return l.vsResumeAt(messagePosition(1h)); }, u"Resume at 1:00:00"_s},
    });
}

// Quotation marks inside the title are neither escaped nor swapped for those of the language. The
// title ends in a straight quote and the template closes with another, so two of them stand side
// by side in the expected text.
TEST(LanguageTemplates, StartQuestionQuotesTheTitleUnchanged)
{
    const auto question = [](const L &l) { return l.vsStartNowQuestion(u"Teil \"2\""_s); };
    expectAll({
        {u"en"_s, question, u"Start \"Teil \"2\"\" now?"_s},
        {u"de"_s, question, u"„Teil \"2\"\" jetzt starten?"_s},
    });
}

// Label, count and noun are separate values here, and the label itself comes from vsSeasonNumber
// of the same language. That is why the season may read "Season 2", "2. évad" or "第 2 季" inside
// otherwise similar sentences.
TEST(LanguageTemplates, DownloadNoticesKeepLabelCountWordAndTheArrowOfTheirScript)
{
    // Label and noun are fetched from the object being tested, never from a fixed language, so a
    // row cannot mix two languages.
    const auto season = [](const L &l) { return l.vsDownloadingWhat(l.vsSeasonNumber(2), 2, l.vsEpisodePlural()); };
    // Arabic differs in two ways: the arrow points left, in reading direction, and two episodes
    // are written as one dual word without the digit 2. The path rows show that a file path with
    // blanks and Cyrillic letters passes through unchanged. The section call with a line break
    // keeps the first line, leaving the stop hint out of that comparison.
    expectAll({
        {u"en"_s, season, u"Downloading Season 2 (2 episodes) → Recordings"_s},
        {u"de"_s, season, u"Staffel 2 wird heruntergeladen (2 Folgen) → Aufnahmen"_s},
        {u"ja"_s, season, u"シーズン2 をダウンロード中（2 エピソード）→ 録画"_s},
        {u"hu"_s, season, u"2. évad letöltése (2 epizód) → Felvételek"_s},
        {u"tr"_s, season, u"2. sezon indiriliyor (2 bölüm) → Kayıtlar"_s},
        {u"zh"_s, season, u"正在下载 第 2 季（2 集）→ 录制"_s},
        {u"ar"_s, season, u"جارٍ تنزيل الموسم 2 (حلقتان) ← التسجيلات"_s},
        {u"en"_s, [](const L &l) { return l.vsDownloadStarted(u"/home/ana/Видео/Mein Film.mkv"_s); },
         u"Download started → /home/ana/Видео/Mein Film.mkv\nTo stop: tap the record icon again."_s},
        {u"ar"_s, [](const L &l) { return l.vsDownloadStarted(u"/x"_s).section(u'\n', 0, 0); }, u"بدأ التنزيل ← /x"_s},
    });
}

// The date and the last message are values whose place depends on the language: English puts its
// verb before the date, while Turkish, Chinese and Hindi begin with the date.
TEST(LanguageTemplates, SupportTextsPutDateAndNameWhereTheirLanguageWantsThem)
{
    // messageDateShort writes day and month without padding, so 1 February 2027 is 1.2.2027 in
    // each row, whatever the language. The last message is captured as a copy of the QString.
    const auto expiry = [](const QString &last) {
        return [=](const L &l) { return l.supExpirySubtitle(messageDateShort(QDate(2027, 2, 1)), last); };
    };
    const auto connected = [](const L &l) { return l.supAttachedWith(u"Acme"_s); };
    // An empty last message leaves the separator and its blank at the end, as in "Expires 1.2.2027
    // • ". The template does not drop the separator by itself, so a caller that wants it gone has
    // to deal with that.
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

// The countdown is formatted before it reaches the template. 63 seconds are 1 minute and 3
// seconds, and the seconds are padded, which gives 1:03. Japanese and Chinese set it in full-width
// parentheses without a blank before them.
TEST(LanguageTemplates, PairingWaitShowsTheCountdown)
{
    const auto waiting = [](const L &l) { return l.supPairWaiting(messageCountdown(63s)); };
    expectAll({
        {u"en"_s, waiting, u"Waiting for the phone … (1:03)"_s},
        {u"ja"_s, waiting, u"スマホを待っています…（1:03）"_s},
        {u"zh"_s, waiting, u"正在等待手机……（1:03）"_s},
    });
}

// A recording length stays in minutes however long it is: 90 and 120 are not turned into hours by
// liveRecordMinutes. Hours appear only through libdurationHoursMinutes, which receives them as a
// separate value.
TEST(LanguageTemplates, RecordingDurationsPutTheNumberFirst)
{
    const auto hoursMinutes = [](qint64 hours, qint64 minutes) {
        return [=](const L &l) { return l.libdurationHoursMinutes(hours, minutes); };
    };
    // Walks all languages by index, as allLanguages does, and requires the number to open the text
    // in each of them.
    for (size_t i = 0; i < kLanguageCount; ++i) {
        const L l = lookupL(languageCode(static_cast<Language>(i)));
        // Korean attaches the unit to the number, as in "90분". For the others this method must put
        // a blank between them, Japanese included, although libdurationHoursMinutes writes
        // Japanese without blanks.
        const QString separator = l.localeName() == u"ko"_s ? QString() : u" "_s;
        for (const qint64 minutes : {30, 45, 60, 90, 120}) {
            const QString text = l.liveRecordMinutes(minutes);
            // The separator becomes part of the expected beginning, so for 90 the text must start
            // with "90 " or, in Korean, with "90". Any grouping or localised digit would break the
            // match.
            const QString number = QString::number(minutes) + separator;
            // The length comparison makes sure that something follows the number. Without it a
            // translation consisting of the bare number would pass.
            EXPECT_TRUE(text.startsWith(number) && text.size() > number.size())
                << l.localeName().toStdString() << " " << text.toStdString();
        }
    }
    // Zero is written out instead of being left away: one hour and no minutes reads "1 h 0 min",
    // and a length of zero minutes reads "0 min".
    expectAll({
        {u"ko"_s, [](const L &l) { return l.liveRecordMinutes(90); }, u"90분"_s},
        {u"en"_s, [](const L &l) { return l.liveRecordMinutes(120); }, u"120 minutes"_s},
        {u"en"_s, hoursMinutes(1, 0), u"1 h 0 min"_s},
        {u"de"_s, hoursMinutes(1, 0), u"1 Std 0 Min"_s},
        {u"ja"_s, hoursMinutes(1, 0), u"1時間0分"_s},
        {u"zh"_s, hoursMinutes(2, 5), u"2 小时 5 分钟"_s},
        {u"en"_s, [](const L &l) { return l.libdurationMinutes(0); }, u"0 min"_s},
        {u"ko"_s, [](const L &l) { return l.libdurationMinutes(59); }, u"59분"_s},
    });
}

// The day count comes before the date in each of these languages, and the date stands in
// parentheses at its side.
TEST(LanguageTemplates, ExpiryNoticeKeepsDaysBeforeTheDate)
{
    // messageDate pads day and month, so 5 March 2026 is 05.03.2026. This differs from
    // messageDateShort, and the two cannot be exchanged without changing the expected texts.
    const auto expiry = [](qint64 days) {
        return [=](const L &l) { return l.notifyExpiresInDaysOn(days, messageDate(QDate(2026, 3, 5))); };
    };
    // English keeps "1 days" for a count of one. Japanese and Chinese use full-width parentheses,
    // Korean the ordinary ones. The version rows check that 1.20.0 is inserted as text with all
    // its points.
    expectAll({
        {u"en"_s, expiry(1), u"Your IPTV access expires in 1 days (05.03.2026)."_s},
        {u"ja"_s, expiry(3), u"IPTV アカウントはあと 3 日で期限切れになります（05.03.2026）。"_s},
        {u"zh"_s, expiry(3), u"你的 IPTV 使用权将在 3 天后到期（05.03.2026）。"_s},
        {u"ko"_s, expiry(3), u"IPTV 이용 기간이 3일 후 만료됩니다(05.03.2026)."_s},
        {u"ko"_s, [](const L &l) { return l.notifyUpdateReadyBody(u"1.20.0"_s); },
         u"1.20.0 버전을 지금 설치할 수 있습니다."_s},
        {u"tr"_s, [](const L &l) { return l.notifyUpdateReadyBody(u"1.20.0"_s); },
         u"1.20.0 sürümü artık kurulabilir."_s},
    });
}

// An empty version removes only the version. The blanks on either side of its place stay, so two
// of them meet in the result.
TEST(LanguageTemplates, UpdateNoticeKeepsTheSpacesAroundAnEmptyVersion)
{
    // Cutting at the first full stop isolates the first sentence only because the version is empty
    // in that row; with 2.0 the cut would fall inside the number. The Korean row therefore splits
    // at blanks and keeps fields 0 to 3, its first four words.
    expectAll({
        {u"en"_s, [](const L &l) { return l.shUpdateWaitingTurn(QString()).section(u'.', 0, 0); },
         u"New version  is here"_s},
        {u"ko"_s, [](const L &l) { return l.shUpdateWaitingTurn(u"2.0"_s).section(u' ', 0, 3); },
         u"새 버전 2.0이(가) 나왔습니다."_s},
        {u"de"_s, [](const L &l) { return l.notifyUpdateReadyBody(QString()); },
         u"Fassung  kann jetzt installiert werden."_s},
    });
}

// Collects lines whose count, source, date or status value moves with the language, and whose
// colon follows local habit: a blank before it in French, a full-width one in Japanese and
// Chinese.
TEST(LanguageTemplates, FoundProfilesAndAccountLinesFollowTheirLanguage)
{
    // The title does not choose between singular and plural. English writes "profile(s)", while
    // Czech and Russian put the number behind a colon, so the noun need not agree with it.
    const auto found = [](qint64 count) { return [=](const L &l) { return l.setbFoundProfilesTitle(count); }; };
    const auto here = [](const L &l) { return l.setbFoundHere(u"Cloud"_s); };
    const auto until = [](const L &l) { return l.setRunsUntil(messageDate(QDate(2026, 3, 5))); };
    const auto status = [](const QString &value) { return [=](const L &l) { return l.setStatusLine(value); }; };
    // An empty status leaves "Status: " with its trailing blank. The status word itself is not
    // translated here: "Active" comes back as handed in French and Japanese too.
    expectAll({
        {u"en"_s, found(1), u"1 profile(s) found"_s},
        {u"cs"_s, found(1), u"Nalezeno profilů: 1"_s},
        {u"ru"_s, found(3), u"Найдено профилей: 3"_s},
        {u"ja"_s, found(3), u"プロフィールが3件見つかりました"_s},
        {u"zh"_s, found(3), u"找到 3 个用户档案"_s},
        {u"fr"_s, here, u"Déjà ici · de : Cloud"_s},
        {u"ja"_s, here, u"すでにあります · 取得元：Cloud"_s},
        {u"zh"_s, [](const L &l) { return l.setbFoundNew(u"Cloud"_s); }, u"新的 · 来自：Cloud"_s},
        {u"en"_s, until, u"Runs until 05.03.2026"_s},
        {u"tr"_s, until, u"05.03.2026 tarihine kadar geçerli"_s},
        {u"hi"_s, until, u"05.03.2026 तक मान्य"_s},
        {u"ko"_s, until, u"05.03.2026까지 이용 가능"_s},
        {u"fr"_s, status(u"Active"_s), u"Statut : Active"_s},
        {u"ja"_s, status(u"Active"_s), u"ステータス：Active"_s},
        {u"en"_s, status(QString()), u"Status: "_s},
    });
}

// In each language the station count must precede the group name, and the name must come back
// exactly as it went in.
TEST(LanguageTemplates, RadioNoticesNameTheCountBeforeTheGroupAndKeepValuesAsTheyAre)
{
    // The name holds quotation marks and a brace pair that looks like a template parameter. Both
    // have to survive, which shows that an inserted value is not searched for parameters again.
    const QString group = u"Suche: \"Jazz\" {x}"_s;
    for (size_t i = 0; i < kLanguageCount; ++i) {
        const L l = lookupL(languageCode(static_cast<Language>(i)));
        const QString text = l.radioTakenOver(1234, group);
        // Both values must be present before their order means anything: indexOf gives -1 for a
        // missing text, so a lost count would satisfy the less-than check that follows.
        EXPECT_TRUE(text.contains(u"1234"_s) && text.contains(group)) << text.toStdString();
        EXPECT_LT(text.indexOf(u"1234"_s), text.indexOf(group)) << text.toStdString();
    }
    // radioNoResponse only appends its notice to the handed details. With empty details the
    // separator stays, so the text opens with two blanks and a dot. A station name in a foreign
    // script is quoted with the marks of the message language, not with those of the name.
    expectAll({
        {u"en"_s, [](const L &l) { return l.radioNoResponse(QString()); }, u"  ·  no longer answers"_s},
        {u"ar"_s, [](const L &l) { return l.radioAddedOne(u"إذاعة الشرق"_s); },
         u"أصبحت «إذاعة الشرق» الآن في قائمتك."_s},
        {u"en"_s, [](const L &l) { return l.radioAddedOne(u"東京ラジオ"_s); }, u"“東京ラジオ” is now in your list."_s},
        {u"ja"_s, [](const L &l) { return l.radioNoResponse(u"128 kbit/s  ·  MP3  ·  日本"_s); },
         u"128 kbit/s  ·  MP3  ·  日本  ·  応答がありません"_s},
        {u"de"_s, [](const L &l) { return l.radioStationCount(12000); }, u"12000 Sender"_s},
    });
}

// A seek step of 60 must open with the number, followed by a blank and the unit, or by the unit
// directly in Japanese and Korean.
TEST(LanguageTemplates, SeekStepPutsTheNumberFirstAndJapaneseAndKoreanAttachTheUnit)
{
    for (const L &l : allLanguages()) {
        // Marks the two languages whose unit is attached to the number.
        const bool attached = l.localeName() == u"ja"_s || l.localeName() == u"ko"_s;
        const QString text = l.vsSeekPerTick(60);
        // Position 2 is the character right after "60". In "60 s/step" it is a blank and attached
        // is false, in "60秒/ステップ" it is no blank and attached is true, and both times the two
        // sides differ, so the check passes. The length test has to come first, since it keeps
        // at(2) from reading beyond a text that is too short.
        EXPECT_TRUE(text.startsWith(u"60"_s) && text.size() > 3 && (text.at(2) == u' ') != attached)
            << l.localeName().toStdString() << " " << text.toStdString();
    }
    const auto seek = [](const L &l) { return l.vsSeekPerTick(60); };
    expectAll({
        {u"en"_s, seek, u"60 s/step"_s},
        {u"de"_s, seek, u"60 s/Takt"_s},
        {u"ja"_s, seek, u"60秒/ステップ"_s},
        {u"ko"_s, seek, u"60초/단계"_s},
    });
}

// Sorts the languages into three groups by the place of the application name: at the start, in the
// middle, or at the end, which is the rule for every language not listed.
TEST(LanguageTemplates, WelcomeLinePutsTheNameWhereItsLanguageWantsIt)
{
    // A language belongs in at most one of the two sets. A new language that ends with the name
    // needs no entry.
    const QSet<QString> nameFirst{u"hi"_s, u"ja"_s, u"ko"_s, u"tr"_s};
    // Here an ending or a further word follows the name, as in "Tolvek-sovellukseen", so the name
    // is neither first nor last.
    const QSet<QString> nameInside{u"fi"_s, u"hu"_s};
    const QString name = u"Tolvek"_s;
    for (const L &l : allLanguages()) {
        const QString text = l.shWelcomeTo(name);
        const QString code = l.localeName();
        const bool first = text.startsWith(name);
        const bool last = text.endsWith(name);
        // Compares the observed position with the expected group in both directions. For Finnish,
        // first is false and last is false, and the inside set makes the expected last false too.
        // The count of 1 rules out a text that repeats the name.
        EXPECT_TRUE(text.count(name) == 1 && first == nameFirst.contains(code) &&
                    last == !(nameFirst.contains(code) || nameInside.contains(code)))
            << code.toStdString() << " " << text.toStdString();
    }
    // An empty name keeps the blank before its place, so the line ends in "Welcome to " instead of
    // being trimmed.
    const auto welcome = [](const QString &value) { return [=](const L &l) { return l.shWelcomeTo(value); }; };
    expectAll({
        {u"en"_s, welcome(QString()), u"Welcome to "_s},
        {u"de"_s, welcome(QString()), u"Willkommen bei "_s},
        {u"fi"_s, welcome(name), u"Tervetuloa Tolvek-sovellukseen"_s},
        {u"hu"_s, welcome(name), u"Üdvözlünk a(z) Tolvek alkalmazásban"_s},
        {u"ja"_s, welcome(name), u"Tolvek へようこそ"_s},
    });
}

// Address and error text come from outside the translation and must close the line untouched, so
// nothing such as a full stop may follow them.
TEST(LanguageTemplates, ServerLabelAndCastErrorEndWithTheirValue)
{
    // The address contains colons of its own. The check below therefore looks for the separator
    // and the address together at the end, instead of searching for a colon.
    const QString server = u"http://tv.example:8080"_s;
    // Braces and German quotation marks in the error text must come through as they are.
    const QString error = u"HTTP 404: {x} „nicht gefunden“"_s;
    for (const L &l : allLanguages()) {
        const QString code = l.localeName();
        // Picks the separator by language: French sets a blank before and after the colon,
        // Japanese and Chinese use one full-width colon without blanks, and the rest write a colon
        // and a blank.
        const QString colon = code == u"fr"_s ? u" : "_s : code == u"ja"_s || code == u"zh"_s ? u"："_s : u": "_s;
        const QString label = l.shServerLabel(server);
        // The length comparison demands a label in front of the separator, so a translation
        // reduced to the colon and the address fails.
        EXPECT_TRUE(label.endsWith(colon + server) && label.size() > colon.size() + server.size())
            << code.toStdString() << " " << label.toStdString();
        const QString cast = l.shCastLoadFailed(error);
        EXPECT_TRUE(cast.endsWith(error) && cast.count(error) == 1) << code.toStdString() << " " << cast.toStdString();
    }
    // The French row passes another message, shNotSet, as the value. The label accepts any text,
    // and the parentheses in the result belong to that message.
    expectAll({
        {u"en"_s, [](const L &l) { return l.shServerLabel(u"x"_s); }, u"Server: x"_s},
        {u"de"_s, [](const L &l) { return l.shServerLabel(u"x"_s); }, u"Server: x"_s},
        {u"fr"_s, [](const L &l) { return l.shServerLabel(l.shNotSet()); }, u"Serveur : (non défini)"_s},
    });
}

// Profile names are quoted in the template, not by the caller. Both the marks and the place of the
// name change with the language.
TEST(LanguageTemplates, ProfileNamesAreQuotedInTheirLanguagesMarksAndOrder)
{
    // The bare label must read the same in every language, so a translation may not replace or
    // decorate it.
    for (const L &l : allLanguages())
        EXPECT_EQ(l.shPin().toStdString(), "PIN") << l.localeName().toStdString();
    const auto pin = [](const L &l) { return l.shPinForProfile(u"Ana"_s); };
    const auto remove = [](const QString &name) { return [=](const L &l) { return l.setbDeleteProfileTitle(name); }; };
    const auto newPin = [](const QString &name) { return [=](const L &l) { return l.setbNewPinFor(name); }; };
    const auto maxAge = [](const QString &name) { return [=](const L &l) { return l.setbMaxFskFor(name); }; };
    // Empty names show the marks alone. French keeps one blank on each side of the name, so two
    // blanks remain between its marks. Names with their own straight quotes or a brace pair are
    // inserted as they are. The marks can differ between messages of one language: Turkish writes
    // “Ana” in the delete question but straight quotes in the age line. Do not derive the expected
    // marks from the language code alone.
    expectAll({
        {u"en"_s, pin, u"PIN for \"Ana\""_s},
        {u"de"_s, pin, u"PIN für \"Ana\""_s},
        {u"fi"_s, pin, u"Profiilin ”Ana” PIN"_s},
        {u"hu"_s, pin, u"„Ana” profil PIN-kódja"_s},
        {u"hi"_s, pin, u"“Ana” का PIN"_s},
        {u"ja"_s, pin, u"「Ana」の PIN"_s},
        {u"ko"_s, pin, u"‘Ana’의 PIN"_s},
        {u"tr"_s, pin, u"“Ana” için PIN"_s},
        {u"zh"_s, pin, u"“Ana”的 PIN"_s},
        {u"en"_s, remove(QString()), u"Delete profile \"\"?"_s},
        {u"de"_s, remove(QString()), u"Profil \"\" löschen?"_s},
        {u"ar"_s, remove(QString()), u"حذف ملف التعريف «»؟"_s},
        {u"el"_s, remove(QString()), u"Διαγραφή του προφίλ «»;"_s},
        {u"ru"_s, remove(QString()), u"Удалить профиль «»?"_s},
        {u"uk"_s, remove(QString()), u"Видалити профіль «»?"_s},
        {u"fr"_s, remove(QString()), u"Supprimer le profil «  » ?"_s},
        {u"hu"_s, remove(QString()), u"Törlöd a(z) „” profilt?"_s},
        {u"pl"_s, remove(QString()), u"Usunąć profil „”?"_s},
        {u"ro"_s, remove(QString()), u"Ștergi profilul „”?"_s},
        {u"ja"_s, remove(QString()), u"プロフィール「」を削除しますか？"_s},
        {u"zh"_s, remove(QString()), u"删除用户档案“”？"_s},
        {u"tr"_s, remove(u"Ana"_s), u"“Ana” profili silinsin mi?"_s},
        {u"en"_s, remove(u"Say \"hi\" {name}"_s), u"Delete profile \"Say \"hi\" {name}\"?"_s},
        {u"en"_s, newPin(u"Say \"hi\""_s), u"New PIN for \"Say \"hi\"\""_s},
        {u"ru"_s, newPin(u"Say \"hi\""_s), u"Новый PIN-код для «Say \"hi\"»"_s},
        {u"ja"_s, newPin(u"Say \"hi\""_s), u"「Say \"hi\"」の新しいPIN"_s},
        {u"hu"_s, newPin(u"Ana"_s), u"Új PIN a „Ana” profilhoz"_s},
        {u"de"_s, maxAge(u"Ana"_s), u"Maximale FSK für \"Ana\""_s},
        {u"fr"_s, maxAge(u"Ana"_s), u"Classification d’âge maximale pour « Ana »"_s},
        {u"tr"_s, maxAge(QString()), u"\"\" için en yüksek yaş sınırı"_s},
    });
}

// Progress is always passed as done, then total, while Hindi and Korean write the total first.
TEST(LanguageTemplates, CollectionProgressAndDailyLimitKeepPlainDigitsInTheirOrder)
{
    const auto progress = [](qint64 done, qint64 total) {
        return [=](const L &l) { return l.setTmdbCollectProgress(done, total); };
    };
    // With 0 and 0 the sentence still stands, and no percentage or other quotient is derived from
    // the values. The form of the separator is also fixed: Finnish writes "3/12000" without
    // blanks, Chinese sets a blank on both sides, and Korean adds its counter to both numbers.
    expectAll({
        {u"en"_s, progress(0, 0), u"0 of 0"_s},
        {u"hi"_s, progress(0, 0), u"0 में से 0"_s},
        {u"ko"_s, progress(0, 0), u"0개 중 0개"_s},
        {u"en"_s, progress(3, 12000), u"3 of 12000"_s},
        {u"de"_s, progress(3, 12000), u"3 von 12000"_s},
        {u"hi"_s, progress(3, 12000), u"12000 में से 3"_s},
        {u"ko"_s, progress(3, 12000), u"12000개 중 3개"_s},
        {u"fi"_s, progress(3, 12000), u"3/12000"_s},
        {u"zh"_s, progress(3, 12000), u"3 / 12000"_s},
        {u"ar"_s, progress(3, 12000), u"3 من 12000"_s},
    });
    // Both values sit between fixed text in every language: a translation must not open or close with them.
    const QString until = u"05.03.2026 14:30"_s;
    for (const L &l : allLanguages()) {
        // Both texts go through the same check, though one carries a count and the other a date.
        for (const QString &text : {l.dlLimitReached(1000), l.setMetaProviderPaused(until)}) {
            // Chooses the value to look for by what the text contains. If the paused notice lost
            // its date, the search would fall back to 1000, find nothing, and the position check
            // would fail as it should.
            const QString value = text.contains(until) ? until : u"1000"_s;
            const qsizetype at = text.indexOf(value);
            // A position above 0 excludes both a value at the very start and the -1 of a missing
            // one. In English the 1000 stands at position 26, and 26 + 4 is still below the
            // length, so fixed text follows as well.
            EXPECT_TRUE(at > 0 && at + value.size() < text.size()) << text.toStdString();
        }
    }
    // Cutting at the full stop, or at the danda in Hindi, keeps the first sentence only. The
    // Arabic row shows that a negative limit is written with its sign and is not clamped to zero.
    expectAll({
        {u"en"_s, [](const L &l) { return l.dlLimitReached(1000); },
         u"This account can download 1000 items per day. Today's are used up — it continues tomorrow."_s},
        {u"ar"_s, [](const L &l) { return l.dlLimitReached(-3).section(u'.', 0, 0); },
         u"يمكن لهذا الحساب تنزيل -3 عناصر يوميًا"_s},
        {u"hi"_s, [](const L &l) { return l.dlLimitReached(1000).section(u'।', 0, 0); },
         u"इस खाते से रोज़ 1000 आइटम डाउनलोड किए जा सकते हैं"_s},
    });
}

// The time is handed over as text and only wrapped. German adds "Uhr" inside the parentheses, so
// that word belongs in the template and not in the value. Japanese and Chinese use full-width
// parentheses, the French row the ordinary ones.
TEST(LanguageTemplates, ScheduledRecordingShowsTheTimeInItsLanguagesParentheses)
{
    const auto schedule = [](const L &l) { return l.liveScheduleRecordingAt(u"20:15"_s); };
    expectAll({
        {u"en"_s, schedule, u"Schedule recording (20:15)"_s},
        {u"de"_s, schedule, u"Aufnahme planen (20:15 Uhr)"_s},
        {u"ja"_s, schedule, u"録画を予約（20:15）"_s},
        {u"zh"_s, schedule, u"预约录制（20:15）"_s},
        {u"fr"_s, schedule, u"Programmer l’enregistrement (20:15)"_s},
    });
}

// Long texts are not compared word for word. These checks pin the parts a translation must not
// lose: the bullet lines, the address and the proper names.
TEST(LanguageTemplates, LongHintsKeepTheirNamesAddressAndBulletLines)
{
    // Counts a line break, two blanks, the bullet and two more blanks as one unit. A bullet with
    // other spacing, or one that opens the text without a line break, is not counted.
    const auto bullets = [](const QString &text) { return text.count(u"\n  •  "_s); };
    for (const L &l : allLanguages()) {
        const std::string code = l.localeName().toStdString();
        // Exact numbers, so both a dropped and an added bullet line fail. Changing the number of
        // points in the hint means changing it in every language and here.
        EXPECT_EQ(bullets(l.setTmdbExplainer()), 3) << code;
        EXPECT_EQ(bullets(l.shDnsHint()), 4) << code;
        // The blank in front is part of the search, so the address has to stand as a word of its
        // own.
        EXPECT_TRUE(l.shDnsHint().contains(u" 1.1.1.1"_s)) << code;
        // The application name is required exactly twice, so a translation that replaces one
        // mention with a pronoun fails.
        EXPECT_TRUE(l.shInstallPermissionBody().contains(u"Android"_s) &&
                    l.shInstallPermissionBody().count(u"Tolvek"_s) == 2)
            << code;
        EXPECT_TRUE(l.trailerOkText().contains(u"YouTube"_s) && l.trailerOkText().contains(u"Google Ireland Limited"_s))
            << code;
        EXPECT_TRUE(l.setTmdbHeading().contains(u"TMDB"_s) && l.setTmdbKeyLabel().contains(u"TMDB"_s)) << code;
    }
}

// Where the number closes the line, the text for one age must equal the text for another with only
// the digits exchanged.
TEST(LanguageTemplates, AgeRatingPutsTheNumberWhereItsLanguageWantsIt)
{
    for (const L &l : allLanguages()) {
        // Korean and Polish write words after the number, so the rule about the ending cannot hold
        // for them. The exact rows at the end cover both.
        if (l.localeName() == u"ko"_s || l.localeName() == u"pl"_s)
            continue;
        // Age 0 serves as the pattern. It is also an edge case in its own right, since zero must
        // be printed and not treated as "no rating".
        const QString zero = l.setbFskValue(0);
        EXPECT_TRUE(zero.endsWith(u" 0"_s) && zero.size() > 2) << zero.toStdString();
        // Removing the last character of "Age rating 0" leaves "Age rating ", and adding 16 must
        // give the real text for 16. This shows that the wording does not depend on the age.
        EXPECT_EQ(l.setbFskValue(16).toStdString(), (zero.chopped(1) + u"16"_s).toStdString());
    }
    const auto fsk = [](qint64 age) { return [=](const L &l) { return l.setbFskValue(age); }; };
    expectAll({
        {u"en"_s, fsk(0), u"Age rating 0"_s},
        {u"en"_s, fsk(16), u"Age rating 16"_s},
        {u"de"_s, fsk(0), u"FSK 0"_s},
        {u"de"_s, fsk(16), u"FSK 16"_s},
        {u"ko"_s, fsk(0), u"0세 이상"_s},
        {u"ko"_s, fsk(16), u"16세 이상"_s},
        {u"pl"_s, fsk(0), u"Od 0 lat"_s},
        {u"pl"_s, fsk(16), u"Od 16 lat"_s},
    });
}

// The text must be one fixed pattern for every count, in contrast to messages that pick a plural
// form. It is proved by taking the text for one recognisable number and swapping that number for
// others.
TEST(LanguageTemplates, SyncResultWritesTheCountOnceWithoutChoosingAPluralForm)
{
    // A long number without repeated digits cannot be confused with other digits in the sentence.
    // It would also expose group separators, since "987,654,321" no longer contains it.
    const QString marker = u"987654321"_s;
    for (const L &l : allLanguages()) {
        const QString pattern = l.setbSyncDoneProfiles(marker.toLongLong());
        // Exactly one occurrence is what makes the replacement below valid: with two, both would
        // be exchanged.
        EXPECT_EQ(pattern.count(marker), 1) << pattern.toStdString();
        // These counts fall into different plural classes in languages such as Russian or Polish,
        // so a form chosen by count would show up as a mismatch.
        for (const qint64 count : {0, 1, 2, 5, 22, 1000}) {
            // Works on a copy, because replace changes the string in place and the pattern is
            // needed again for the next count. For 22 the English pattern becomes "Sync complete —
            // 22 profile(s).".
            EXPECT_EQ(l.setbSyncDoneProfiles(count).toStdString(),
                      QString(pattern).replace(marker, QString::number(count)).toStdString());
        }
    }
    const auto done = [](qint64 count) { return [=](const L &l) { return l.setbSyncDoneProfiles(count); }; };
    // The first value is the number added, the second the new total. With (1, 3) English reads "1
    // profile(s) added — now 3.".
    const auto added = [](qint64 count, qint64 total) {
        return [=](const L &l) { return l.setbSyncProfilesAdded(count, total); };
    };
    expectAll({
        {u"en"_s, done(0), u"Sync complete — 0 profile(s)."_s},
        {u"en"_s, done(1), u"Sync complete — 1 profile(s)."_s},
        {u"en"_s, done(2), u"Sync complete — 2 profile(s)."_s},
        {u"de"_s, done(0), u"Abgleich fertig — 0 Profil(e)."_s},
        {u"de"_s, done(1), u"Abgleich fertig — 1 Profil(e)."_s},
        {u"de"_s, done(2), u"Abgleich fertig — 2 Profil(e)."_s},
        {u"pl"_s, done(2), u"Synchronizacja zakończona — profili: 2."_s},
        {u"ru"_s, done(2), u"Синхронизация завершена — профилей: 2."_s},
        {u"uk"_s, done(2), u"Синхронізацію завершено — профілів: 2."_s},
        {u"ja"_s, done(2), u"同期が完了しました — プロフィール 2 件。"_s},
        {u"ko"_s, done(2), u"동기화 완료 — 프로필 2개."_s},
        {u"en"_s, added(1, 3), u"1 profile(s) added — now 3."_s},
        {u"de"_s, added(1, 3), u"1 Profil(e) dazugekommen — jetzt 3."_s},
        {u"pl"_s, added(2, 5), u"Dodano profile: 2 — teraz 5."_s},
        {u"ru"_s, added(1, 3), u"Добавлено профилей: 1 — всего 3."_s},
        {u"ja"_s, added(1, 3), u"プロフィールを1件追加しました — 現在3件。"_s},
    });
}

// The argument has no influence on the result: the message names the same default folder for the
// usual name, for another name and for an empty one. A caller cannot use it to announce a
// different folder.
TEST(LanguageTemplates, DefaultRecordingsFolderIsNamedWhicheverFolderIsPassed)
{
    for (const L &l : allLanguages()) {
        const QString text = l.setRecordingsDefaultPath(u"IPTV-Aufnahmen"_s);
        EXPECT_TRUE(text.contains(u"Downloads/IPTV-Aufnahmen"_s)) << text.toStdString();
        // The braces in the passed name would also show up if the argument reached the text after
        // all.
        EXPECT_EQ(l.setRecordingsDefaultPath(u"Andere {x}"_s), text);
        EXPECT_EQ(l.setRecordingsDefaultPath(QString()), text);
    }
}

// The names must sit between two sentences: one ends in a colon before them, and a full stop after
// them closes the list before the next sentence starts.
TEST(LanguageTemplates, KidsProtectionGapPutsTheNamesBetweenItsTwoSentences)
{
    const QString names = u"Anna, Ben"_s;
    for (const L &l : allLanguages()) {
        const QString code = l.localeName();
        // Japanese and Chinese use full-width punctuation, which carries its own space and so
        // takes no blank after the colon.
        const bool fullWidth = code == u"ja"_s || code == u"zh"_s;
        const QString colon = fullWidth ? u"："_s : u": "_s;
        // The sentence end is a full-width stop in Japanese and Chinese, a danda in Hindi and a
        // full stop elsewhere.
        const QString stop = fullWidth ? u"。"_s : code == u"hi"_s ? u"।"_s : u"."_s;
        const QString text = l.kinderschutzLueckeText(names);
        // Searches for colon, names and stop as one piece. In English that is ": Anna, Ben.", so
        // an extra word or blank between the parts fails.
        EXPECT_TRUE(text.contains(colon + names + stop)) << text.toStdString();
        // Excludes the two degenerate layouts: a text that begins with the colon has lost its
        // first sentence, and one that ends right after the names has lost its second.
        EXPECT_FALSE(text.startsWith(colon) || text.endsWith(names + stop)) << text.toStdString();
    }
    const auto gap = [](const L &l) { return l.kinderschutzLueckeText(u"Anna"_s); };
    expectAll({
        {u"en"_s, gap,
         u"From the kids profile, you can switch to these profiles without a PIN, and from there into the settings: "
         u"Anna. Give them a PIN to close that route."_s},
        {u"ja"_s, gap,
         u"キッズプロフィールから PIN なしでこれらのプロフィールに切り替えられ、そこから設定にも入れます：Anna。"
         u"PIN を設定すると、この経路は閉じられます。"_s},
    });
}

// The version closes the line, and the blank before it belongs to the template.
TEST(LanguageTemplates, VersionLineKeepsTheBlankBeforeAnEmptyVersion)
{
    for (const L &l : allLanguages()) {
        // The text for an empty version is the label with its blank, "Version " in English. It
        // serves as the prefix for the check with a real version.
        const QString empty = l.shVersion(QString());
        EXPECT_TRUE(empty.endsWith(u' ') && empty.size() > 1) << empty.toStdString();
        // Plain concatenation must give the same result, so no language may put a word or mark
        // after the version or change the label when one is present.
        EXPECT_EQ(l.shVersion(u"1.20.0"_s), empty + u"1.20.0"_s);
    }
    expectAll({
        {u"en"_s, [](const L &l) { return l.shVersion(QString()); }, u"Version "_s},
        {u"ja"_s, [](const L &l) { return l.shVersion(u"1.20.0"_s); }, u"バージョン 1.20.0"_s},
    });
}

// Singular and plural words are separate messages, and this pins in which languages they coincide.
TEST(LanguageTemplates, SingleEpisodeWordEqualsThePluralOnlyWhereItsLanguageCountsThatWay)
{
    // A language belongs here when one word serves for one and for many.
    const QStringList samePlural{u"da"_s, u"hi"_s, u"hu"_s, u"ja"_s, u"ko"_s, u"sv"_s, u"tr"_s, u"zh"_s};
    for (const L &l : allLanguages()) {
        // Compares two truth values, so it works both ways: a listed language must use the same
        // word twice, and an unlisted one must not. Copying the plural into the singular by
        // mistake is therefore noticed.
        EXPECT_EQ(l.vsEpisodeSingular() == l.vsEpisodePlural(), samePlural.contains(l.localeName()))
            << l.localeName().toStdString();
    }
    // The singular word is passed twice, as the label of the download and as the noun behind the
    // count. In German the label opens the sentence, "Folge wird heruntergeladen", and the noun
    // returns in the parentheses.
    const auto one = [](const L &l) { return l.vsDownloadingWhat(l.vsEpisodeSingular(), 1, l.vsEpisodeSingular()); };
    expectAll({
        {u"en"_s, one, u"Downloading episode (1 episode) → Recordings"_s},
        {u"de"_s, one, u"Folge wird heruntergeladen (1 Folge) → Aufnahmen"_s},
    });
}

// Width and height are joined by the multiplication sign, not by the letter x that
// setBenchImageValue uses. The two look alike but do not compare equal.
TEST(LanguageTemplates, CodecLimitWritesBothSidesInPlainDigitsAroundTheMultiplicationSign)
{
    // Only these languages open with the size. The others have to put words in front.
    const QSet<QString> numbersFirst{u"hi"_s, u"ja"_s, u"tr"_s};
    for (const L &l : allLanguages()) {
        const QString text = l.codecUpTo(3840, 2160);
        EXPECT_TRUE(text.contains(u"3840×2160"_s)) << text.toStdString();
        // Equality of two truth values catches both errors: a listed language that starts with a
        // word and an unlisted one that starts with the number.
        EXPECT_EQ(text.startsWith(u"3840×2160"_s), numbersFirst.contains(l.localeName())) << text.toStdString();
    }
    const auto uhd = [](const L &l) { return l.codecUpTo(3840, 2160); };
    expectAll({
        {u"en"_s, uhd, u"up to 3840×2160"_s},
        {u"de"_s, uhd, u"bis 3840×2160"_s},
        {u"ja"_s, uhd, u"3840×2160 まで"_s},
        {u"tr"_s, uhd, u"3840×2160 çözünürlüğe kadar"_s},
    });
}

// Title and time are handed in the same order everywhere, while the sentence in two languages
// turns them round.
TEST(LanguageTemplates, ScheduledRecordingPutsTheTimeFirstOnlyInHindiAndKorean)
{
    const QSet<QString> timeFirst{u"hi"_s, u"ko"_s};
    for (const L &l : allLanguages()) {
        const QString text = l.liveRecordingScheduled(u"Tatort"_s, u"20:15"_s);
        // This must be an ASSERT. If one of the texts were missing, its position would be -1 and
        // the order check after it would judge nonsense. The price is that the test stops at the
        // first language that fails here.
        ASSERT_TRUE(text.contains(u"Tatort"_s) && text.contains(u"20:15"_s)) << text.toStdString();
        EXPECT_EQ(text.indexOf(u"20:15"_s) < text.indexOf(u"Tatort"_s), timeFirst.contains(l.localeName()))
            << text.toStdString();
    }
    // An empty title leaves its surroundings in place: two blanks in "scheduled:  at 20:15", and
    // in Korean a blank before the full stop.
    const auto untitled = [](const L &l) { return l.liveRecordingScheduled(QString(), u"20:15"_s); };
    expectAll({
        {u"en"_s, untitled, u"Recording scheduled:  at 20:15. The app has to stay open for this."_s},
        {u"de"_s, untitled, u"Aufnahme geplant:  um 20:15 Uhr. Die App muss dazu geöffnet bleiben."_s},
        {u"hi"_s, [](const L &l) { return l.liveRecordingScheduled(u"Tatort"_s, u"20:15"_s); },
         u"रिकॉर्डिंग शेड्यूल की गई: 20:15 बजे Tatort। इसके लिए ऐप खुला रहना चाहिए।"_s},
        {u"ko"_s, untitled, u"녹화가 예약되었습니다: 20:15 . 녹화하려면 앱을 계속 열어 두어야 합니다."_s},
    });
}

// The value closes the text in each language and comes back as handed, including characters that
// resemble template parameters.
TEST(LanguageTemplates, AreaExpiryAndLoadErrorEndWithTheirValueAsHanded)
{
    // Contains both a brace pair and a percent sign with a number, the mark that QString::arg
    // replaces. Either would be altered if the finished text went through another round of
    // substitution.
    const QString area = u"Live-TV {x} %1"_s;
    for (const L &l : allLanguages()) {
        const QString allowed = l.setbAllowedCategories(area);
        EXPECT_TRUE(allowed.endsWith(area) && allowed.size() > area.size()) << allowed.toStdString();
        const QString expires = l.supLineExpires(u"05.03.2026"_s);
        // The date itself has 10 characters, so a length above 10 means a label stands before it.
        EXPECT_TRUE(expires.endsWith(u"05.03.2026"_s) && expires.size() > 10) << expires.toStdString();
        // An empty error still yields the heading and exactly one line break, which then ends the
        // text.
        const QString empty = l.setbLoadError(QVariant(QString()));
        EXPECT_TRUE(empty.endsWith(u'\n') && empty.count(u'\n') == 1) << empty.toStdString();
        // The parameter is a QVariant, so a number is accepted as well and must appear as its
        // plain digits: 404 gives the heading, the line break and "404".
        EXPECT_EQ(l.setbLoadError(QVariant(404)), empty + u"404"_s);
    }
    expectAll({
        {u"en"_s, [](const L &l) { return l.setbLoadError(QVariant(u"timeout"_s)); },
         u"Error while loading:\ntimeout"_s},
        {u"ja"_s, [](const L &l) { return l.supLineExpires(u"05.03.2026"_s); }, u"ラインの有効期限：05.03.2026"_s},
    });
}

// Two counted messages with different rules: the selection count has a single wording for all
// numbers, while the one about missing data may inflect but must begin with its number.
TEST(LanguageTemplates, SelectionCountsUseOnePatternAndMissingDataPutsTheCountFirst)
{
    // In these languages a word comes before the number of selected entries, as in "Wybrano 3" or
    // "已选 3 个".
    const QSet<QString> wordFirst{u"cs"_s, u"pl"_s, u"ru"_s, u"uk"_s, u"zh"_s};
    for (const L &l : allLanguages()) {
        // The text for one serves as the pattern. The replacement below works as long as the digit
        // 1 occurs in it only as the count.
        const QString selectedOne = l.setStartSomeCategories(1);
        const QString missingOne = l.setMetaMissing(1);
        // 21 and 1500 contain or end in digits to which some plural rules react, and 0 is the case
        // of an empty selection.
        for (const qint64 count : {0, 2, 3, 5, 21, 1500}) {
            const QString number = QString::number(count);
            EXPECT_EQ(l.setStartSomeCategories(count), QString(selectedOne).replace(u"1"_s, number));
            // English and German keep one wording for every count; other languages agree with the count.
            if (l.localeName() == u"en"_s || l.localeName() == u"de"_s) {
                EXPECT_EQ(l.setMetaMissing(count), QString(missingOne).replace(u"1"_s, number));
            }
        }
        const QString missing = l.setMetaMissing(1500);
        // A start of exactly "1500" rules out a separator such as "1,500", and the character after
        // it must not continue the number.
        EXPECT_TRUE(missing.startsWith(u"1500"_s) && !missing.at(4).isDigit()) << missing.toStdString();
        // Exactly one of the two may be true. English "1 selected" starts with the digit and is
        // not listed, while Russian starts with its word and is listed. If both were true or both
        // false, the language would stand in the wrong group.
        EXPECT_NE(selectedOne.startsWith(u'1'), wordFirst.contains(l.localeName())) << selectedOne.toStdString();
    }
    const auto selected = [](qint64 count) { return [=](const L &l) { return l.setStartSomeCategories(count); }; };
    expectAll({
        {u"en"_s, selected(0), u"0 selected"_s},
        {u"en"_s, selected(1), u"1 selected"_s},
        {u"de"_s, selected(1), u"1 ausgewählt"_s},
        {u"ru"_s, selected(3), u"Выбрано: 3"_s},
        {u"uk"_s, selected(3), u"Вибрано: 3"_s},
        {u"pl"_s, selected(3), u"Wybrano 3"_s},
        {u"zh"_s, selected(3), u"已选 3 个"_s},
        {u"en"_s, [](const L &l) { return l.setMetaMissing(1500); },
         u"1500 titles are still waiting for extra data (date, age rating, genre)."_s},
    });
}

// Here the noun, and in some languages the verb too, must agree with the count, so the rows sample
// the turning points of each language's plural rules.
TEST(LanguageTemplates, ProbeResultCountsByEachLanguagesPluralRules)
{
    const auto found = [](qint64 count) { return [=](const L &l) { return l.libprobeOk(count); }; };
    // Russian treats 21 like 1, gives 2 a form of its own and 5 another. Polish 12 takes the form
    // for many although it ends in 2. Romanian inserts "de" from 20 on. Arabic has wordings for 0,
    // 1 and 2 and changes the noun again at 3, 11 and 100. French uses the singular for 0, while
    // English, German and Portuguese do not.
    expectAll({
        {u"en"_s, found(0), u"Connection is up — 0 media files found in the folder."_s},
        {u"en"_s, found(1), u"Connection is up — 1 media file found in the folder."_s},
        {u"en"_s, found(2), u"Connection is up — 2 media files found in the folder."_s},
        {u"de"_s, found(0), u"Verbindung steht — 0 Mediendateien im Ordner gefunden."_s},
        {u"de"_s, found(1), u"Verbindung steht — 1 Mediendatei im Ordner gefunden."_s},
        {u"de"_s, found(2), u"Verbindung steht — 2 Mediendateien im Ordner gefunden."_s},
        {u"ar"_s, found(0), u"الاتصال قائم — لم يُعثر على أي ملف وسائط في المجلد."_s},
        {u"ar"_s, found(1), u"الاتصال قائم — عُثر على ملف وسائط واحد في المجلد."_s},
        {u"ar"_s, found(2), u"الاتصال قائم — عُثر على ملفَّي وسائط في المجلد."_s},
        {u"ar"_s, found(3), u"الاتصال قائم — عُثر على 3 ملفات وسائط في المجلد."_s},
        {u"ar"_s, found(11), u"الاتصال قائم — عُثر على 11 ملفًا من ملفات الوسائط في المجلد."_s},
        {u"ar"_s, found(100), u"الاتصال قائم — عُثر على 100 ملف وسائط في المجلد."_s},
        {u"ru"_s, found(1), u"Соединение установлено — в папке найден 1 медиафайл."_s},
        {u"ru"_s, found(2), u"Соединение установлено — в папке найдено 2 медиафайла."_s},
        {u"ru"_s, found(5), u"Соединение установлено — в папке найдено 5 медиафайлов."_s},
        {u"ru"_s, found(21), u"Соединение установлено — в папке найден 21 медиафайл."_s},
        {u"fr"_s, found(0), u"Connexion établie — 0 fichier multimédia trouvé dans le dossier."_s},
        // European Portuguese puts 0 with the other counts.
        {u"pt"_s, found(0), u"Ligação estabelecida — 0 ficheiros multimédia encontrados na pasta."_s},
        {u"cs"_s, found(3), u"Připojení funguje — ve složce byly nalezeny 3 mediální soubory."_s},
        {u"pl"_s, found(12), u"Połączenie działa — w folderze znaleziono 12 plików multimedialnych."_s},
        {u"ro"_s, found(20), u"Conexiunea funcționează — 20 de fișiere media găsite în folder."_s},
    });
    // Wherever a form stands for more than one count, it must write the count: 0 must never read as one file.
    // Only the Arabic zero, one and two forms name their count in words.
    for (const L &l : allLanguages()) {
        // Reaches beyond the small numbers on purpose: 21 and 101 can share a form with 1 in some
        // languages, and that form must still print the real number. A million also shows that no
        // group separators are inserted.
        for (const qint64 count : {0, 1, 2, 3, 5, 11, 21, 22, 101, 1000000}) {
            // These three Arabic forms may say their count in words, so searching for the digit
            // would fail although the text is right.
            if (l.localeName() == u"ar"_s && count <= 2)
                continue;
            const QString text = l.libprobeOk(count);
            EXPECT_TRUE(text.contains(QString::number(count))) << l.localeName().toStdString() << " " << count;
        }
    }
}

// Three messages with a part and a total, where Asian languages and Turkish tend to name the total
// first.
TEST(LanguageTemplates, MemoryAndChannelCountsNameTheTotalFirstWhereTheLanguageSaysSo)
{
    // The values are used, total and free, in this order, and they add up: 512 + 1536 = 2048. No
    // two of them share a run of digits that could mislead the position checks below.
    const auto memory = [](const L &l) { return l.setBenchMemoryUsed(u"512"_s, u"2048"_s, u"1536"_s); };
    const auto channels = [](qint64 checked, qint64 total) {
        return [=](const L &l) { return l.sportSenderPruefen(checked, total); };
    };
    const auto bytes = [](const QString &received, const QString &total) {
        return [=](const L &l) { return l.libbytesOfTotal(received, total); };
    };
    // The byte rows use finished texts such as "1.50 GB", so the decimal point stays a point in
    // each language. Zero of zero channels is a normal input and prints both zeros.
    expectAll({
        {u"en"_s, memory, u"512 of 2048 MB in use · 1536 MB free"_s},
        {u"de"_s, memory, u"512 von 2048 MB belegt · 1536 MB frei"_s},
        {u"ja"_s, memory, u"2048 MB 中 512 MB 使用中 · 空き 1536 MB"_s},
        {u"zh"_s, memory, u"共 2048 MB，已用 512 MB · 可用 1536 MB"_s},
        {u"en"_s, channels(0, 0), u"Channels checked: 0 of 0"_s},
        {u"de"_s, channels(3, 10), u"Sender geprüft: 3 von 10"_s},
        {u"tr"_s, channels(3, 10), u"10 kanaldan 3 tanesi kontrol edildi"_s},
        {u"ko"_s, channels(3, 10), u"채널 10개 중 3개 확인됨"_s},
        {u"en"_s, bytes(u"512 MB"_s, u"1.50 GB"_s), u"512 MB of 1.50 GB"_s},
        {u"hi"_s, bytes(u"512 MB"_s, u"1.50 GB"_s), u"1.50 GB में से 512 MB"_s},
        {u"ko"_s, bytes(u"512 MB"_s, u"1.50 GB"_s), u"1.50 GB 중 512 MB"_s},
        {u"ar"_s, bytes(u"1.00 GB"_s, u"1.50 GB"_s), u"1.00 GB من 1.50 GB"_s},
    });
    // Applies to the memory and the channel message together. libbytesOfTotal follows a shorter
    // list, because Japanese, Turkish and Chinese keep the received part first there.
    const QSet<QString> totalFirst{u"hi"_s, u"ja"_s, u"ko"_s, u"tr"_s, u"zh"_s};
    for (const L &l : allLanguages()) {
        const QString mem = memory(l);
        const QString checked = l.sportSenderPruefen(1234, 5678);
        const bool wantTotalFirst = totalFirst.contains(l.localeName());
        // The comparison yields true when the total comes first and must equal the entry in the
        // set, so a wrong order is found in either direction.
        EXPECT_EQ(mem.indexOf(u"2048"_s) < mem.indexOf(u"512"_s), wantTotalFirst) << mem.toStdString();
        // The free amount always follows the used amount, whatever place the total takes.
        EXPECT_LT(mem.indexOf(u"512"_s), mem.indexOf(u"1536"_s)) << mem.toStdString();
        EXPECT_EQ(checked.indexOf(u"5678"_s) < checked.indexOf(u"1234"_s), wantTotalFirst) << checked.toStdString();
    }
}

// The version may lead or close the title, and the attempt number may take a point, as in "3.
// deneme", or a counter word, as in "3回目の試行".
TEST(LanguageTemplates, MandatoryUpdateTitleAndAttemptKeepTheirLanguagesOrder)
{
    const auto title = [](const QString &version) {
        return [=](const L &l) { return l.shUpdatePflichtTitel(version); };
    };
    const auto attempt = [](const L &l) { return l.shUpdatePflichtAnlauf(3); };
    // Without a version the title ends in the blank before its place. In the languages that open
    // with the version, further words follow it directly.
    expectAll({
        {u"en"_s, title(QString()), u"Mandatory update to "_s},
        {u"de"_s, title(QString()), u"Pflicht-Aktualisierung auf "_s},
        {u"en"_s, title(u"2.4.1"_s), u"Mandatory update to 2.4.1"_s},
        {u"ja"_s, title(u"2.4.1"_s), u"2.4.1 への必須アップデート"_s},
        {u"tr"_s, title(u"2.4.1"_s), u"2.4.1 sürümüne zorunlu güncelleme"_s},
        {u"hi"_s, title(u"2.4.1"_s), u"2.4.1 पर अनिवार्य अपडेट"_s},
        {u"ko"_s, title(u"2.4.1"_s), u"2.4.1 버전으로 필수 업데이트"_s},
        {u"en"_s, attempt, u"Attempt 3"_s},
        {u"de"_s, attempt, u"Anlauf 3"_s},
        {u"hu"_s, attempt, u"3. kísérlet"_s},
        {u"tr"_s, attempt, u"3. deneme"_s},
        {u"ja"_s, attempt, u"3回目の試行"_s},
        {u"ko"_s, attempt, u"3번째 시도"_s},
        {u"zh"_s, attempt, u"第 3 次尝试"_s},
    });
}

// The day labels have to be joinable with a time by simple appending, and the selection counts
// must open with their number.
TEST(LanguageTemplates, SportDayLabelsJoinAndSelectionCountsComeFirst)
{
    for (const L &l : allLanguages()) {
        const std::string name = l.localeName().toStdString();
        // An all-day event passes no time; the guide trims the single blank the label then ends with.
        for (const QString &word : {l.sportHeute(QString()), l.sportMorgen(QString())}) {
            // Exactly one blank may close the label: the first check demands it, the second
            // forbids two. The length check makes sure a word comes before it.
            EXPECT_TRUE(word.endsWith(u' ') && !word.endsWith(u"  "_s) && word.size() > 1) << name;
        }
        // The label with a time must equal the label without one plus the time. This keeps any
        // word or mark from slipping in between or after the two.
        EXPECT_EQ(l.sportHeute(u"20:15"_s), l.sportHeute(QString()) + u"20:15"_s) << name;
        EXPECT_EQ(l.sportMorgen(u"20:15"_s), l.sportMorgen(QString()) + u"20:15"_s) << name;
        // Iterates over two member function pointers, so both methods run through the same checks.
        // The braced list needs them to have the same type, which means a third method can join
        // only if its signature matches.
        for (const auto &counted : {&L::sportAuswahlGanzesLand, &L::sportAuswahlLigenGewaehlt}) {
            // The parentheses around l.*counted are required, because the call would otherwise
            // bind before the member access.
            const QString seven = (l.*counted)(7);
            // The count must be the first character and must end there: a digit at position 1
            // would mean more than the 7 was written.
            EXPECT_TRUE(seven.startsWith(u'7') && !seven.at(1).isDigit()) << name << " " << seven.toStdString();
            // English and German keep one wording for every count of fixtures ("1 fixtures · all leagues").
            if ((name == "en" || name == "de") && counted == &L::sportAuswahlGanzesLand) {
                // Cuts off the one-digit count and compares the rest, so the text for 1 and the
                // text for 7 may differ in nothing but the number. This holds for fixtures only,
                // since leagues do change, as in "1 league selected".
                EXPECT_EQ((l.*counted)(1).mid(1), seven.mid(1)) << name;
            }
        }
    }
    expectAll({
        {u"en"_s, [](const L &l) { return l.sportHeute(QString()); }, u"Today "_s},
        {u"de"_s, [](const L &l) { return l.sportMorgen(u"18:30"_s); }, u"Morgen 18:30"_s},
        {u"en"_s, [](const L &l) { return l.sportAuswahlLigenGewaehlt(1); }, u"1 league selected"_s},
        {u"de"_s, [](const L &l) { return l.sportAuswahlLigenGewaehlt(1); }, u"1 Liga gewählt"_s},
    });
}

// Messages with three values each, which makes a swap of two arguments easy to overlook. Distinct
// values in the rows make such a swap visible.
TEST(LanguageTemplates, DownloadLimitAndRecordingQuestionKeepTheirValuesInOrder)
{
    // 2 episodes are loading, 3 are held back and 5 are allowed per day.
    const auto partial = [](const L &l) { return l.dlLimitPartial(2, 3, 5); };
    // Channel, start and end arrive as finished texts. The German weekday "Sa." therefore also
    // stands in the English sentence: it belongs to the value and is not translated here.
    const auto question = [](const L &l) { return l.sportAufnahmeFrage(u"Sky Sport 1"_s, u"Sa. 15:30"_s, u"17:20"_s); };
    expectAll({
        {u"en"_s, partial,
         u"2 episodes are downloading. 3 more do not fit into today's allowance (5 per day) — it continues tomorrow."_s},
        {u"de"_s, partial,
         u"Es werden 2 Folgen geladen. 3 weitere passen heute nicht mehr in den Tagesvorrat (5 am Tag) — ab morgen "
         u"geht "
         u"es weiter."_s},
        {u"de"_s, question,
         u"Läuft erst später auf Sky Sport 1: Sa. 15:30, bis 17:20 Uhr. Aufnahme zum Termin planen? Die App muss dazu "
         u"geöffnet bleiben."_s},
        {u"en"_s, question,
         u"Starts later on Sky Sport 1: Sa. 15:30, until 17:20. Schedule a recording? The app must stay open for it."_s},
    });
}

// Sizes and times arrive formatted, and the message only arranges them.
TEST(LanguageTemplates, RecordingSizesAndTimesKeepTheValuesAsHandedInTheirLanguagesOrder)
{
    // Only these two name the total first for byte sizes.
    const QSet<QString> totalFirst{u"hi"_s, u"ko"_s};
    const QString start = u"05.03. 20:15"_s;
    for (const L &l : allLanguages()) {
        const QString code = l.localeName();
        const QString size = l.libbytesOfTotal(u"512 MB"_s, u"1.50 GB"_s);
        // Each size must appear exactly once, which also gives the position comparison below two
        // real positions to work with.
        EXPECT_TRUE(size.count(u"512 MB"_s) == 1 && size.count(u"1.50 GB"_s) == 1) << size.toStdString();
        EXPECT_EQ(size.indexOf(u"1.50 GB"_s) < size.indexOf(u"512 MB"_s), totalFirst.contains(code))
            << size.toStdString();
        // Only Russian opens the range with a word ("с … до …").
        const QString range = l.libtimeRange(start, u"21:45"_s);
        // The end time has to close the range in every language, so no closing word or mark may
        // follow it.
        EXPECT_TRUE(range.contains(start) && range.endsWith(u"21:45"_s)) << range.toStdString();
        // Equality with the language test checks both sides: Russian must not start with the date,
        // and all others must.
        EXPECT_EQ(range.startsWith(start), code != u"ru"_s) << range.toStdString();
    }
    const auto range = [=](const L &l) { return l.libtimeRange(start, u"21:45"_s); };
    // Two empty times leave the connecting word with its blanks, " to ". Finnish and Japanese join
    // the times with a sign and no blanks.
    expectAll({
        {u"en"_s, range, u"05.03. 20:15 to 21:45"_s},
        {u"de"_s, range, u"05.03. 20:15 bis 21:45"_s},
        {u"ru"_s, range, u"с 05.03. 20:15 до 21:45"_s},
        {u"fi"_s, range, u"05.03. 20:15–21:45"_s},
        {u"ja"_s, range, u"05.03. 20:15〜21:45"_s},
        {u"en"_s, [](const L &l) { return l.libtimeRange(QString(), QString()); }, u" to "_s},
    });
}

// The series tile selects its noun by count, while the delete question keeps the plural word for
// one in English and German.
TEST(LanguageTemplates, SeriesTileCountsByPluralRulesWhileTheDeleteQuestionKeepsThePluralWord)
{
    const auto tile = [](qint64 count) { return [=](const L &l) { return l.libseriesEpisodeCount(count); }; };
    // The pairs stand on either side of a change of form: Ukrainian 21, 22 and 25 need three
    // forms, Romanian switches between 19 and 20, and Czech 22 takes the form for many where
    // Ukrainian 22 does not. French uses the singular for 0.
    expectAll({
        {u"en"_s, tile(1), u"Series · 1 episode"_s},    {u"en"_s, tile(0), u"Series · 0 episodes"_s},
        {u"de"_s, tile(1), u"Serie · 1 Folge"_s},       {u"de"_s, tile(2), u"Serie · 2 Folgen"_s},
        {u"fr"_s, tile(0), u"Série · 0 épisode"_s},     {u"cs"_s, tile(3), u"Seriál · 3 epizody"_s},
        {u"cs"_s, tile(22), u"Seriál · 22 epizod"_s},   {u"uk"_s, tile(21), u"Серіал · 21 епізод"_s},
        {u"uk"_s, tile(22), u"Серіал · 22 епізоди"_s},  {u"uk"_s, tile(25), u"Серіал · 25 епізодів"_s},
        {u"ru"_s, tile(2), u"Сериал · 2 серии"_s},      {u"ru"_s, tile(11), u"Сериал · 11 серий"_s},
        {u"pl"_s, tile(3), u"Serial · 3 odcinki"_s},    {u"pl"_s, tile(12), u"Serial · 12 odcinków"_s},
        {u"ro"_s, tile(19), u"Serial · 19 episoade"_s}, {u"ro"_s, tile(20), u"Serial · 20 de episoade"_s},
        {u"ar"_s, tile(2), u"مسلسل · حلقتان"_s},        {u"ar"_s, tile(3), u"مسلسل · 3 حلقات"_s},
        {u"ar"_s, tile(11), u"مسلسل · 11 حلقة"_s},      {u"ko"_s, tile(3), u"시리즈 · 에피소드 3개"_s},
    });
    for (const L &l : allLanguages()) {
        const std::string code = l.localeName().toStdString();
        // Takes the label from the text for one by cutting at the separator, giving "Series · " in
        // English. All other counts must then start with the same label, so it cannot vary with
        // the number.
        const QString label = l.libseriesEpisodeCount(1).section(u" · "_s, 0, 0) + u" · "_s;
        for (const qint64 count : {0, 1, 2, 3, 5, 11, 21, 22, 101}) {
            const QString number = QString::number(count);
            const QString text = l.libseriesEpisodeCount(count);
            // Every form follows the series label and writes its count; only the Arabic words say one and two.
            EXPECT_TRUE(text.startsWith(label) && text.size() > label.size()) << code << " " << text.toStdString();
            // In this tile only Arabic two may leave its digits out. The delete question is given
            // more room and may do so for zero, one and two.
            EXPECT_TRUE(text.contains(number) || (code == "ar" && count == 2)) << code << " " << text.toStdString();
            const QString body = l.libdeleteSeriesBody(u"Akte X"_s, count);
            // The series name must open the question in each language, with the count somewhere
            // after it.
            EXPECT_TRUE(body.startsWith(u"Akte X"_s) && (body.contains(number) || (code == "ar" && count <= 2)))
                << code << " " << body.toStdString();
        }
    }
    // Name first, then the count. The name is constant here because only the noun behind the count
    // is of interest.
    const auto deleting = [](qint64 count) {
        return [=](const L &l) { return l.libdeleteSeriesBody(u"Akte X"_s, count); };
    };
    // English keeps "(1 episodes)" while Russian and Czech inflect even here: 1 серия, 2 серии, 11
    // серий. Japanese uses full-width parentheses and no blank around the number.
    expectAll({
        {u"en"_s, deleting(1), u"Akte X (1 episodes)"_s},
        {u"de"_s, deleting(1), u"Akte X (1 Folgen)"_s},
        {u"ru"_s, deleting(1), u"Akte X (1 серия)"_s},
        {u"ru"_s, deleting(2), u"Akte X (2 серии)"_s},
        {u"ru"_s, deleting(11), u"Akte X (11 серий)"_s},
        {u"pl"_s, deleting(3), u"Akte X (3 odcinki)"_s},
        {u"cs"_s, deleting(1), u"Akte X (1 epizoda)"_s},
        {u"ja"_s, deleting(1), u"Akte X（1エピソード）"_s},
    });
}

// True when `label` stands between quotation marks of its language in `text`, with the blanks French puts
// inside them.
bool quotes(const QString &text, const QString &label)
{
    // The label is escaped because characters such as a parenthesis, a point or a question mark
    // would otherwise act as pattern syntax. The opening and closing classes overlap, since “
    // closes a German quotation but opens an English one, and ” does both in Finnish. The two
    // marks are not checked as a pair, so any listed opening mark matches with any listed closing
    // one.
    return text.contains(
        QRegularExpression(u"[„“«»”‘「\"] ?"_s + QRegularExpression::escape(label) + u" ?[“”»«’」\"]"_s));
}

// A note that sends the user to a button must quote the very label the button carries in that
// language. Retranslating a label without its note fails here.
TEST(LanguageTemplates, NotesQuoteTheButtonAndTabLabelsOfTheirOwnLanguage)
{
    // The section name holds both kinds of parameter marks, and the heading must still end with it
    // unchanged.
    const QString section = u"Live-TV {x} %1"_s;
    for (const L &l : allLanguages()) {
        const std::string code = l.localeName().toStdString();
        // Label and note come from the same object, so the check follows later changes of either
        // text without an edit here.
        EXPECT_TRUE(quotes(l.setbNoSubfolders(), l.setbPickFolderThis())) << code;
        EXPECT_TRUE(quotes(l.bereicheUntertitel(), l.navMore())) << code;
        const QString title = l.setbCategoriesForSection(section);
        EXPECT_TRUE(title.endsWith(section) && title.size() > section.size()) << code;
    }
    expectAll({
        {u"en"_s, [](const L &l) { return l.language(); }, u"Language"_s},
        {u"de"_s, [](const L &l) { return l.language(); }, u"Sprache"_s},
        {u"fr"_s, [](const L &l) { return l.setbCategoriesForSection(u"Séries"_s); }, u"Catégories : Séries"_s},
        {u"ja"_s, [](const L &l) { return l.setbCategoriesForSection(u"シリーズ"_s); }, u"カテゴリ：シリーズ"_s},
    });
}

// Measured figures arrive as texts or plain numbers and are placed as they are, and the note about
// the setting has to quote that setting's title.
TEST(LanguageTemplates, BenchmarkLinesKeepTheHandedFiguresAndNameTheirSettingByItsLabel)
{
    for (const L &l : allLanguages()) {
        const std::string code = l.localeName().toStdString();
        const bool fullWidth = code == "ja" || code == "zh";
        // The four step texts in their running order. The list index plus one is the step number
        // shown to the user.
        const QStringList steps{l.setBenchStep1(), l.setBenchStep2(), l.setBenchStep3(), l.setBenchStep4()};
        for (qsizetype i = 0; i < steps.size(); ++i) {
            // Step texts end in an ellipsis with exactly one blank before it. Japanese and Chinese
            // only have to end in the ellipsis itself.
            EXPECT_TRUE(steps[i].endsWith(fullWidth ? u"…"_s : u" …"_s) && !steps[i].endsWith(u"  …"_s))
                << code << " " << steps[i].toStdString();
            // The step text is passed on unchanged and must close the progress line after the
            // separator, so its ellipsis also ends the whole line.
            const QString progress = l.setBenchProgress(i + 1, steps[i]);
            EXPECT_TRUE(progress.endsWith(u" · "_s + steps[i]) && progress.contains(QString::number(i + 1)))
                << code << " " << progress.toStdString();
        }
        EXPECT_TRUE(quotes(l.benchNoteSchwachText(), l.setVideoScaleTitle())) << code;
        // Figures arrive as finished texts: a "?" for what was not measured stays, a point stays a point.
        const QString image = l.setBenchImageValue(u"1920"_s, u"1080"_s, u"?"_s, u"0.5"_s);
        // The size uses the plain letter x and opens the line. A single question mark means the
        // unmeasured frame rate was kept and the template adds none of its own. "0.5" must not
        // turn into "0,5", not even in languages with a decimal comma.
        EXPECT_TRUE(image.startsWith(u"1920x1080"_s) && image.count(u'?') == 1 && image.contains(u"0.5"_s))
            << code << " " << image.toStdString();
        // The picture size 1080p is fixed text in the template, while 62 and 30 are the handed
        // values.
        const QString measured = l.setBenchMeasured(62, 30);
        EXPECT_TRUE(measured.contains(u"62"_s) && measured.contains(u"30"_s) && measured.contains(u"1080p"_s))
            << code << " " << measured.toStdString();
    }
    // Russian inflects with the frame count, so 21 takes the singular "кадром". Hungarian writes
    // "4. lépés a 4-ből", where the total of 4 belongs to the template. Turkish puts the percent
    // sign before the number. An empty failure reason leaves the blank after the colon.
    expectAll({
        {u"en"_s, [](const L &l) { return l.setBenchProgress(1, l.setBenchStep1()); },
         u"Step 1 of 4 · Reading device and memory …"_s},
        {u"ja"_s, [](const L &l) { return l.setBenchProgress(1, l.setBenchStep1()); },
         u"ステップ 1 / 4 · デバイスとメモリを読み取っています…"_s},
        {u"hu"_s, [](const L &l) { return l.setBenchProgress(4, u"x"_s); }, u"4. lépés a 4-ből · x"_s},
        {u"en"_s, [](const L &l) { return l.setBenchImageValue(u"1920"_s, u"1080"_s, u"?"_s, u"0.0"_s); },
         u"1920x1080 at ? frames/s · 0.0 of them dropped"_s},
        {u"de"_s, [](const L &l) { return l.setBenchImageValue(u"1920"_s, u"1080"_s, u"50"_s, u"?"_s); },
         u"1920x1080 bei 50 Bildern/s · ? davon verworfen"_s},
        {u"ar"_s, [](const L &l) { return l.setBenchMeasured(62, 30); },
         u"المُقاس: 62 ميغابكسل/ث — أي 1080p بنحو 30 صورة."_s},
        {u"ru"_s, [](const L &l) { return l.setBenchMeasured(62, 21); },
         u"Измерено: 62 млн точек в секунду — это 1080p примерно с 21 кадром."_s},
        {u"hi"_s, [](const L &l) { return l.setBenchMeasured(62, 30); },
         u"मापा गया: 62 मिलियन पिक्सल प्रति सेकंड — यानी 1080p लगभग 30 फ़्रेम पर।"_s},
        {u"tr"_s, [](const L &l) { return l.setBenchSurfaceValue(u"58"_s, u"3"_s); },
         u"58 kare/s · bunların % 3 kadarı takık"_s},
        {u"ko"_s, [](const L &l) { return l.setBenchCpuPowerValue(u"120"_s); }, u"초당 120백만 단계"_s},
        {u"en"_s, [](const L &l) { return l.setBenchFailed(QString()); }, u"The test could not run through: "_s},
    });
}

// These lines are joined to others by the caller, so blanks at their start belong to the contract
// and are checked exactly.
TEST(LanguageTemplates, AccountCardLinesKeepTheirBlanksAndPutTheValueWhereTheLanguageWantsIt)
{
    // In these languages the date or name opens the sentence and the rest of the wording follows
    // it.
    const QSet<QString> valueFirst{u"hi"_s, u"ja"_s, u"ko"_s, u"tr"_s};
    for (const L &l : allLanguages()) {
        const QString code = l.localeName();
        // Both suffixes are appended straight to another line.
        const QString days = l.setDaysLeftSuffix(0);
        // Exactly two blanks lead in: the first two characters are blanks and the third is not.
        // Zero days must still show the digit 0.
        EXPECT_TRUE(days.startsWith(u"  "_s) && days.at(2) != u' ' && days.contains(u'0')) << days.toStdString();
        const QString trial = l.setTrialSuffix();
        // Here only one blank leads in. The length is tested before at(1), so a text made of a
        // lone blank fails without reading past its end.
        EXPECT_TRUE(trial.startsWith(u' ') && trial.size() > 1 && trial.at(1) != u' ') << trial.toStdString();
        EXPECT_EQ(l.setExpiredOn(u"05.03.2026"_s).startsWith(u"05.03.2026"_s), valueFirst.contains(code))
            << l.setExpiredOn(u"05.03.2026"_s).toStdString();
        const QString writes = l.setSupportWritesTo(u"Acme"_s);
        // Position 0 or 1 counts as first, since the name may follow an opening quotation mark, as
        // in 「Acme」.
        EXPECT_EQ(writes.indexOf(u"Acme"_s) <= 1, valueFirst.contains(code)) << writes.toStdString();
        // The host is simply appended, so without one the line ends in its separator, "Active · ".
        EXPECT_EQ(l.setActiveWithHost(u"tv.example"_s), l.setActiveWithHost(QString()) + u"tv.example"_s);
        const QString connections = l.setConnections(1234, 5678);
        // Used and allowed connections close the line in the same notation everywhere, with a
        // blank on each side of the slash.
        EXPECT_TRUE(connections.endsWith(u"1234 / 5678"_s)) << connections.toStdString();
    }
    const auto daysLeft = [](qint64 days) { return [=](const L &l) { return l.setDaysLeftSuffix(days); }; };
    const auto connected = [](const L &l) { return l.setConnections(0, 2); };
    const auto expired = [](const L &l) { return l.setExpiredOn(u"05.03.2026"_s); };
    // Czech changes its verb as well as its noun: 1 and 5 take "zbývá", 3 takes "zbývají". The
    // German provider line keeps the straight quotes of the name inside its own marks, so two
    // marks meet at the end.
    expectAll({
        {u"en"_s, daysLeft(0), u"  (0 days left)"_s},
        {u"de"_s, daysLeft(0), u"  (noch 0 Tage)"_s},
        {u"ja"_s, daysLeft(3), u"  （残り3日）"_s},
        {u"cs"_s, daysLeft(1), u"  (zbývá 1 den)"_s},
        {u"cs"_s, daysLeft(3), u"  (zbývají 3 dny)"_s},
        {u"cs"_s, daysLeft(5), u"  (zbývá 5 dní)"_s},
        {u"en"_s, [](const L &l) { return l.setTrialSuffix(); }, u" (Trial)"_s},
        {u"en"_s, connected, u"Connections: 0 / 2"_s},
        {u"fr"_s, connected, u"Connexions : 0 / 2"_s},
        {u"en"_s, [](const L &l) { return l.setActiveWithHost(QString()); }, u"Active · "_s},
        {u"en"_s, expired, u"Expired on 05.03.2026"_s},
        {u"hi"_s, expired, u"05.03.2026 को खत्म हुई"_s},
        {u"ja"_s, expired, u"05.03.2026 に期限切れ"_s},
        {u"ko"_s, expired, u"05.03.2026에 만료됨"_s},
        {u"tr"_s, expired, u"05.03.2026 tarihinde sona erdi"_s},
        {u"de"_s, [](const L &l) { return l.setSupportWritesTo(u"Say \"hi\""_s); },
         u"Schreibt an den Anbieter von „Say \"hi\"\""_s},
        {u"ja"_s, [](const L &l) { return l.setSupportWritesTo(u"Acme"_s); }, u"「Acme」のプロバイダーに送信します"_s},
    });
}

// Entries refer to one another by label, so the texts have to be translated together. Each check
// takes both sides from the same language.
TEST(LanguageTemplates, AccessSettingsNameOtherEntriesByTheirOwnLabels)
{
    for (const L &l : allLanguages()) {
        const std::string code = l.localeName().toStdString();
        EXPECT_TRUE(l.ersatzAnText().contains(l.ersatzAus())) << code;
        // The entry must begin with the title of the page it opens and say more than that. A text
        // equal to the title would pass the first condition, which is why the second is there.
        EXPECT_TRUE(l.setPairReceive().startsWith(l.supPairTitle()) && l.setPairReceive() != l.supPairTitle()) << code;
        EXPECT_TRUE(l.setPairSend().startsWith(l.supSendTitle()) && l.setPairSend() != l.supSendTitle()) << code;
        // The pairing hints lead the user to this entry by its title.
        EXPECT_TRUE(quotes(l.supPairIntro(), l.setAddOrEditPlaylist())) << code;
    }
}

// The address line exists in three states, unknown, empty and filled, which must all share one
// label so that the line does not jump when the address arrives.
TEST(LanguageTemplates, VpnLinesKeepTheHandedAddressAndCountProfilesAgainstTheLimit)
{
    // An IPv6 address brings colons of its own, and the brace pair shows whether the value is
    // searched for parameters.
    const QString address = u"2001:db8::1 {x}"_s;
    for (const L &l : allLanguages()) {
        const std::string code = l.localeName().toStdString();
        // Until the first check answers, the address line keeps its label and says so in place of the address.
        const QString label = l.setbVpnAussen(QString());
        EXPECT_EQ(l.setbVpnAussen(address), label + address) << code;
        // The text for the unknown address must begin with exactly the label of the filled line
        // and add a remark after it.
        EXPECT_TRUE(l.setbVpnAussenUnbekannt().startsWith(label) && l.setbVpnAussenUnbekannt().size() > label.size())
            << code;
        EXPECT_EQ(l.setbVpnAussenBeweis(address).count(address), 1) << code;
        // Count and limit stand as "1234/3" in ordinary or full-width parentheses, depending on
        // the script. The message does not cap a count above the limit; it prints both numbers.
        EXPECT_TRUE(l.setbVpnAccounts(1234, 3).contains(u"(1234/3)"_s) ||
                    l.setbVpnAccounts(1234, 3).contains(u"（1234/3）"_s))
            << code;
        // The NordVPN hint names the automatic choice by its label; only the given German texts word it apart.
        if (code != "de") {
            // Both sides are lowered before the comparison, because a label may start with a
            // capital that the sentence does not use.
            EXPECT_TRUE(quotes(l.setbVpnNordHint().toLower(), l.setbVpnModeFastest().toLower())) << code;
        }
    }
    const auto accounts = [](qint64 count) { return [=](const L &l) { return l.setbVpnAccounts(count, 3); }; };
    const auto differs = [](const L &l) { return l.setbVpnAussenBeweis(u"203.0.113.7"_s); };
    expectAll({
        {u"en"_s, accounts(0), u"VPN accounts (0/3)"_s},
        {u"de"_s, accounts(3), u"VPN-Zugänge (3/3)"_s},
        {u"ar"_s, accounts(0), u"حسابات VPN (0/3)"_s},
        {u"hi"_s, accounts(3), u"VPN खाते (3/3)"_s},
        {u"ja"_s, accounts(3), u"VPNアカウント（3/3）"_s},
        {u"zh"_s, [](const L &l) { return l.setbVpnAussen(u"203.0.113.7"_s); }, u"对外地址：203.0.113.7"_s},
        {u"fr"_s, [](const L &l) { return l.setbVpnAussenUnbekannt(); },
         u"Adresse vers l’extérieur : pas encore mesurée"_s},
        {u"es"_s, differs, u"Distinta de la dirección sin VPN (203.0.113.7): el tráfico pasa por el túnel."_s},
        {u"ko"_s, differs, u"VPN 없이 쓰던 주소(203.0.113.7)와 다릅니다. 통신이 터널을 지나고 있습니다."_s},
    });
}

// The messages for assigning a remote key quote the action by its own label and put the key name
// last, where it can be of any form.
TEST(LanguageTemplates, LearnedKeysQuoteTheActionOfTheirLanguageAndEndWithTheKeyName)
{
    // A key without a label is named the same in every language.
    const QString key = u"Taste 0xff"_s;
    for (const L &l : allLanguages()) {
        const std::string code = l.localeName().toStdString();
        // The five actions are taken from the language under test, so each label is checked in its
        // own sentence. An action added to the settings has to be added here as well.
        for (const QString &action : {l.setActionPlayPause(), l.setActionSeekBack(), l.setActionSeekForward(),
                                      l.setActionShowControls(), l.setActionExitFullscreen()}) {
            const QString assigned = l.setKeyAssigned(action, key);
            EXPECT_TRUE(quotes(assigned, action) && assigned.endsWith(key)) << code << " " << assigned.toStdString();
            // The prompt only has to quote the action. Unlike the confirmation, it has no value to
            // end with.
            EXPECT_TRUE(quotes(l.setLearnKeyPrompt(action), action)) << code << " " << action.toStdString();
        }
        // Learned and default keys are labels with the value appended. "Space, K" shows that a
        // list of keys is handed over as one finished text.
        EXPECT_EQ(l.setKeyLearned(key), l.setKeyLearned(QString()) + key) << code;
        EXPECT_EQ(l.setKeyDefault(u"Space, K"_s), l.setKeyDefault(QString()) + u"Space, K"_s) << code;
    }
    const auto assigned = [=](const L &l) { return l.setKeyAssigned(l.setActionPlayPause(), key); };
    const auto prompt = [](const L &l) { return l.setLearnKeyPrompt(l.setActionSeekForward()); };
    // Labels may contain a slash, as in "Play / pause", and must appear in the sentence with the
    // same spelling and blanks as on their own.
    expectAll({
        {u"en"_s, assigned, u"\"Play / pause\" is now on: Taste 0xff"_s},
        {u"de"_s, assigned, u"„Play / Pause“ liegt jetzt auf: Taste 0xff"_s},
        {u"ja"_s, assigned, u"「再生 / 一時停止」を次に割り当てました：Taste 0xff"_s},
        {u"en"_s, prompt, u"Now press the remote key that should trigger \"Fast forward\" …"_s},
        {u"fr"_s, prompt,
         u"Appuie maintenant sur la touche de la télécommande qui doit déclencher « Avance rapide » …"_s},
        {u"ru"_s, [](const L &l) { return l.setKeyDefault(u"Space, K"_s); }, u"По умолчанию: Space, K"_s},
    });
}

// Three messages about buffer seconds share one rule, the number in plain digits, and otherwise
// order their words freely.
TEST(LanguageTemplates, BufferSecondsStandWhereTheirLanguagePutsThem)
{
    // A large number shows whether any language groups or localises the digits.
    for (const L &l : allLanguages()) {
        // Each of the three texts must contain the number unbroken and exactly once.
        for (const QString &text :
             {l.setBufferAmount(1234567), l.setBufferStartValue(1234567), l.setBufferFixedSecs(1234567)})
            EXPECT_EQ(text.count(u"1234567"_s), 1) << l.localeName().toStdString() << " " << text.toStdString();
    }
    const auto fixed = [](const L &l) { return l.setBufferFixedSecs(45); };
    const auto start = [](const L &l) { return l.setBufferStartValue(30); };
    // Turkish and Chinese put "fixed" before the number, English and German after it. Czech and
    // Russian choose the word by the count: 3 takes "секунды", 36 takes "секунд".
    expectAll({
        {u"en"_s, fixed, u"45 seconds fixed"_s},
        {u"de"_s, fixed, u"45 Sekunden fest"_s},
        {u"tr"_s, fixed, u"Sabit 45 saniye"_s},
        {u"zh"_s, fixed, u"固定 45 秒"_s},
        {u"ko"_s, start, u"30초(시작값)"_s},
        {u"ja"_s, start, u"30 秒（初期値）"_s},
        {u"ar"_s, start, u"30 ث (القيمة الأولية)"_s},
        {u"ko"_s, [](const L &l) { return l.setBufferAmount(6); }, u"여유분: 6초"_s},
        {u"ru"_s, [](const L &l) { return l.setBufferAmount(36); }, u"Запас: 36 секунд"_s},
        {u"ru"_s, [](const L &l) { return l.setBufferAmount(3); }, u"Запас: 3 секунды"_s},
        {u"cs"_s, [](const L &l) { return l.setBufferFixedSecs(4); }, u"4 sekundy napevno"_s},
    });
}

// The sentences about picture speed use one wording for all numbers, even where a count of one
// would call for another.
TEST(LanguageTemplates, PixelRatesKeepTheirUnitWordsWhateverTheNumber)
{
    for (const L &l : allLanguages()) {
        const std::string code = l.localeName().toStdString();
        // Two different seven-digit numbers, neither contained in the other, so each count proves
        // that its own value was written once and without separators.
        const QString safe = l.setVideoScaleSafePathRate(1234567, 7654321);
        EXPECT_TRUE(safe.count(u"1234567"_s) == 1 && safe.count(u"7654321"_s) == 1)
            << code << " " << safe.toStdString();
        EXPECT_EQ(l.setVideoScaleFastPathRate(1234567).count(u"1234567"_s), 1) << code;
    }
    // The first value is the speed, the second the frame rate that follows from it in the
    // sentence. Both are handed in; the message calculates nothing.
    const auto safe = [](qint64 megapixels, qint64 frames) {
        return [=](const L &l) { return l.setVideoScaleSafePathRate(megapixels, frames); };
    };
    const auto fast = [](const L &l) { return l.setVideoScaleFastPathRate(62); };
    // With a frame rate of one, English still writes "1 frames" and German "1 Bildern", so no
    // plural form is chosen here.
    expectAll({
        {u"en"_s, safe(62, 30),
         u"Safe picture path (live TV): demonstrably at least 62 Mpixel/s — 1080p at about 30 frames."_s},
        {u"en"_s, safe(3, 1),
         u"Safe picture path (live TV): demonstrably at least 3 Mpixel/s — 1080p at about 1 frames."_s},
        {u"de"_s, safe(3, 1),
         u"Sicherer Bildpfad (Live-TV): nachweislich mindestens 3 MPixel/s — 1080p mit etwa 1 Bildern."_s},
        {u"ko"_s, safe(62, 30), u"안전한 영상 경로(실시간 TV): 초당 최소 62 MPixel 확인됨 — 1080p에서 약 30프레임."_s},
        {u"tr"_s, safe(3, 1),
         u"Güvenli yol (canlı TV): saniyede kanıtlanmış en az 3 MPiksel — yaklaşık 1 kare ile 1080p."_s},
        {u"ar"_s, fast, u"المسار السريع (الأفلام): 62 ميغابكسل/ث على الأقل بشكل مُثبَت."_s},
        {u"zh"_s, fast, u"快速通道（电影）：经实测至少 62 MPixel/s。"_s},
    });
}

// Covers settings lines that combine several handed values and must leave each of them as it came.
TEST(LanguageTemplates, SettingsLinesInsertTheHandedValuesUnchanged)
{
    // The tagline arrives finished from the caller; braces in it are no parameter.
    const QString app = u"Tolvek · Dein {Fernsehen}"_s;
    for (const L &l : allLanguages()) {
        const std::string code = l.localeName().toStdString();
        const QString footer = l.setVersionFooter(app, u"1.19.319"_s);
        // The tagline opens the line and the version closes it, with two blanks on either side of
        // the bullet. What stands between the bullet and the version is left to the language.
        EXPECT_TRUE(footer.startsWith(app + u"  •  "_s) && footer.endsWith(u" 1.19.319"_s)) << code;
        EXPECT_EQ(l.setProfilesSubtitle(u"Anna"_s, 1234567).count(u"1234567"_s), 1) << code;
        // The film-data hint closes with the same word as the update offer.
        EXPECT_EQ(l.setTmdbHintLater(), l.liveLater()) << code;
    }
    // Five finished texts: memory in use, images held, image limit, megabytes of images and their
    // limit. A "?" for an unknown amount is printed as it is.
    const auto memory = [](const L &l) { return l.setMemoryLine(u"?"_s, u"0"_s, u"400"_s, u"0.0"_s, u"120"_s); };
    const auto profiles = [](const L &l) { return l.setProfilesSubtitle(u"Anna"_s, 1); };
    // Hindi, Korean and Turkish name the limit of 120 before the 0.0, while the pair 0/400 keeps
    // its order in all rows. Polish, Russian and Ukrainian put the profile count behind a colon,
    // which avoids inflecting the noun.
    expectAll({
        {u"en"_s, memory, u"? MB in use  ·  Images 0/400 (0.0 of 120 MB)"_s},
        {u"hi"_s, memory, u"? MB इस्तेमाल  ·  तस्वीरें 0/400 (120 MB में से 0.0)"_s},
        {u"ko"_s, memory, u"? MB 사용  ·  이미지 0/400 (120 MB 중 0.0 MB)"_s},
        {u"tr"_s, memory, u"? MB dolu  ·  Görseller 0/400 (120 MB'nin 0.0 MB'si)"_s},
        {u"fi"_s, memory, u"? Mt käytössä  ·  Kuvat 0/400 (0.0/120 Mt)"_s},
        {u"en"_s, profiles, u"Active: Anna • 1 profile"_s},
        {u"de"_s, profiles, u"Aktiv: Anna • 1 Profil"_s},
        {u"pl"_s, profiles, u"Aktywny: Anna • profile: 1"_s},
        {u"ru"_s, profiles, u"Активен: Anna • профилей: 1"_s},
        {u"uk"_s, profiles, u"Активний: Anna • профілів: 1"_s},
    });
}

// Gathers messages that are inflected by count and pins, per language, the numbers at which the
// form changes.
TEST(LanguageTemplates, CountedWordsAgreeWithTheirCount)
{
    const auto expires = [](qint64 days) { return [=](const L &l) { return l.notifyExpiresInDays(days); }; };
    // The plural word is handed over for each count, yet Polish writes "odcinki" for 2 and
    // "odcinków" for 5. There the form follows the count, not the word that was passed.
    const auto episodes = [](qint64 count) {
        return [=](const L &l) { return l.vsDownloadingWhat(u"S1"_s, count, l.vsEpisodePlural()); };
    };
    const auto stations = [](qint64 count) { return [=](const L &l) { return l.radioStationCount(count); }; };
    // Two numbers, but only the first decides the form: with 50 fixed, Czech writes "3 filmy" and
    // "5 filmů".
    const auto library = [](qint64 found) { return [=](const L &l) { return l.vsMoviesInLibrary(found, 50); }; };
    // The reverse case: the number shown stays at 1 and the noun follows the total, so Russian
    // gives "из 21 фильма" and "из 25 фильмов".
    const auto movies = [](qint64 loaded) { return [=](const L &l) { return l.vsMovieCount(1, loaded); }; };
    const auto fixtures = [](qint64 count) { return [=](const L &l) { return l.sportAuswahlSpiele(count); }; };
    // Romanian adds "de" for 20 but not for 19 or 101, so the last two digits matter and not the
    // size. French adds "de" at a million. Arabic 10 still takes the plural noun, while 11 returns
    // to the singular form.
    expectAll({
        // English and German keep one wording for every count.
        {u"en"_s, expires(1), u"Your IPTV access expires in 1 days."_s},
        {u"de"_s, expires(1), u"Dein IPTV-Zugang läuft in 1 Tagen ab."_s},
        {u"cs"_s, expires(1), u"Tvůj přístup k IPTV vyprší za 1 den."_s},
        {u"cs"_s, expires(4), u"Tvůj přístup k IPTV vyprší za 4 dny."_s},
        {u"cs"_s, expires(7), u"Tvůj přístup k IPTV vyprší za 7 dní."_s},
        {u"uk"_s, expires(3), u"Твій доступ до IPTV закінчується через 3 дні."_s},
        {u"pl"_s, expires(1), u"Twój dostęp IPTV wygaśnie za 1 dzień."_s},
        {u"ro"_s, expires(1), u"Accesul tău IPTV expiră în 1 zi."_s},
        {u"ar"_s, expires(2), u"تنتهي صلاحية اشتراك IPTV بعد يومين."_s},
        {u"ar"_s, expires(5), u"تنتهي صلاحية اشتراك IPTV بعد 5 أيام."_s},
        {u"fr"_s, [](const L &l) { return l.notifyExpiresInDaysOn(1, u"05.03.2026"_s); },
         u"Ton accès IPTV expire dans 1 jour (05.03.2026)."_s},
        {u"ja"_s, [](const L &l) { return l.notifyExpiresInDaysOn(3, u"05.03.2026"_s); },
         u"IPTV アカウントはあと 3 日で期限切れになります（05.03.2026）。"_s},
        {u"cs"_s, episodes(2), u"Stahuje se S1 (2 epizody) → Nahrávky"_s},
        {u"pl"_s, episodes(2), u"Pobieranie: S1 (2 odcinki) → Nagrania"_s},
        {u"pl"_s, episodes(5), u"Pobieranie: S1 (5 odcinków) → Nagrania"_s},
        {u"ru"_s, episodes(2), u"Скачивается: S1 (2 серии) → Записи"_s},
        {u"uk"_s, episodes(22), u"Завантаження: S1 (22 епізоди) → Записи"_s},
        {u"en"_s, [](const L &l) { return l.vsDownloadingWhat(u"S1"_s, 1, l.vsEpisodeSingular()); },
         u"Downloading S1 (1 episode) → Recordings"_s},
        {u"cs"_s, library(3), u"3 filmy ve tvé knihovně (z 50 na TMDB)"_s},
        {u"cs"_s, library(5), u"5 filmů ve tvé knihovně (z 50 na TMDB)"_s},
        {u"ar"_s, stations(3), u"3 محطات"_s},
        {u"ar"_s, stations(10), u"10 محطات"_s},
        {u"ar"_s, stations(11), u"11 محطة"_s},
        {u"ro"_s, stations(20), u"20 de posturi"_s},
        {u"ru"_s, movies(21), u"1 из 21 фильма"_s},
        {u"ru"_s, movies(25), u"1 из 25 фильмов"_s},
        {u"ro"_s, fixtures(19), u"19 meciuri"_s},
        {u"ro"_s, fixtures(101), u"101 meciuri"_s},
        {u"fr"_s, fixtures(1000000), u"1000000 de matchs"_s},
        {u"pt"_s, [](const L &l) { return l.setMetaMissing(0); },
         u"0 títulos ainda aguardam dados adicionais (data, classificação etária, género)."_s},
    });
}

// Pins the verb chosen for importing stations and checks the typographic apostrophe across the
// whole French text set.
TEST(LanguageTemplates, RadioImportAddsAndFrenchWritesItsOwnApostropheAndBox)
{
    // The French box message is cut to its first two words, since only the noun used for the
    // device matters here.
    expectAll({
        {u"pl"_s, [](const L &l) { return l.radioTakeOver(); }, u"Dodaj"_s},
        {u"cs"_s, [](const L &l) { return l.radioTakeAll(); }, u"Přidat vše"_s},
        {u"ro"_s, [](const L &l) { return l.radioTakeAllTitle(1); }, u"Adaugi 1 post?"_s},
        {u"fr"_s, [](const L &l) { return l.boxNrGesperrt().section(u' ', 0, 1); }, u"Ce boîtier"_s},
        {u"fr"_s, [](const L &l) { return l.liveUntilTime(u"20:15"_s); }, u"jusqu’à 20:15"_s},
    });
    // Both lists are walked by the same index below, so answerAll has to return the messages in
    // the same order for both languages, and the English list must be at least as long as the
    // French one.
    const QList<message_samples::Sample> english = message_samples::answerAll(LEn());
    const QList<message_samples::Sample> french = message_samples::answerAll(LFr());
    for (qsizetype i = 0; i < french.size(); ++i) {
        if (french[i].text != english[i].text) { // not yet translated: the English text stands in
            // The plain apostrophe would mark a French text that does not use ’. The key in the
            // failure message names the entry to correct.
            EXPECT_FALSE(french[i].text.contains(u'\'')) << french[i].key.toStdString();
        }
    }
}

// Mixed rows for the channel list, the search and the notice about switching favourites, followed
// by two layout rules for all languages.
TEST(LanguageTemplates, ChannelListSearchAndShellTextsKeepTheirLanguagesOrderAndMarks)
{
    const auto channels = [](qint64 shown, qint64 total) {
        return [=](const L &l) { return l.liveChannelCount(shown, total); };
    };
    const auto more = [](qint64 count) { return [=](const L &l) { return l.searchMoreHits(count, u"Filme"_s); }; };
    const auto where = [](const L &l) { return l.searchWhere(u"A, B"_s); };
    // The search term looks like a parameter name. It must appear literally, which shows that user
    // input is not expanded.
    const auto nothing = [](const L &l) { return l.searchNothingFound(u"{query}"_s); };
    const auto expires = [](qint64 days) { return [=](const L &l) { return l.liveAccessExpiresInDays(days); }; };
    // section with ". " as separator and index 1 picks the second sentence and drops its full
    // stop, so those rows end without one. The noun in the channel rows follows the total: Russian
    // writes "3 из 21 канала". The search messages close with a period in English and none in
    // Korean.
    expectAll({
        {u"ar"_s, channels(12345, 20000), u"12345 من 20000 قناة"_s},
        {u"hi"_s, channels(12345, 20000), u"20000 में से 12345 चैनल"_s},
        {u"ja"_s, channels(12345, 20000), u"20000件中12345件のチャンネル"_s},
        {u"ko"_s, channels(12345, 20000), u"채널 20000개 중 12345개"_s},
        {u"ru"_s, channels(3, 21), u"3 из 21 канала"_s},
        {u"ar"_s, channels(3, 7), u"3 من 7 قنوات"_s},
        {u"ja"_s, more(7), u"… Filme にさらに7件あります — 検索語をもっと具体的に入力してください。"_s},
        {u"ko"_s, more(7), u"… Filme에 7개 더 있어요 — 검색어를 더 구체적으로 입력하세요."_s},
        {u"tr"_s, more(7), u"… ve Filme içinde 7 sonuç daha — daha kesin bir arama sözcüğü gir."_s},
        {u"cs"_s, more(1), u"… a 1 další v sekci Filme — zadej přesnější hledaný výraz."_s},
        {u"cs"_s, more(5), u"… a 5 dalších v sekci Filme — zadej přesnější hledaný výraz."_s},
        {u"ja"_s, where, u"検索先：A, B"_s},
        {u"ko"_s, where, u"검색 범위: A, B"_s},
        {u"en"_s, where, u"Searching in: A, B."_s},
        {u"en"_s, nothing, u"Nothing found for “{query}”."_s},
        {u"de"_s, nothing, u"Nichts gefunden zu „{query}“."_s},
        {u"fr"_s, nothing, u"Rien trouvé pour « {query} »."_s},
        {u"ru"_s, nothing, u"По запросу «{query}» ничего не найдено."_s},
        {u"ja"_s, nothing, u"「{query}」は見つかりませんでした。"_s},
        {u"en"_s, expires(1), u"Your IPTV access expires in 1 days."_s},
        {u"de"_s, expires(1), u"Dein IPTV-Zugang läuft in 1 Tagen ab."_s},
        {u"cs"_s, expires(1), u"Tvůj přístup k IPTV vyprší za 1 den."_s},
        {u"pl"_s, expires(3), u"Twój dostęp IPTV wygaśnie za 3 dni."_s},
        {u"ru"_s, expires(1), u"Твой доступ IPTV истекает через 1 дн."_s},
        {u"en"_s, [](const L &l) { return l.favWechselText(5, 0).section(u". "_s, 1, 1); },
         u"Of your 5 channel favourites, 0 exist in this playlist"_s},
        // The verb agrees with the playlist, never with the second count.
        {u"fr"_s, [](const L &l) { return l.favWechselText(5, 1).section(u". "_s, 1, 1); },
         u"Sur tes 5 chaînes favorites, cette liste en contient 1"_s},
        {u"el"_s, [](const L &l) { return l.favWechselText(5, 1).section(u". "_s, 1, 1); },
         u"Από τα 5 αγαπημένα κανάλια σου, αυτή η λίστα περιέχει 1"_s},
        {u"pl"_s, [](const L &l) { return l.favWechselText(5, 3).section(u". "_s, 1, 1); },
         u"Z twoich 5 ulubionych kanałów ta lista zawiera 3"_s},
    });
    for (const L &l : allLanguages()) {
        const std::string name = l.localeName().toStdString();
        // The planned title has no wording to translate, only the count, a dash and the title, so
        // all languages must give the same text.
        EXPECT_EQ(l.libplannedTitle(3, u"x"_s), u"3 — x"_s) << name;
        const QString none = l.liveNoCategoriesAllowed();
        EXPECT_EQ(none.count(u'\n'), 1) << name;
        // Together with the single line break counted before, this fixes the layout: the one break
        // comes directly after the dash, with no blank between them.
        EXPECT_TRUE(none.contains(u"—\n"_s)) << name << " breaks after the dash";
    }
}

// Checks the inflected library counts, the repeated wording of languages without plural forms, and
// the literal path in the network hint.
TEST(LanguageTemplates, LibraryCountsAgreeAndTheNetworkPathKeepsItsBackslashes)
{
    const auto sources = [](qint64 count) { return [=](const L &l) { return l.libsourceCount(count); }; };
    const auto episodes = [](qint64 count) { return [=](const L &l) { return l.libepisodeCount(count); }; };
    // Equal last digits do not mean equal forms across languages: 22 gives "zdrojů" in Czech but
    // "джерела" in Ukrainian. Ukrainian 11 takes the form for many although 21 takes the singular.
    // The category name with a brace pair and a percent mark must pass unchanged.
    expectAll({
        // A category without sources: 0 goes with the other counts, in French with 1.
        {u"en"_s, sources(0), u"0 sources"_s},
        {u"de"_s, sources(0), u"0 Quellen"_s},
        {u"cs"_s, sources(0), u"0 zdrojů"_s},
        {u"fr"_s, sources(0), u"0 source"_s},
        {u"pt"_s, sources(0), u"0 fontes"_s},
        {u"cs"_s, sources(4), u"4 zdroje"_s},
        {u"cs"_s, sources(22), u"22 zdrojů"_s},
        {u"uk"_s, sources(21), u"21 джерело"_s},
        {u"uk"_s, sources(22), u"22 джерела"_s},
        {u"uk"_s, sources(11), u"11 джерел"_s},
        {u"ru"_s, sources(21), u"21 источник"_s},
        {u"ru"_s, sources(2), u"2 источника"_s},
        {u"pl"_s, sources(3), u"3 źródła"_s},
        {u"pl"_s, sources(12), u"12 źródeł"_s},
        {u"ar"_s, sources(2), u"مصدران"_s},
        {u"ar"_s, sources(3), u"3 مصادر"_s},
        {u"ro"_s, episodes(19), u"19 episoade"_s},
        {u"ro"_s, episodes(20), u"20 de episoade"_s},
        {u"fr"_s, episodes(1000000), u"1000000 d’épisodes"_s},
        {u"ru"_s, episodes(5), u"5 серий"_s},
        {u"de"_s, [](const L &l) { return l.libdeleteCategoryBody(u"{name} %1"_s); },
         u"„{name} %1\" wird aus der Bibliothek entfernt. Deine Dateien bleiben unangetastet."_s},
        {u"ja"_s, [](const L &l) { return l.libsourcesOf(u"Urlaub"_s); }, u"ソース：Urlaub"_s},
    });
    // Languages whose noun does not change with the count repeat one text.
    for (const L &l : allLanguages()) {
        const std::string code = l.localeName().toStdString();
        // Only languages with one noun form for all counts may be listed, since the check below
        // fails for any that inflect.
        if (QSet<QString>{u"hi"_s, u"hu"_s, u"ja"_s, u"ko"_s, u"tr"_s, u"zh"_s}.contains(l.localeName())) {
            // Replacing the 7 in the text for seven must give the text for one. This needs the
            // digit to occur only as the count.
            EXPECT_EQ(l.libsourceCount(1), l.libsourceCount(7).replace(u'7', u'1')) << code;
            EXPECT_EQ(l.libepisodeCount(1), l.libepisodeCount(7).replace(u'7', u'1')) << code;
        }
        const QString tip = l.libnasTip();
        // In the source each backslash is doubled, so the text searched for is two backslashes,
        // SERVER, one backslash and share.
        EXPECT_EQ(tip.count(u"\\\\SERVER\\share"_s), 1) << code;
        // The path accounts for all three backslashes, so a fourth would come from an escape that
        // was doubled once too often somewhere in the hint.
        EXPECT_EQ(tip.count(u'\\'), 3) << code;
        EXPECT_TRUE(tip.contains(u"smb://"_s)) << code;
    }
}

} // namespace
