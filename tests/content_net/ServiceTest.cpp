// What the substitute service answers, read through the client: paging,
// filters, search, login, state kept while it runs, plot trees, danmu over
// HTTPS and WSS, play info and the media it serves (with the engine web
// request's HEAD, Range, append-to-file and progress).
#include <gtest/gtest.h>

#include "engine/platform/Platform.h"

#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "support/ContentNetFixture.h"
#include "support/TestFiles.h"
#include "WssProbe.h"
#include "app/Debug.h"
#include "content/ToolWebRequest.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Texture.h"

using engine::net::WebRequest;
using LumoraSpace::RequestCallback;
using LumoraSpace::VyrVideoAPI;
using nlohmann::json;
using vyrtest::kDevToken;

namespace {

using vyrtest::ReadWholeFile;

// The fixture's tests start a client routine or a raw web request, tick the engine until it
// finishes, and compare the answer with expected values or with reference files under
// sim->dataDir(). JSON calls go through Ask, which checks the transport code and parses the body.
// Plain URLs go through Fetch, which ends its wait after 15 real seconds. The service keeps its
// state between calls, so the like and follow test undoes its changes as it goes. Transport and
// log switches are static, so the tests that change them set them before starting a routine and
// put them back at the end.
class ServiceTest : public vyrtest::ContentNetTest {
protected:
    // Code 1 means the transport delivered a reply; it says nothing about the "code" inside the
    // JSON, which callers check themselves. The check does not stop the test, so a failed call
    // still returns a value.
    json Ask(const std::function<engine::Routine(RequestCallback)>& make) {
        auto out = Run(make);
        EXPECT_EQ(out->code, 1);
        // A reply without a body becomes a null value, so the optional is never dereferenced empty
        // and the caller's comparisons fail instead.
        if (!out->text) return json();
        // The last argument turns parse exceptions off: malformed text gives a discarded value
        // here rather than a throw.
        return json::parse(*out->text, nullptr, false);
    }
    // Takes ownership and hands the request back once it is done, so headers and a download file
    // have to be set before the call. After a timeout the failure is recorded but the unfinished
    // request is still returned.
    std::unique_ptr<WebRequest> Fetch(std::unique_ptr<WebRequest> r) {
        r->sendWebRequest();
        EXPECT_TRUE(tickUntilReal([&] { return r->isDone(); }, 15));
        return r;
    }
    std::string Media(const std::string& rel) const { return sim->url() + "media/" + rel; }
};

TEST_F(ServiceTest, ListsPageWithTotalsAndFilterByFormat) {
    std::set<std::string> ids;
    // 160 videos at 50 a page fill pages 1 to 3 and leave 10 for page 4. The set drops repeated
    // ids, so a video appearing on two pages would leave fewer than 160.
    for (int page = 1; page <= 4; ++page) {
        json r = Ask([page](auto cb) {
            return VyrVideoAPI::IEGetVideosByTypeAndFormat(kDevToken, 1, 0, page, 50, cb);
        });
        ASSERT_EQ(r["total"], 160);
        EXPECT_EQ(r["data"].size(), page < 4 ? 50u : 10u);
        for (auto& v : r["data"]) ids.insert(v["id"].get<std::string>());
    }
    EXPECT_EQ(ids.size(), 160u) << "pages overlap";
    // Format 0 above lists all formats. If formats 1, 2 and 3 add up to the same 160, no video is
    // missing from the filters or counted twice. The totals are summed, not the page sizes,
    // because a page here holds at most 100 entries.
    int sum = 0;
    for (int format = 1; format <= 3; ++format) {
        json r = Ask([format](auto cb) {
            return VyrVideoAPI::IEGetVideosByTypeAndFormat(kDevToken, 1, format, 1, 100, cb);
        });
        sum += r["total"].get<int>();
        for (auto& v : r["data"]) EXPECT_EQ(v["format_type"], format);
    }
    EXPECT_EQ(sum, 160);
}

TEST_F(ServiceTest, EveryRecommendCategoryHasItsVideos) {
    for (int code : {0, 2, 10, 80, 81, 82, 83}) {
        SCOPED_TRACE(code);
        json r = Ask([code](auto cb) { return VyrVideoAPI::IEGetRecommendVideosByType(kDevToken, code, 1, 100, cb); });
        ASSERT_GT(r["total"].get<int>(), 0);
        for (auto& v : r["data"]) {
            // Codes 2 and 10 are themselves video types, while the codes from 80 up are categories
            // within type 1. Code 0 may mix types, so it just has to be non-empty.
            if (code == 2 || code == 10) EXPECT_EQ(v["type"], code);
            if (code >= 80) EXPECT_EQ(v["type"], 1);
        }
    }
}

TEST_F(ServiceTest, SearchFindsChineseAndEnglishTitles) {
    for (const char* key : {"瑜伽", "yoga flow", "Lighthouse"}) {
        SCOPED_TRACE(key);
        std::string k = key;
        json r = Ask([k](auto cb) { return VyrVideoAPI::IEQueryVideos(k, 1, 10, cb); });
        ASSERT_GT(r["total"].get<int>(), 0);
    }
    // A search without hits is still a successful reply: Ask expects code 1 here too, and the
    // total is 0.
    json none = Ask([](auto cb) { return VyrVideoAPI::IEQueryVideos("no such title zzz", 1, 10, cb); });
    EXPECT_EQ(none["total"], 0);
}

TEST_F(ServiceTest, KnowsTheDevelopmentUserAndRefusesUnknownTokens) {
    json me = Ask([](auto cb) { return VyrVideoAPI::IEGetUserInfo(kDevToken, cb); });
    EXPECT_EQ(me["code"], 200);
    EXPECT_EQ(me["data"]["id"], "1001");
    EXPECT_FALSE(me["data"]["headimg"].get<std::string>().empty());
    // The refusal sits in the envelope. The transport code is still 1, which Ask checks, and the
    // JSON "code" is what differs from 200.
    json stranger = Ask([](auto cb) { return VyrVideoAPI::IEGetUserInfo("not-a-token", cb); });
    EXPECT_NE(stranger["code"], 200);
}

TEST_F(ServiceTest, LikesAndFollowsChangeLaterReplies) {
    // Every call asks the service again, so each comparison below sees its current state and not
    // an earlier copy.
    auto video = [&] {
        return Ask([](auto cb) { return VyrVideoAPI::IEGetVideoInfoById(kDevToken, "v0050", cb); })["data"];
    };
    json before = video();
    // The count check below needs a video that starts out unliked; liking one that is already
    // liked would not have to add 1.
    ASSERT_FALSE(before["is_like"].get<bool>());
    Ask([](auto cb) { return VyrVideoAPI::IELikeVideo(kDevToken, "v0050", true, cb); });
    json liked = video();
    EXPECT_TRUE(liked["is_like"].get<bool>());
    EXPECT_EQ(liked["likes"], before["likes"].get<int>() + 1);
    // Taking the like back must restore the first count exactly, and it leaves the video as the
    // test found it.
    Ask([](auto cb) { return VyrVideoAPI::IELikeVideo(kDevToken, "v0050", false, cb); });
    EXPECT_EQ(video()["likes"], before["likes"]);

    auto user = [&] {
        return Ask([](auto cb) { return VyrVideoAPI::IEGetUserInfoById(kDevToken, "1004", cb); })["data"];
    };
    int fans = user()["fans_num"];
    json follow = Ask([](auto cb) { return VyrVideoAPI::IEAddUserFollow(kDevToken, "1004", 1, cb); });
    EXPECT_TRUE(follow["result"].get<bool>());
    // The follow reply carries the new fan count, so it must be one above the count read just
    // before.
    EXPECT_EQ(follow["data"], fans + 1);
    EXPECT_TRUE(user()["has_follow"].get<bool>());
    json feed = Ask([](auto cb) { return VyrVideoAPI::IEGetFollowVideosList(kDevToken, 1, 100, cb); });
    bool has1004 = false;
    // Once a match is found the flag stays true, whatever entries come after it.
    for (auto& v : feed["data"]) has1004 = has1004 || v["user_id"] == "1004";
    EXPECT_TRUE(has1004);
    Ask([](auto cb) { return VyrVideoAPI::IEAddUserFollow(kDevToken, "1004", 0, cb); });
    EXPECT_FALSE(user()["has_follow"].get<bool>());
    // 1001 is the id of the user the development token belongs to. The refusal comes as "result"
    // false in a reply that was delivered normally.
    json self = Ask([](auto cb) { return VyrVideoAPI::IEAddUserFollow(kDevToken, "1001", 1, cb); });
    EXPECT_FALSE(self["result"].get<bool>()) << "following oneself is refused";
}

TEST_F(ServiceTest, PlotTreesEndInTheFiveEndings) {
    json stories = Ask([](auto cb) { return VyrVideoAPI::IEGetRecommendVideosByType(kDevToken, 10, 1, 10, cb); });
    std::set<std::string> endings;
    // Plot ids still to be expanded, used as a stack, so the walk goes depth first. Visited ids
    // are not remembered: the loop ends because the plots are trees, and a cycle in the data would
    // keep it running.
    std::vector<std::string> open;
    for (auto& v : stories["data"]) open.push_back(v["iv_id"]);
    ASSERT_FALSE(open.empty());
    while (!open.empty()) {
        std::string id = open.back();
        open.pop_back();
        json r = Ask([id](auto cb) { return VyrVideoAPI::IEGetVideoPlotById(id, cb); });
        ASSERT_EQ(r["code"], 200) << id;
        for (auto& child : r["data"]) {
            std::string childId = child["Id"];
            // Whether a child is an ending shows only in its own reply: an empty list means
            // nothing follows it. A child that does continue is pushed and asked for again when
            // its turn comes.
            json grand = Ask([childId](auto cb) { return VyrVideoAPI::IEGetVideoPlotById(childId, cb); });
            if (grand["data"].empty()) {
                std::string intro = child["PlotIntroduction"];
                // The ending's name is the text before the first '-'. Without a dash, find returns
                // npos and the whole introduction is kept. The set merges endings that several
                // paths reach.
                endings.insert(intro.substr(0, intro.find('-')));
            } else {
                open.push_back(childId);
            }
        }
    }
    EXPECT_EQ(endings, (std::set<std::string>{"借辩者", "往事难忘", "心虚者或绝情者", "忠诚守护者", "情感迟钝者"}));
}

TEST_F(ServiceTest, DanmuListsAndSentDanmuAreKept) {
    // This address is read with a plain web request, so Ask's transport check does not apply; a
    // bad body shows up as a discarded value.
    auto list = [&](const std::string& id) {
        auto r = Fetch(WebRequest::Get(VyrVideoAPI::vyrServerAPI() + "/obtain/" + id));
        return json::parse(r->text(), nullptr, false);
    };
    json crowded = list("v0001");
    // Counts danmu by the second they appear in; the fullest second must hold more than 20, so the
    // list has a truly crowded moment and not just many entries.
    std::map<int, int> perSecond;
    for (auto& d : crowded["data"]["danmus"]) ++perSecond[d["danmuTime"].get<int>()];
    int most = 0;
    for (auto& [s, n] : perSecond) most = std::max(most, n);
    EXPECT_GT(most, 20);
    EXPECT_EQ(crowded["data"]["count"], crowded["data"]["danmus"].size());

    std::string message = R"({"userid":"1001","videoid":"v0099","content":"弹幕 hello","danmuTime":4})";
    // The probe opens its own connection from the port and CA file, outside the client. Status 101
    // means the upgrade to a web socket was accepted, and the reply is the service's answer to the
    // message.
    vyrtest::WssExchange ws = vyrtest::WssSendText(sim->port(), sim->caFile(), "/api/uc/v3/connect/v0099", message);
    ASSERT_EQ(ws.status, 101) << ws.error;
    EXPECT_NE(ws.reply.find("\"code\":200"), std::string::npos) << ws.reply;
    bool found = false;
    json later = list("v0099");
    // Text and time must match in the same entry, so two different danmu cannot satisfy the check
    // together.
    for (auto& d : later["data"]["danmus"]) found = found || (d["content"] == "弹幕 hello" && d["danmuTime"] == 4);
    EXPECT_TRUE(found);
    // An unknown path is turned down during the HTTP upgrade, so the status is 404 and no socket
    // is opened.
    EXPECT_EQ(vyrtest::WssSendText(sim->port(), sim->caFile(), "/api/uc/v3/elsewhere", "x").status, 404);
}

TEST_F(ServiceTest, PlayInfoPointsAtHlsItServes) {
    json info = Ask([](auto cb) { return VyrVideoAPI::IEVodGetPlayInfoRequest("vod-f001", "m3u8", cb); });
    ASSERT_EQ(info["code"], 200);
    ASSERT_FALSE(info["data"]["PlayInfoList"].empty());
    json stream = info["data"]["PlayInfoList"][0];
    EXPECT_EQ(stream["Definition"], "AUTO");
    std::string playlistUrl = stream["PlayURL"];
    ASSERT_NE(playlistUrl.find(".m3u8"), std::string::npos);
    auto playlist = Fetch(WebRequest::Get(playlistUrl));
    ASSERT_EQ(playlist->result(), WebRequest::Result::Success);
    ASSERT_EQ(playlist->text().rfind("#EXTM3U", 0), 0u);
    // Segments lie beside the playlist: cutting after the last slash turns ".../x/list.m3u8" into
    // ".../x/seg000.ts".
    std::string segment = playlistUrl.substr(0, playlistUrl.rfind('/') + 1) + "seg000.ts";
    auto ts = Fetch(WebRequest::Get(segment));
    EXPECT_EQ(ts->responseCode(), 200);
    EXPECT_EQ(ts->text()[0], 0x47) << "an MPEG-TS packet";
}

TEST_F(ServiceTest, MediaAnswersHeadRangesAndAppendsToAFile) {
    const std::string original = ReadWholeFile(sim->dataDir() + "/media/clips/flat_a.mp4");
    // The ranges below split at byte 1000, so the file must be longer or the second one would have
    // nothing to return.
    ASSERT_GT(original.size(), 1000u);
    // HEAD has to announce the full length while sending no body.
    auto head = Fetch(WebRequest::Head(Media("clips/flat_a.mp4")));
    EXPECT_EQ(head->responseCode(), 200);
    EXPECT_EQ(head->responseHeader("Content-Length"), std::to_string(original.size()));
    EXPECT_TRUE(head->text().empty());

    std::string file = std::string(::testing::TempDir()) + "/vyr-append-test.mp4";
    // Downloads append to an existing file, so a leftover from an earlier run would end up in
    // front of the new bytes.
    std::remove(file.c_str());
    // The order matters because each part goes to the end of the file: bytes 0 to 999 first, then
    // everything from 1000 on.
    for (const char* range : {"bytes=0-999", "bytes=1000-"}) {
        auto part = WebRequest::Get(Media("clips/flat_a.mp4"));
        part->setRequestHeader("Range", range);
        part->downloadToFile(file);
        part = Fetch(std::move(part));
        EXPECT_EQ(part->responseCode(), 206);
        EXPECT_EQ(part->result(), WebRequest::Result::Success);
    }
    EXPECT_EQ(ReadWholeFile(file), original) << "the two ranges appended make the file";
    std::remove(file.c_str());

    auto missing = WebRequest::Get(Media("clips/none.mp4"));
    // The file was removed just above, so it can exist afterwards only if the error body was
    // written to it.
    missing->downloadToFile(file);
    missing = Fetch(std::move(missing));
    EXPECT_EQ(missing->result(), WebRequest::Result::ProtocolError);
    EXPECT_FALSE(std::filesystem::exists(file)) << "an error page is not appended";
}

TEST_F(ServiceTest, ProgressRisesToOne) {
    auto r = WebRequest::Get(Media("clips/film.mp4"));
    r->sendWebRequest();
    std::vector<float> seen;
    ASSERT_TRUE(tickUntilReal(
        [&] {
            // One sample per check, taken before asking whether the request is done. The final
            // value is read separately below, since the last sample may precede completion.
            seen.push_back(r->downloadProgress());
            return r->isDone();
        },
        15));
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_FLOAT_EQ(r->downloadProgress(), 1.0f);
    EXPECT_EQ(r->downloadedBytes(), ReadWholeFile(sim->dataDir() + "/media/clips/film.mp4").size());
}

TEST_F(ServiceTest, DownloadUtilitySavesFilesAndReportsFailures) {
    namespace fs = std::filesystem;
    using LumoraSpace::ToolWebRequest;
    const std::string folder = std::string(::testing::TempDir()) + "/vyr-save-test";
    // Clears what an earlier run left, so the existence checks below speak for this run alone.
    fs::remove_all(folder);
    std::string saved;
    std::vector<float> progress;
    // The third argument is the file's base name and the extension comes from the URL: "d41d8cd9"
    // and "flat_b.mp4" give "d41d8cd9.mp4".
    runner->startRoutine(ToolWebRequest::IEFileDownLoadAndSava(
        Media("clips/flat_b.mp4"), folder, "d41d8cd9", [&](float p) { progress.push_back(p); },
        [&](const std::string& path) { saved = path; }));
    ASSERT_TRUE(tickUntilReal([&] { return !saved.empty(); }, 15));
    EXPECT_EQ(saved, folder + "/d41d8cd9.mp4");
    EXPECT_EQ(ReadWholeFile(saved), ReadWholeFile(sim->dataDir() + "/media/clips/flat_b.mp4"));
    EXPECT_FALSE(progress.empty());

    // A device folder: the caller gets the device path, the bytes land under the sdcard root.
    {
        engine::ScopedSdcardRoot card(folder + "/card");
        // The wait below ends when the path is non-empty; the path from the first download would
        // end it at once.
        saved.clear();
        runner->startRoutine(ToolWebRequest::IEFileDownLoadAndSava(Media("clips/flat_b.mp4"),
                                                                   "/sdcard/Movies/VyrVideos", "abc", nullptr,
                                                                   [&](const std::string& path) { saved = path; }));
        ASSERT_TRUE(tickUntilReal([&] { return !saved.empty(); }, 15));
        EXPECT_EQ(saved, "/sdcard/Movies/VyrVideos/abc.mp4");
        EXPECT_EQ(ReadWholeFile(folder + "/card/Movies/VyrVideos/abc.mp4"),
                  ReadWholeFile(sim->dataDir() + "/media/clips/flat_b.mp4"));
    }

    bool called = false;
    // A failed download never calls back, so the wait watches the routine's handle instead of a
    // result.
    engine::RoutineHandle h =
        runner->startRoutine(ToolWebRequest::IEFileDownLoadAndSava(Media("clips/missing.mp4"), folder, "gone", nullptr,
                                                                   [&](const std::string&) { called = true; }));
    ASSERT_TRUE(tickUntilReal([&] { return !runner->isRunning(h); }, 15));
    EXPECT_FALSE(called);
    EXPECT_FALSE(fs::exists(folder + "/gone.mp4"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "ToolWebRequest.IEFileDownLoadAndSava==>"));

    // Unlike the file download, this one calls back on failure as well. 0 stands for no answer
    // yet, 1 comes with the bytes and 3 comes without them.
    int code = 0;
    std::optional<std::string> bytes;
    runner->startRoutine(ToolWebRequest::IEDownLoadBytes(Media("covers/film.jpg"), nullptr,
                                                         [&](int c, const std::optional<std::string>& b) {
                                                             code = c;
                                                             bytes = b;
                                                         }));
    ASSERT_TRUE(tickUntilReal([&] { return code != 0; }, 15));
    EXPECT_EQ(code, 1);
    ASSERT_TRUE(bytes && bytes->size() > 3);
    // Where char is signed, the byte 0xFF reads as -1 and would not equal 255 without the cast.
    EXPECT_EQ(static_cast<unsigned char>((*bytes)[0]), 0xFF) << "a JPEG";
    // Reset so that the next wait really waits. The bytes still hold the JPEG, so finding them
    // empty afterwards proves that the callback passed an empty optional.
    code = 0;
    runner->startRoutine(ToolWebRequest::IEDownLoadBytes(Media("covers/none.jpg"), nullptr,
                                                         [&](int c, const std::optional<std::string>& b) {
                                                             code = c;
                                                             bytes = b;
                                                         }));
    ASSERT_TRUE(tickUntilReal([&] { return code != 0; }, 15));
    EXPECT_EQ(code, 3);
    EXPECT_FALSE(bytes);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "ProtocolError："));
    fs::remove_all(folder);
}

