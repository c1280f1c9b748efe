#pragma once
// The built-in fallback pictures, each loaded from the shipped assets on
// first use and kept for the process. A picture that cannot be loaded is
// logged and asked for again next time.
#include <string>

#include "engine/render/Texture.h"

class AssetsResourcesLoad {
public:
    static constexpr const char* kDefaultVideoCover = "Textures/defaultVideoCover";
    static constexpr const char* kPlayerDefaultTexture = "Textures/playerDefaultTexture";
    static constexpr const char* kPlayerDefaultTexture3D = "Textures/playerDefaultTexture_3d";

    static engine::render::TexturePtr DefaultVideoCover();
    static engine::render::TexturePtr PlayerDefaultTexture();
    static engine::render::TexturePtr PlayerDefaultTexture_3D();

    // A shipped picture by resource path ("<asset dir>/<path>.png"); none
    // (logged) when missing or undecodable.
    static engine::render::TexturePtr Load(const std::string& path);
    static void Reset();  // forget the cached pictures (tests)
};
