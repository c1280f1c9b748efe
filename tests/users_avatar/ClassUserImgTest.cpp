// The avatar component against the substitute service over TLS: pictures come
// through the file cache, large ones are shrunk on their first download (in
// memory and on disk) and a cache hit is left as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/ContentNetFixture.h"
#include "app/Debug.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "tools/TestFolder.h"
#include "tools/ToolFileCache.h"
#include "browse/ClassUserImg.h"

namespace fs = std::filesystem;
using engine::render::Texture;

namespace {

// Reads the bytes unchanged in binary mode, so that files can be compared exactly. A file that
// cannot be opened gives an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A square test picture in the service's avatar folder.
std::string publishAvatar(vyrtest::SimProcess& sim, int size) {
    // The name depends on the size alone, so a picture already published in this folder is found
    // again and not rewritten.
    const std::string name = "zz-test-" + std::to_string(size) + ".png";
    const std::string path = sim.dataDir() + "/media/avatars/" + name;
    if (!fs::exists(path)) {
        // Four bytes per pixel, so 1024 gives 4,194,304 bytes. The cast makes the whole product
        // size_t arithmetic instead of int.
        std::vector<uint8_t> px(size_t(size) * size * 4);
        for (size_t i = 0; i < px.size(); i += 4)
            px[i] = 200, px[i + 1] = uint8_t(i / 4 % 256), px[i + 2] = 40, px[i + 3] = 255;
        // The picture is written under a name of this process's own and then renamed within the
        // same folder, so nobody can read a half-written PNG under the final name.
        const std::string scratch = path + ".tmp" + std::to_string(getpid());
        engine::render::writePng(scratch, size, size, px.data());
        fs::rename(scratch, path);
    }
    return sim.url() + "media/avatars/" + name;
}

// Gives each test an empty picture cache in a folder of its own. The folder is declared before the
// environment override that uses its path, and is destroyed after it.
class Avatar : public vyrtest::ContentNetTest {
protected:
    vyrtest::TestFolder folder;
    vyrtest::ScopedEnv cacheHome{"XDG_CACHE_HOME", folder.str()};

    void SetUp() override {
        ContentNetTest::SetUp();
        // The override is already in force here, since members are built before SetUp runs. The
        // reset drops any cache path worked out earlier, so that the next lookup uses the test's
        // folder.
        ToolFileCache::ResetCachePath();
        // The service's certificate authority has to be known to the shared client before the
        // first download over TLS. The base SetUp must come first, as sim is used here.
        engine::net::HttpClient::shared().setExtraCaFile(sim->caFile());
    }
    void TearDown() override {
        ToolFileCache::ResetCachePath();
        ContentNetTest::TearDown();
    }

    // The image and the button are added first, so that they are in place when the avatar
    // component joins the object.
    ClassUserImg* makeAvatar(const std::string& name = "Button_UserImg") {
        engine::SceneObject* o = engine.createObject(name);
        o->addComponent<engine::ui::Image>();
        o->addComponent<engine::ui::Button>();
        return o->addComponent<ClassUserImg>();
    }

    // Loads url on a fresh avatar and waits for the cache's answer.
    ClassUserImg* load(const std::string& url) {
        ClassUserImg* a = makeAvatar();
        a->RefreshUserImg(url);  // may answer at once when the picture is at hand
        // EXPECT is used because ASSERT cannot appear in a function that returns a value. A
        // timeout is therefore reported, but the test goes on with the avatar.
        EXPECT_TRUE(tickUntilReal([&] { return !a->isLoadingUserImg; }, 15)) << url;
        return a;
    }
};

// The 1024-pixel picture ends up at 128 both in memory and on disk. The second load must then take
// the small file as it is, neither encoding it nor fetching it again.
TEST_F(Avatar, LargePictureIsShrunkOnDownloadAndTheCacheHitIsLeftAlone) {
    const std::string url = publishAvatar(*sim, 1024);
    const std::string cached = ToolFileCache::Locate(url).filePath;

    ClassUserImg* first = load(url);
    ASSERT_TRUE(first->userIconTex());
    EXPECT_EQ(first->userIconTex()->width(), 128);
    EXPECT_EQ(first->userIconTex()->height(), 128);
    ASSERT_TRUE(first->Image_UserImg()->sprite());
    EXPECT_EQ(first->Image_UserImg()->sprite()->texture, first->userIconTex());
    // The cache now holds the small JPEG, not the downloaded PNG.
    const std::string onDisk = readAll(cached);
    ASSERT_GE(onDisk.size(), 3u);
    // A JPEG starts with the bytes FF D8. The cast is needed because char may be signed, and 0xFF
    // would then compare as -1.
    EXPECT_EQ(uint8_t(onDisk[0]), 0xFF);
    EXPECT_EQ(uint8_t(onDisk[1]), 0xD8);
    auto decoded = Texture::loadFile(cached);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 128);
    const auto written = fs::last_write_time(cached);