TEST_F(ServiceTest, TexturesDecodeOrFailOnBothTransports) {
    using LumoraSpace::ToolWebRequest;
    struct Case {
        const char* name;
        std::string url;
        // The transports number failures differently. The client gives -1 for a missing picture
        // and an undecodable one alike; the engine request gives 3 for the HTTP error and 4 for a
        // body that is no picture.
        int clientCode, engineCode;
    };
    for (const Case& c :
         {Case{"cover", Media("covers/pano.jpg"), 1, 1}, Case{"avatar", Media("avatars/1002.png"), 1, 1},
          Case{"missing", Media("covers/none.jpg"), -1, 3},
          Case{"not a picture", Media("hls/film/index.m3u8"), -1, 4}}) {
        for (bool client : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (client ? " client" : " engine"));
            // The switch is static, so it has to be set before the routine is started.
            ToolWebRequest::useHttpClient = client;
            int code = 0;
            std::shared_ptr<engine::render::Texture> texture;
            runner->startRoutine(ToolWebRequest::IEDownLoadTexture(c.url, [&](int k, auto t) {
                code = k;
                texture = t;
            }));
            ASSERT_TRUE(tickUntilReal([&] { return code != 0; }, 15));
            EXPECT_EQ(code, client ? c.clientCode : c.engineCode);
            // Checked in both directions: success without a texture fails, and so does a texture
            // handed over with an error code.
            EXPECT_EQ(texture != nullptr, code == 1);
            if (texture) EXPECT_GT(texture->width(), 0);
        }
    }
    // Back to the client library, which the next test's expected code of -1 depends on.
    ToolWebRequest::useHttpClient = true;
}

