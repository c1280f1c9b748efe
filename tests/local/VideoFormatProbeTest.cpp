// Format detection: the file's stereo metadata first (Matroska StereoMode,
// an H.264 frame-packing message), then tags at the end of the name, then
// the aspect ratio; over clips the ffmpeg command line makes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "LocalFixtures.h"
#include "SphericalClip.h"
#include "engine/media/VideoFormatProbe.h"

namespace {

using engine::media::FormatSource;
using engine::media::StereoLayout;
using engine::media::VideoFormat;
using engine::media::VideoFormatProbe;
using engine::media::VideoProjection;

// One clip to make and the verdict expected for it. layoutFrom names the source of the layout
// only; the projection may come from elsewhere, as when a name gives the projection and the layout
// is left to the default.
struct ClipCase {
    const char* name;
    const char* file;
    const char* size;
    const char* extra;  // encoder and muxer options
    VideoFormat expected;
    FormatSource layoutFrom;
};

// GoogleTest prints a failing parameter through this; without it the struct would be shown as raw
// bytes.
std::ostream& operator<<(std::ostream& o, const ClipCase& c) { return o << c.name; }

std::string MakeClip(const ClipCase& c) { return localtest::MakeFormatClip(c.file, c.size, c.extra); }

class ProbeClipTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ProbeClipTest, DetectsProjectionAndLayout) {
    const ClipCase& c = GetParam();
    std::string path = MakeClip(c);
    // An empty path is how a failed ffmpeg run is reported, and nothing below makes sense without
    // the clip.
    ASSERT_FALSE(path.empty()) << "ffmpeg could not make " << c.file;
    engine::media::FormatVerdict v = VideoFormatProbe::probe(path);
    EXPECT_EQ(v.error, "");
    // Compared as text, so that a failure shows the name of the projection and not a number.
    EXPECT_EQ(toString(v.format.projection), std::string(toString(c.expected.projection)));
    EXPECT_EQ(toString(v.format.layout), std::string(toString(c.expected.layout)));
    EXPECT_EQ(v.format.swapEyes, c.expected.swapEyes);
    EXPECT_EQ(toString(v.layoutFrom), std::string(toString(c.layoutFrom)));
}

using P = VideoProjection;
using L = StereoLayout;
using S = FormatSource;

// The rows go from the strongest evidence to the weakest. Where metadata and tags leave the layout
// open, the shape decides: 256x128 is one full sphere, but named 180 it is two 128x128 eyes, and
// 128x128 is two 128x64 eyes one above the other, each 2:1 again. 160x90 fits none of these, so
// those rows show what metadata or the name does alone, and without either the clip is flat and
// mono.
INSTANTIATE_TEST_SUITE_P(
    Clips, ProbeClipTest,
    ::testing::Values(
        // 2:1 with side-by-side metadata: two square eyes, a 180 degree dome.
        ClipCase{"MatroskaLeftRight",
                 "meta.mkv",
                 "320x160",
                 "-metadata:s:v stereo_mode=left_right",
                 {P::Dome180, L::SideBySide, false},
                 S::Metadata},
        ClipCase{"MatroskaTopBottom",
                 "meta_tb.mkv",
                 "160x90",
                 "-metadata:s:v stereo_mode=top_bottom",
                 {P::Flat, L::TopBottom, false},
                 S::Metadata},
        ClipCase{"MatroskaRightLeftSwapsEyes",
                 "meta_rl.mkv",
                 "160x90",
                 "-metadata:s:v stereo_mode=right_left",
                 {P::Flat, L::SideBySide, true},
                 S::Metadata},
        ClipCase{"FramePackingMessage",
                 "packed.mp4",
                 "160x90",
                 "-x264-params frame-packing=4",
                 {P::Flat, L::TopBottom, false},
                 S::Metadata},
        // The name says side by side; the file's own data wins.
        ClipCase{"MetadataBeatsName",
                 "clip_SBS.mkv",
                 "160x90",
                 "-metadata:s:v stereo_mode=top_bottom",
                 {P::Flat, L::TopBottom, false},
                 S::Metadata},
        ClipCase{"NameTags", "trip_360_TB.mp4", "160x90", "", {P::Sphere360, L::TopBottom, false}, S::FileName},
        ClipCase{"NameTagAfterSpace", "pano 360.mp4", "160x90", "", {P::Sphere360, L::Mono, false}, S::Default},
        ClipCase{"NumberInTitleIsNoTag", "Xbox 360 review.mp4", "160x90", "", {P::Flat, L::Mono, false}, S::Default},
        ClipCase{
            "SideBySide180ByName", "dive_180_LR.mp4", "160x90", "", {P::Dome180, L::SideBySide, false}, S::FileName},
        ClipCase{"TwoToOneIsMono360", "holiday.mp4", "256x128", "", {P::Sphere360, L::Mono, false}, S::AspectRatio},
        ClipCase{"TwoToOneNamed180IsSideBySide",
                 "canyon_180.mp4",
                 "256x128",
                 "",
                 {P::Dome180, L::SideBySide, false},
                 S::AspectRatio},
        ClipCase{
            "SquareIsTopBottom360", "square.mp4", "128x128", "", {P::Sphere360, L::TopBottom, false}, S::AspectRatio}),
    [](const ::testing::TestParamInfo<ClipCase>& i) { return std::string(i.param.name); });