    // The mark is set after the first download, so only requests made by the second load are
    // counted.
    size_t mark = sim->recordCount();
    ClassUserImg* second = load(url);
    ASSERT_TRUE(second->userIconTex());
    EXPECT_EQ(second->userIconTex()->width(), 128);
    EXPECT_EQ(readAll(cached), onDisk);
    // Equal bytes alone would not reveal a rewrite with the same content, so the time of the last
    // write is compared as well.
    EXPECT_EQ(fs::last_write_time(cached), written);
    EXPECT_EQ(sim->recordsSince(mark).size(), 0u) << "a cache hit must not download again";
}

// The limit is inclusive: 512 pixels are still left alone, and the cache holds the published PNG
// byte for byte.
TEST_F(Avatar, PictureOfExactlyTheLimitKeepsItsSizeAndItsCachedFile) {
    const std::string url = publishAvatar(*sim, 512);
    ClassUserImg* a = load(url);
    ASSERT_TRUE(a->userIconTex());
    EXPECT_EQ(a->userIconTex()->width(), 512);
    EXPECT_EQ(readAll(ToolFileCache::Locate(url).filePath), readAll(sim->dataDir() + "/media/avatars/zz-test-512.png"));
}

TEST_F(Avatar, EmptyUrlOrFailedDownloadKeepsTheCurrentPicture) {
    ClassUserImg* a = load(publishAvatar(*sim, 64));
    ASSERT_TRUE(a->userIconTex());
    auto shown = a->userIconTex();

    a->RefreshUserImg("");
    // No tick comes before this check: an empty address must not start a load at all.
    EXPECT_FALSE(a->isLoadingUserImg);
    a->RefreshUserImg(sim->url() + "media/avatars/no-such-user.png");
    EXPECT_TRUE(tickUntilReal([&] { return !a->isLoadingUserImg; }, 15));
    EXPECT_EQ(a->userIconTex(), shown);
    EXPECT_EQ(a->Image_UserImg()->sprite()->texture, shown);

    // In contrast to a failed load, Init drops both the texture and the sprite.
    a->Init();
    EXPECT_FALSE(a->userIconTex());
    EXPECT_FALSE(a->Image_UserImg()->sprite());
}

TEST_F(Avatar, UserRecordArrivesByIdAndThenPressOpensThePage) {
    // Logging is a global switch. The destructor turns it off even when an ASSERT leaves the test
    // early, so it does not stay on for later tests.
    struct LogOn {
        LogOn() { Tools::Debug::isEnableLog = true; }
        ~LogOn() { Tools::Debug::isEnableLog = false; }
    } logOn;
    ClassUserImg* a = makeAvatar();
    a->Button_UserImg()->press();
    EXPECT_TRUE(log.contains("ClassUserImg.OnClickButtonUserImg==>异常 UserId Null ！"));

    int completed = 0;
    a->RefreshUserDataByUserId(vyrtest::kDevToken, "1002", [&] { ++completed; });
    // The callback and the picture are awaited together, because the callback reports the record
    // while the picture needs a download of its own.
    ASSERT_TRUE(tickUntilReal([&] { return completed == 1 && a->userIconTex(); }, 15));
    ASSERT_TRUE(a->userInfo());
    EXPECT_EQ(a->userInfo()->id, "1002");
    EXPECT_FALSE(a->userInfo()->headimg.empty());

    a->Button_UserImg()->press();
    EXPECT_TRUE(log.contains("BrowseRoutes.OpenUserPage==>1002"));

    // An empty id is refused with a log line, here without a callback to call.
    a->RefreshUserDataByUserId(vyrtest::kDevToken, "", nullptr);
    EXPECT_TRUE(log.contains("ClassUserImg.RefreshUserDataByUserId==>userId Null！"));
}

}  // namespace
