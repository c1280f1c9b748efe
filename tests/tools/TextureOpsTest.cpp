// Texture operations: decoding, scaled copies, readable copies, JPEG saving.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestFolder.h"
#include "app/Debug.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "tools/ToolFileProcess.h"

namespace fs = std::filesystem;
using engine::render::Texture;
using engine::render::TexturePtr;

namespace {

// Writes a PNG whose red rises from 0 in the first column to 255 in the last, and returns its
// bytes. For width 7, column 3 gets 3 * 255 / 6 = 127. The max avoids a division by zero at width
// 1.
ToolFileProcess::Bytes pngOf(int w, int h, vyrtest::TestFolder& folder) {
    // Every byte starts at 255, so green, blue and alpha stay full and only red is overwritten
    // below.
    std::vector<uint8_t> px(size_t(w) * h * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[(size_t(y) * w + x) * 4] = uint8_t(x * 255 / std::max(1, w - 1));
    const std::string path = folder.str("p.png");
    engine::render::writePng(path, w, h, px.data());
    return ToolFileProcess::ReadFileByFileStream(path, 4096);
}

TEST(TextureOps, DecodesPicturesAndRefusesOtherBytes) {
    vyrtest::TestFolder folder;
    TexturePtr t = ToolFileProcess::ConvertBytesToTexture2D(pngOf(7, 3, folder));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 7);
    EXPECT_EQ(t->height(), 3);
    // The last column tells a correct decode from a mirrored one, where red would be 0.
    EXPECT_EQ(t->pixel(6, 0).r, 255);

    // An error page delivered in place of a picture must give a null texture, and so must an empty
    // span.
    const std::string text = "<html>not found</html>";
    EXPECT_FALSE(ToolFileProcess::ConvertBytesToTexture2D(std::span(reinterpret_cast<const uint8_t*>(text.data()),
                                                                    text.size())));
    EXPECT_FALSE(ToolFileProcess::ConvertBytesToTexture2D({}));
}

TEST(TextureOps, ResizePointsTheReferenceAtAScaledCopyAndLeavesTheOldOne) {
    TexturePtr original = Texture::create(1024, 1024, {10, 20, 30, 255});
    // Both pointers share one texture, so the checks can tell a replaced reference from a texture
    // resized in place.
    TexturePtr ref = original;
    ToolFileProcess::ResizeTexture(ref, 128, 128);
    ASSERT_TRUE(ref);
    EXPECT_NE(ref, original);
    EXPECT_EQ(ref->width(), 128);
    EXPECT_EQ(ref->height(), 128);
    // A single-colour source keeps its colour under any averaging filter, so the exact comparison
    // does not depend on how scaling samples.
    EXPECT_EQ(ref->pixel(64, 64), (glm::u8vec4{10, 20, 30, 255}));
    EXPECT_EQ(original->width(), 1024);

    // The aspect ratio is not kept.
    ToolFileProcess::ResizeTexture(ref, 640, 360);
    EXPECT_EQ(ref->width(), 640);
    EXPECT_EQ(ref->height(), 360);

    // A null reference stays null, and a zero width leaves the reference on the texture it had.
    TexturePtr none;
    ToolFileProcess::ResizeTexture(none, 10, 10);
    EXPECT_FALSE(none);
    TexturePtr same = ref;
    ToolFileProcess::ResizeTexture(same, 0, 10);
    EXPECT_EQ(same, ref);
}

TEST(TextureOps, DeCompressGivesAnIndependentReadableCopy) {
    TexturePtr source = Texture::create(4, 2, {1, 2, 3, 4});
    TexturePtr copy = ToolFileProcess::DeCompress(*source);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->pixels(), source->pixels());
    // Byte 0 is the red of pixel (0, 0). Changing it in the copy must leave the source's 1, which
    // shows that the two do not share storage.
    copy->mutablePixels()[0] = 99;
    EXPECT_EQ(source->pixel(0, 0).r, 1);
}

TEST(TextureOps, SavesAJpegIntoThePhotoFolder) {
    vyrtest::TestFolder folder;
    // Sends the photo folder into the test's own directory. Being declared after folder, it is
    // undone before the directory is deleted.
    vyrtest::ScopedEnv cacheHome{"XDG_CACHE_HOME", folder.str()};
    engine::LogCapture log;
    // The flag is global, so it is on just for the save and is cleared before the ASSERT that
    // could leave the test early.
    Tools::Debug::isEnableLog = true;
    std::optional<std::string> path = ToolFileProcess::SaveTextureToLocal(*Texture::create(32, 16, {200, 0, 0, 255}));
    Tools::Debug::isEnableLog = false;
    ASSERT_TRUE(path);
    EXPECT_EQ(fs::path(*path).parent_path(), fs::path(folder.str("vyrspace/VyrPhotos")));
    EXPECT_EQ(fs::path(*path).extension(), ".jpg");
    TexturePtr back = Texture::loadFile(*path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 32);
    // JPEG is lossy, so red may differ from 200 by up to 8.
    EXPECT_NEAR(back->pixel(16, 8).r, 200, 8);
    EXPECT_TRUE(log.contains("保存图片到本地：" + *path));
}

TEST(TextureOps, SaveFailureReturnsNoneAndLogs) {
    vyrtest::TestFolder folder;
    // A regular file takes the name of the folder the save needs, so creating that folder fails
    // whatever the user's permissions.
    folder.write("vyrspace", "a file where the folder should be");
    vyrtest::ScopedEnv cacheHome{"XDG_CACHE_HOME", folder.str()};
    engine::LogCapture log;
    EXPECT_FALSE(ToolFileProcess::SaveTextureToLocal(*Texture::create(8, 8)));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "保存图片到本地Error："));
}

TEST(TextureOps, PhotoNamesHaveNoFolderSeparators) {
    const std::time_t when = 1735689600;  // 2025-01-01
    // Only the separators and the extension are checked, so the test does not depend on how the
    // time is written in the name.
    const std::string name = ToolFileProcess::PhotoFileName(when);
    EXPECT_EQ(name.find('/'), std::string::npos) << name;
    EXPECT_EQ(name.find(':'), std::string::npos) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".jpg");
}

}  // namespace
