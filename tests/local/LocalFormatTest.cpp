// The player opens each file in the display mode its format calls for (the
// file's metadata, its name, its shape), and keeps the user's own choice per
// file across a restart of the scene and its store.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "LocalFixtures.h"
#include "SphericalClip.h"
#include "app/SceneTransferStation.h"
#include "content/DataLocalVideoScene.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "local/DataLocalVideos.h"
#include "local/EyeMeshRenderer.h"
#include "local/LibraryStore.h"
#include "local/VRModuleController.h"
#include "local/VyrPlayerUIManager.h"

namespace localtest {
namespace {

using engine::media::StereoLayout;
using engine::media::VideoFormat;
using engine::media::VideoProjection;

// One row of the table: the clip to make, then the mode and format it must open in. renderMode is
// an index into VideoDisplays: 0 for flat, 1 for flat stereo, 2 for the sphere and 3 for the dome.
struct OpenCase {
    const char* name;
    const char* file;
    const char* size;
    const char* extra;
    int renderMode;
    VideoFormat format;
};
// GoogleTest prints parameters through this operator; without it a failing case would be shown as
// raw bytes.
std::ostream& operator<<(std::ostream& o, const OpenCase& c) { return o << c.name; }

// Serves the table and the single tests alike. The TEST_F cases have no parameter, so they must
// not call GetParam.
class FormatOnOpen : public LocalSceneTest, public ::testing::WithParamInterface<OpenCase> {
protected:
    FormatOnOpen() {
        // Somewhere to go when a test leaves the player scene, so that the scene's objects are
        // destroyed.
        engine.scenes().registerScene({"Empty", [](engine::Engine&) {}, {}});
    }
    TempDir folder;
    VyrPlayerUIManager* ui = nullptr;

