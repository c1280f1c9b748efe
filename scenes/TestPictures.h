#pragma once
// Pictures the gallery generates instead of shipping binaries.
#include "engine/render/Texture.h"

namespace scenes {

// An equirectangular 360-degree test picture: sky and ground gradients,
// a grid every 30 degrees of longitude and 15 of latitude, compass letters.
engine::render::TexturePtr MakePanoramaTestPicture(int width = 2048, int height = 1024);
// A tiling pattern of bright circuit traces on transparent black.
engine::render::TexturePtr MakeCircuitPattern(int size = 128);

}  // namespace scenes
