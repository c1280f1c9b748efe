#pragma once
// Copies a clip into a new file whose video stream carries spherical-video
// side data (equirectangular; horizontalShare of the sphere's width shown,
// 1 for 360, 0.5 for 180), which the ffmpeg command line cannot add itself.
// The container follows the output's extension (".mkv": Projection
// elements; ".mp4": an sv3d box). True when written.
#include <string>

namespace localtest {

bool WriteSphericalCopy(const std::string& input, const std::string& output, double horizontalShare);

}  // namespace localtest