// One copy to write and probe. The extension of file picks the container, and share is the part of
// the sphere's width that the side data declares.
struct SphericalCase {
    const char* name;
    const char* file;
    double share;
    VideoProjection expected;
};
std::ostream& operator<<(std::ostream& o, const SphericalCase& c) { return o << c.name; }

class ProbeSphericalTest : public ::testing::TestWithParam<SphericalCase> {};

TEST_P(ProbeSphericalTest, ReadsTheProjectionFromTheSphericalSideData) {
    const SphericalCase& c = GetParam();
    // 16:9 and untagged: only the side data can say it is spherical.
    std::string plain = localtest::MakeFormatClip("spherical_source.mp4", "160x90", "");
    ASSERT_FALSE(plain.empty());
    // The copy goes into the folder of the source clip, under its own name, since input and output
    // must be different files.
    std::string path = (std::filesystem::path(plain).parent_path() / c.file).string();
    ASSERT_TRUE(localtest::WriteSphericalCopy(plain, path, c.share));
    auto v = VideoFormatProbe::probe(path);
    EXPECT_EQ(v.error, "");
    EXPECT_EQ(toString(v.format.projection), std::string(toString(c.expected)));
    // The right projection is not enough; it must also be credited to the metadata and not to a
    // guess.
    EXPECT_EQ(v.projectionFrom, FormatSource::Metadata);
}

// Both shares are tried in both containers, because Matroska and MP4 store the side data in
// different forms.
INSTANTIATE_TEST_SUITE_P(SideData, ProbeSphericalTest,
                         ::testing::Values(SphericalCase{"Matroska360", "sphere.mkv", 1.0, P::Sphere360},
                                           SphericalCase{"Matroska180", "half.mkv", 0.5, P::Dome180},
                                           SphericalCase{"Mp4Sphere360", "sphere.mp4", 1.0, P::Sphere360},
                                           SphericalCase{"Mp4Dome180", "half.mp4", 0.5, P::Dome180}),
                         [](const ::testing::TestParamInfo<SphericalCase>& i) { return std::string(i.param.name); });

TEST(ProbeTest, SphericalMetadataBeatsAFlatLookingName) {
    std::string plain = localtest::MakeFormatClip("spherical_source.mp4", "160x90", "");
    ASSERT_FALSE(plain.empty());
    std::string path = (std::filesystem::path(plain).parent_path() / "walk_180.mkv").string();
    // Share 1.0 declares the full sphere, against the 180 in the file's name.
    ASSERT_TRUE(localtest::WriteSphericalCopy(plain, path, 1.0));
    auto v = VideoFormatProbe::probe(path);
    EXPECT_EQ(v.format.projection, P::Sphere360);
    // Searched for as a part, so the note may hold other remarks too. It has to give both claims
    // and say which one won.
    EXPECT_NE(v.note.find("projection: metadata says 360, file name says 180, metadata wins"), std::string::npos)
        << v.note;
}

