#pragma once
// Makes the service's media with the ffmpeg command line on first start: the
// shared clips (2D, side-by-side 3D, equirectangular) as MP4 with the index up
// front, their HLS renditions, a cover per clip and an avatar per user. Work
// goes to a scratch folder that is renamed into place at the end, so an
// interrupted run leaves nothing half made.
#include <string>
#include <vector>

namespace sim {

class MediaGenerator {
public:
    MediaGenerator(std::string ffmpeg, std::string fontFile) : ffmpeg_(std::move(ffmpeg)), font_(std::move(fontFile)) {}

    // Makes mediaDir unless it is complete already. False with error set on failure.
    bool Ensure(const std::string& mediaDir, const std::vector<std::string>& userIds, std::string& error);

private:
    bool RunAll(const std::vector<std::vector<std::string>>& commands, std::string& error);
    std::string DrawText(const std::string& text, int size, const std::string& y) const;

    std::string ffmpeg_;
    std::string font_;
};

}  // namespace sim
