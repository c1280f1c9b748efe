// Where the program finds its shipped data: the variable, else beside the
// installed program, else the source tree of a build-tree run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/AppSettings.h"

namespace fs = std::filesystem;

TEST(AssetDir, TheVariableThenBesideTheProgramThenTheSourceTree) {
    fs::path prefix = fs::temp_directory_path() / ("vyr-assets-" + std::to_string(::getpid()));
    fs::create_directories(prefix / "bin");
    const std::string program = (prefix / "bin" / "vyrspace").string();
    EXPECT_EQ(app::AppSettings::AssetDirFor(program, nullptr), VYR_SOURCE_ASSET_DIR) << "nothing installed yet";

    fs::create_directories(prefix / "share" / "vyrspace");
    std::ofstream(prefix / "share" / "vyrspace" / "language.json") << "{\"language\":[]}";
    EXPECT_EQ(app::AppSettings::AssetDirFor(program, nullptr), (prefix / "share" / "vyrspace").string());
    EXPECT_EQ(app::AppSettings::AssetDirFor(program, ""), (prefix / "share" / "vyrspace").string()) << "empty is unset";
    EXPECT_EQ(app::AppSettings::AssetDirFor(program, "/opt/data"), "/opt/data");
    fs::remove_all(prefix);
}
