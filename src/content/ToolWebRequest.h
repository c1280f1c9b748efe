#pragma once
// Downloads outside the content service: raw bytes with progress, and a file
// saved into a folder. Each operation is a routine the caller starts on one of
// its components; a stopped routine calls nothing and cancels its transfer.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Routine.h"

namespace engine::render {
class Texture;
}

namespace LumoraSpace {

class ToolWebRequest {
public:
    using ProgressCallback = std::function<void(float)>;
    using BytesCallback = std::function<void(int code, const std::optional<std::string>& bytes)>;
    using PathCallback = std::function<void(const std::string& path)>;
    using TextureCallback = std::function<void(int code, std::shared_ptr<engine::render::Texture> texture)>;

    // true: the HTTP client library for textures; false: the engine web request.
    static inline bool useHttpClient = true;
    static inline bool EnableLog = false;
    // Whether the switchable application log shows its info and warning
    // lines: installed by that log's file, which sits above this folder; off
    // without it. Error lines are always written.
    static std::function<bool()>& SwitchableLogOn();

    // A picture that does not decode counts as a failed download (-1 on the
    // client library, 4 on the engine web request), never as a null texture
    // handed over as success.
    static engine::Routine IEDownLoadTexture(std::string url, TextureCallback callComplete);

    static engine::Routine IEDownLoadBytes(std::string url, ProgressCallback callDownloadProgress,
                                           BytesCallback callComplete);
    static engine::Routine IEFileDownLoadAndSava(std::string url, std::string saveFolderPath, std::string saveFileName,
                                                 ProgressCallback downloadProgressCallback,
                                                 PathCallback downloadCompleteCallback);

    // saveFolderPath + "/" + saveFileName + "." + the text after the last "."
    // of url, with any path separator in that text made harmless.
    static std::string SavePath(const std::string& url, const std::string& saveFolderPath,
                                const std::string& saveFileName);
};

}  // namespace LumoraSpace
