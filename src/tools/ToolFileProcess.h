#pragma once
// Static file utilities: JSON files, listings, chunked and background reads,
// writes and saving. Main thread unless said otherwise.
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/JsonRecord.h"
#include "engine/core/WorkerPool.h"
#include "engine/render/Texture.h"

namespace engine::render {
class Renderer;
}

class ToolFileProcess {
public:
    using Bytes = std::vector<std::uint8_t>;

    // Decodes the file into data; on any failure logs "ReadJson==>..." and
    // leaves data as it was.
    template <typename T>
    static void ReadJson(const std::string& readPath, T& data) {
        LumoraSpace::Json json;
        if (!ReadJsonFile(readPath, json)) return;
        if constexpr (LumoraSpace::json_detail::IsRecord<T>::value) {
            if (!json.is_object()) return ReadJsonShapeError(readPath, "an object");
        } else if constexpr (LumoraSpace::json_detail::IsVector<T>::value) {
            if (!json.is_array()) return ReadJsonShapeError(readPath, "an array");
        }
        T decoded{};
        LumoraSpace::readValue(json, decoded);
        data = std::move(decoded);
    }
    // Rewrites an existing file as indented JSON; a missing file logs
    // "SaveJson==>..." and nothing is written.
    template <typename T>
    static void SaveJson(const std::string& savePath, const T& data) {
        SaveJsonFile(savePath, LumoraSpace::writeValue(data));
    }

    // Files directly in the folder, ".meta" files left out, in listing order;
    // none when the folder does not exist.
    static std::optional<std::vector<std::string>> GetFilesFullName(const std::string& pathDirectory);
    // Appends those whose full path ends with fileType (case-sensitive).
    static void GetFilesFullNameByType(const std::string& pathDirectory, const std::string& fileType,
                                       std::vector<std::string>& listfile);
    // The same, then each subfolder's, depth first; a folder reached twice
    // (through a link) is walked once.
    static void GetChildsFilesFullNameByType(const std::string& pathDirectory, const std::string& fileType,
                                             std::vector<std::string>& listfile);

    // Reads the whole file in chunks of readLength bytes; a missing file is
    // created empty. Throws std::system_error, or std::invalid_argument for a
    // readLength below 1.
    static Bytes ReadFileByFileStream(const std::string& filePath, long readLength);
    // Reads on a background thread in 1 MiB chunks, pausing 100 ms after each.
    // Both callbacks run on that thread; after cancel() neither is called
    // again. A failure is logged and calls neither.
    static engine::CancelToken ReadFileByFileStreamAsync(const std::string& filePath,
                                                         std::function<void(Bytes)> callComplete,
                                                         std::function<void(long)> callProgress);

    // Replaces the file's content (creating it); throws std::system_error.
    static void WriteFileByFileStream(const std::string& filePath, std::span<const std::uint8_t> fileBytes);
    static void WriteFileByFileStream(const std::string& filePath, std::string_view writeInfo);

    // Writes directoryPath/fileName (creating the folder); fileName must be a
    // single safe name. Failures are logged and skip callComplete.
    static void SaveFileToLocal(std::span<const std::uint8_t> fileBytes, const std::string& directoryPath,
                                const std::string& fileName, const std::function<void()>& callComplete = {});

    // Hands a file to the device's media scanner through the Java bridge, so
    // it shows in the gallery. The desktop has no gallery: there only the log
    // line is written. On the device a bridge failure throws
    // engine::java::JavaError to the caller.
    static void RefreshDCIM(const std::string& filePath);

    // Textures. Main thread (a GPU read-back may be needed).
    //
    // The PNG or JPEG image in bytes at its own size; none when the bytes
    // are not a decodable image.
    static engine::render::TexturePtr ConvertBytesToTexture2D(std::span<const std::uint8_t> bytes);
    // A new readable RGBA copy; the source is left as it is. A render
    // target's pixels live on the GPU and are read through renderer (without
    // one its copy is blank). None for an empty source.
    static engine::render::TexturePtr DeCompress(const engine::render::Texture& source,
                                                 engine::render::Renderer* renderer = nullptr);
    // Points source at a scaled copy (aspect not kept); the old texture is
    // the owner's to release. A null source or a size below 1 changes nothing.
    static void ResizeTexture(engine::render::TexturePtr& source, int width, int height);
    // JPEG of the texture's pixels; empty on failure.
    static Bytes EncodeToJPG(const engine::render::Texture& texture, int quality = 75);
    // Saves a JPEG (quality 75) named by the local date and time into the
    // photo folder and returns its path; none on failure (logged).
    static std::optional<std::string> SaveTextureToLocal(const engine::render::Texture& texture);
    // "/sdcard/DCIM/VyrPhotos" on the device, the cache folder's
    // "VyrPhotos" elsewhere.
    static std::string PhotoFolder();
    // The local date and time in the current locale's form, made a file name.
    static std::string PhotoFileName(std::time_t when);

private:
    static bool ReadJsonFile(const std::string& path, LumoraSpace::Json& out);
    static void ReadJsonShapeError(const std::string& path, const char* expected);
    static void SaveJsonFile(const std::string& path, const LumoraSpace::Json& json);
};