// The download utility writes its warnings through the application's
// switchable log: they follow that switch, which lives a folder above it.
TEST_F(ServiceTest, TextureWarningsFollowTheSwitchableLog) {
    using LumoraSpace::ToolWebRequest;
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "log on" : "log off");
        Tools::Debug::isEnableLog = on;
        // Each pass must judge its own messages, not those of an earlier download.
        log.clear();
        int code = 0;
        runner->startRoutine(ToolWebRequest::IEDownLoadTexture(Media("covers/none.jpg"),
                                                               [&](int k, auto) { code = k; }));
        ASSERT_TRUE(tickUntilReal([&] { return code != 0; }, 15));
        EXPECT_EQ(code, -1);
        // The warning must be present with the switch on and absent with it off, while the code is
        // -1 both times: the switch changes the log and not the result.
        EXPECT_EQ(log.contains(engine::LogLevel::Warning, "ToolWebRequest.IEDownLoadTexture==>GET "), on);
    }
    Tools::Debug::isEnableLog = false;
}

TEST(SavePath, KeepsTheUrlsTailButNeverLeavesTheFolder) {
    using LumoraSpace::ToolWebRequest;
    // The tail starts at the URL's last dot, so the query stays: "abc" plus ".mp4?sig=1".
    EXPECT_EQ(ToolWebRequest::SavePath("https://h/v/clip.mp4?sig=1", "/d", "abc"), "/d/abc.mp4?sig=1");
    // The last dot here is the second one of the final "..", which leaves "./etc/passwd". Its
    // slashes become underscores, so the name stays a single file inside /d.
    EXPECT_EQ(ToolWebRequest::SavePath("https://h/a.b/../../etc/passwd", "/d", "abc"), "/d/abc._etc_passwd");
}

}  // namespace
