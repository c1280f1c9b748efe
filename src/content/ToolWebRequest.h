#pragma once
// Downloads outside the content service: raw bytes with progress, and a file
// saved into a folder. Each operation is a routine the caller starts on one of
// its components; a stopped routine calls nothing and cancels its transfer.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Routine.h"
#include "engine/render/Texture.h"

namespace LumoraSpace {

class ToolWebRequest {
public:
    using ProgressCallback = std::function<void(float)>;
    using BytesCallback = std::function<void(int code, const std::optional<std::string>& bytes)>;
    using PathCallback = std::function<void(const std::string& path)>;
    // (1, picture) on success; (result code, none) otherwise. A reply that
    // is not a PNG or JPEG counts as a data processing error (4).
    using TextureCallback = std::function<void(int code, engine::render::TexturePtr texture)>;

    static inline bool EnableLog = false;

    static engine::Routine IEDownLoadBytes(std::string url, ProgressCallback callDownloadProgress,
                                           BytesCallback callComplete);
    static engine::Routine IEDownLoadTexture(std::string url, TextureCallback callComplete);
    static engine::Routine IEFileDownLoadAndSava(std::string url, std::string saveFolderPath, std::string saveFileName,
                                                 ProgressCallback downloadProgressCallback,
                                                 PathCallback downloadCompleteCallback);

    // saveFolderPath + "/" + saveFileName + "." + the text after the last "."
    // of url, with any path separator in that text made harmless.
    static std::string SavePath(const std::string& url, const std::string& saveFolderPath,
                                const std::string& saveFileName);
};

}  // namespace LumoraSpace