TEST(ProbeTest, ContradictionNamesTheWinner) {
    // MakeClip reads only the file, size and extra fields, so the name and the expected values can
    // stay empty.
    std::string path = MakeClip({"", "clip_SBS.mkv", "160x90", "-metadata:s:v stereo_mode=top_bottom", {}, {}});
    ASSERT_FALSE(path.empty());
    auto v = VideoFormatProbe::probe(path);
    EXPECT_NE(v.note.find("layout: metadata says tb, file name says sbs, metadata wins"), std::string::npos) << v.note;
}

// A verdict can carry an error and a format together: when the content cannot be read, there is
// neither metadata nor a picture size, and the name's tags still decide.
TEST(ProbeTest, UnreadableInputStillUsesTheName) {
    localtest::TempDir dir;
    std::string text = (dir.path() / "notes_360_TB.mp4").string();
    std::ofstream(text) << "not a video at all\n";
    auto v = VideoFormatProbe::probe(text);
    EXPECT_NE(v.error, "");
    EXPECT_EQ(v.format, (VideoFormat{P::Sphere360, L::TopBottom, false}));
    // A folder with a video's name is not opened.
    std::filesystem::create_directories(dir.path() / "folder_360.mp4");
    // The exact error text tells a folder apart from a file that was opened and could not be read,
    // and the tag in its name still counts.
    auto f = VideoFormatProbe::probe((dir.path() / "folder_360.mp4").string());
    EXPECT_EQ(f.error, "not a regular file");
    EXPECT_EQ(f.format.projection, P::Sphere360);
}

// An empty optional means the name says nothing, which is not the same as Mono: "walk_360_mono"
// states its layout, "360.mp4" states none.
struct NameCase {
    const char* name;
    const char* file;
    std::optional<P> projection;
    std::optional<L> layout;
};

class FileNameTagTest : public ::testing::TestWithParam<NameCase> {};

// No clip is made here: fromFileName() works on the path's text alone, so these files need not
// exist.
TEST_P(FileNameTagTest, ReadsTrailingTags) {
    auto f = VideoFormatProbe::fromFileName(GetParam().file);
    EXPECT_EQ(f.projection, GetParam().projection);
    EXPECT_EQ(f.layout, GetParam().layout);
}

// Tags are read from the end of the name. In "reef_180_SBS_8K_60fps" the two quality tokens are
// passed over, then SBS and 180 count. In "Xbox_360_review" the last word is no tag, so the 360
// before it is part of the title. A tag must be a whole token, which "sbsx" is not, and needs a
// title before it, which "360.mp4" lacks.
INSTANTIATE_TEST_SUITE_P(
    Names, FileNameTagTest,
    ::testing::Values(NameCase{"CaseInsensitive", "/v/Trip_360_tb.MP4", P::Sphere360, L::TopBottom},
                      NameCase{"HalfSideBySide", "movie-3dh.mkv", std::nullopt, L::SideBySide},
                      NameCase{"OverUnder", "concert.OU.mp4", std::nullopt, L::TopBottom},
                      NameCase{"VerticalHalf", "film_3dv.mp4", std::nullopt, L::TopBottom},
                      NameCase{"Mono", "walk_360_mono.mp4", P::Sphere360, L::Mono},
                      NameCase{"QualityTokensSkipped", "reef_180_SBS_8K_60fps.mp4", P::Dome180, L::SideBySide},
                      NameCase{"TagInsideWordIsNoTag", "lrs_sbsx.mp4", std::nullopt, std::nullopt},
                      NameCase{"TagInMiddleOfTitle", "Xbox_360_review.mp4", std::nullopt, std::nullopt},
                      NameCase{"NameThatIsOnlyATag", "360.mp4", std::nullopt, std::nullopt},
                      NameCase{"DirectoryNotRead", "/videos_360/plain.mp4", std::nullopt, std::nullopt}),
    [](const ::testing::TestParamInfo<NameCase>& i) { return std::string(i.param.name); });

}  // namespace