    void start() {
        startScene(folder.str());
        // Looked up again at each start, because a reloaded scene has a new manager and the old
        // pointer is no longer valid.
        ui = engine.findObjectOfType<VyrPlayerUIManager>();
        ASSERT_TRUE(ui);
        tick();
    }
    // Opens path as the playlist does (render mode 1) and waits for the detection.
    void open(const std::string& path) {
        // The call names mode 1, so a case that ends in 0, 2 or 3 shows the detection at work and
        // not the value passed in.
        ui->SetMediaPlayerState(path, 1, true, true);
        ASSERT_TRUE(tickUntilReal([&] { return detected(); }, 10)) << "no format detected for " << path;
    }
    // The log is how a test sees that the format is settled: by a line about a kept choice or by
    // an Info line with the format found. Lines of an earlier open would match at once, so a test
    // that opens twice clears the log in between.
    bool detected() {
        if (log.contains("chosen")) return true;
        for (const auto& line : log.texts(engine::LogLevel::Info))
            if (line.find("format of") != std::string::npos) return true;
        return false;
    }
    engine::LogCapture log;
};

TEST_P(FormatOnOpen, OpensInTheModeOfItsFormat) {
    const OpenCase& c = GetParam();
    std::string path = MakeFormatClip(c.file, c.size, c.extra);
    ASSERT_FALSE(path.empty());
    start();
    open(path);
    EXPECT_EQ(ui->RenderModeIndex, c.renderMode);
    EXPECT_EQ(ui->m_Format, c.format);
    // The inactive displays are checked too, since a mode change has to switch the former one off.
    for (int i = 0; i < int(ui->VideoDisplays.size()); ++i)
        EXPECT_EQ(ui->VideoDisplays[i]->activeSelf(), i == c.renderMode) << i;
    auto* vr = engine.findObjectOfType<VRModuleController>();
    // Gives the VR module a frame to take up the new mode before it is checked.
    tick();
    EXPECT_EQ(vr->VRSphere->activeSelf(), VRModuleController::IsImmersive(c.renderMode));
    if (VRModuleController::IsImmersive(c.renderMode)) {
        // Both immersive modes use the same sphere object and differ in its mesh. The layout must
        // reach the renderer as well, as it says how the picture is divided between the eyes.
        EXPECT_EQ(vr->SphereRenderer->mesh(),
                  c.renderMode == VyrPlayerUIManager::kDomeRenderMode ? vr->domeMesh : vr->sphereMesh);
        EXPECT_EQ(vr->SphereRenderer->layout, c.format.layout);
    }
}

using P = VideoProjection;
using L = StereoLayout;

// Shape is judged per eye. 320x90 side by side leaves 160x90 for each eye, an ordinary film, while
// 320x160 leaves a square 160x160 and means a dome; 256x128 without stereo is 2:1 and means a full
// sphere. Right-left is the side-by-side layout with the eyes swapped. A bare 360 in the name is
// not enough, as the game title shows.
INSTANTIATE_TEST_SUITE_P(
    Clips, FormatOnOpen,
    ::testing::Values(
        OpenCase{"Plain", "plain.mp4", "160x90", "", 0, {P::Flat, L::Mono, false}},
        OpenCase{"MatroskaSideBySide",
                 "film.mkv",
                 "320x90",
                 "-metadata:s:v stereo_mode=left_right",
                 1,
                 {P::Flat, L::SideBySide, false}},
        OpenCase{"MatroskaRightLeft",
                 "film_rl.mkv",
                 "320x90",
                 "-metadata:s:v stereo_mode=right_left",
                 1,
                 {P::Flat, L::SideBySide, true}},
        OpenCase{"FramePackedTopBottom",
                 "packed.mp4",
                 "160x90",
                 "-x264-params frame-packing=4",
                 1,
                 {P::Flat, L::TopBottom, false}},
        OpenCase{"Dome180FromMetadataAndShape",
                 "dome.mkv",
                 "320x160",
                 "-metadata:s:v stereo_mode=left_right",
                 3,
                 {P::Dome180, L::SideBySide, false}},
        OpenCase{"NamedPanorama", "pano 360.mp4", "160x90", "", 2, {P::Sphere360, L::Mono, false}},
        OpenCase{"NamedTopBottomPanorama", "trip_360_TB.mp4", "160x90", "", 2, {P::Sphere360, L::TopBottom, false}},
        OpenCase{"GameTitleStaysFlat", "Xbox 360 review.mp4", "160x90", "", 0, {P::Flat, L::Mono, false}},
        OpenCase{"TwoToOneShape", "holiday.mp4", "256x128", "", 2, {P::Sphere360, L::Mono, false}}),
    [](const ::testing::TestParamInfo<OpenCase>& i) { return std::string(i.param.name); });

TEST_F(FormatOnOpen, SphericalMetadataOpensTheDome) {
    std::string plain = MakeFormatClip("spherical_player_source.mp4", "160x90", "");
    ASSERT_FALSE(plain.empty());
    // Neither this name nor the 160x90 shape hints at a panorama, so only the metadata written
    // into the copy can lead to the dome.
    const std::string path = (std::filesystem::path(plain).parent_path() / "holiday.mkv").string();
    ASSERT_TRUE(WriteSphericalCopy(plain, path, 0.5));
    start();
    open(path);
    EXPECT_EQ(ui->RenderModeIndex, VyrPlayerUIManager::kDomeRenderMode);
    EXPECT_EQ(ui->m_Format, (VideoFormat{P::Dome180, L::Mono, false}));
    // The log names the source of each half of the answer, which rules out a dome reached by a
    // guess.
    EXPECT_TRUE(log.contains("(projection from metadata, layout from default)"));
}

TEST_F(FormatOnOpen, TheUsersChoiceIsKeptAfterARestart) {
    std::string path = MakeFormatClip("pano 360.mp4", "160x90", "");
    ASSERT_FALSE(path.empty());
    start();
    open(path);
    // The starting point is what the name alone gives, a mono sphere, so each later difference is
    // the user's doing.
    ASSERT_EQ(ui->RenderModeIndex, VyrPlayerUIManager::kSphereRenderMode);
    // The user wants it as a top-bottom dome, eyes swapped.
    ui->Buttons_RenderModes[VyrPlayerUIManager::kDomeRenderMode]->press();
    ui->Button_Layout->press();  // mono -> side by side
    ui->Button_Layout->press();  // -> top-bottom
    ui->Button_SwapEyes->press();
    // Differs from the detected format in projection, layout and eye order, so a part that was not
    // saved cannot pass unnoticed.
    const VideoFormat chosen{P::Dome180, L::TopBottom, true};
    EXPECT_EQ(ui->m_Format, chosen);

    // Leaving the scene closes the store; coming back opens it again.
    engine.scenes().loadScene("Empty");
    tick();
    // With the library gone its store has closed too. A store still alive could answer from memory
    // and hide a choice that never reached the disk.
    EXPECT_FALSE(DataLocalVideos::hasInstance());
    log.clear();
    start();
    // The name still says 360 and the call still asks for mode 1, so the dome can only come from
    // the saved choice.
    open(path);
    EXPECT_EQ(ui->m_Format, chosen);
    EXPECT_EQ(ui->RenderModeIndex, VyrPlayerUIManager::kDomeRenderMode);
    EXPECT_TRUE(log.contains("format of \"pano 360.mp4\" as chosen before: 180 tb swapped"));
}

// A choice made while the store's first read still waits (another program
// holds the file) is queued on the store; the queue must not keep the store
// alive once the scene that used it is gone. (The held file cannot take the
// choice; a free one does, see the track menu's test.)
TEST_F(FormatOnOpen, AChoiceMadeBeforeTheStoreAnswersLetsTheStoreCloseWithTheScene) {
    std::string path = MakeFormatClip("pano 360.mp4", "160x90", "");
    ASSERT_FALSE(path.empty());
    // The place the scene derives from XDG_DATA_HOME, which the fixture has set; the path check
    // further down confirms that both mean the same file.
    const std::string folder = dataHome.str() + "/vyrspace";
    {
        // Creates the database first, so the UPDATE below finds its table and the scene's store
        // would accept the file if it were free.
        LibraryStore made(folder);
        made.waitLoaded();
    }
    sqlite3* other = nullptr;
    const std::string file = folder + "/" + LibraryStore::kFileName;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // In WAL mode BEGIN EXCLUSIVE alone still lets readers in. The exclusive locking mode beside
    // it keeps them out, so the store's first read has to wait.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE files SET updated = 1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    start();
    // A weak pointer watches the store without owning it; a shared one held here would keep it
    // alive and defeat the last check.
    std::weak_ptr<LibraryStore> store = DataLocalVideos::instance()->SharedStore();
    ASSERT_EQ(store.lock()->path(), file);
    ui->SetMediaPlayerState(path, 1, true, true);
    ui->Buttons_RenderModes[VyrPlayerUIManager::kDomeRenderMode]->press();
    ASSERT_FALSE(store.lock()->loaded()) << "the read was meant to be waiting on the held file";

    engine.scenes().loadScene("Empty");
    tick();
    EXPECT_FALSE(DataLocalVideos::hasInstance());
    // Expired means that no queued choice or waiting callback still owns the store.
    EXPECT_TRUE(store.expired());
    // The lock is released only after the checks, so the store had to close while the file was
    // still held.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

TEST_F(FormatOnOpen, ALaunchThatNamesTheModeKeepsIt) {
    std::string path = MakeFormatClip("pano 360.mp4", "160x90", "");
    ASSERT_FALSE(path.empty());
    // Handed over before the scene starts, because the scene picks up its launch data from there.
    app::SceneTransferStation<LumoraSpace::DataLocalVideoScene>::AddData(
        std::make_shared<LumoraSpace::DataLocalVideoScene>(LumoraSpace::DataLocalVideoScene{path, 2}));
    start();
    ASSERT_TRUE(tickUntilReal([&] { return detected(); }, 10));
    EXPECT_TRUE(log.contains("the launch's mode kept"));
    // The launch's 2 becomes index 1 on the screen, one lower. Detection alone would have ended in
    // index 2, the sphere, because of the name.
    EXPECT_EQ(ui->RenderModeIndex, 1);
}

}  // namespace
}  // namespace localtest
