#pragma once
// Static file utilities: JSON files, listings, chunked and background reads,
// writes and saving. Main thread unless said otherwise.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/JsonRecord.h"
#include "engine/core/WorkerPool.h"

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
                                const std::string& fileName, std::function<void()> callComplete = {});

    // Hands a file to the device's media scanner through the Java bridge, so
    // it shows in the gallery. The desktop has no gallery: there only the log
    // line is written. On the device a bridge failure throws
    // engine::java::JavaError to the caller.
    static void RefreshDCIM(const std::string& filePath);

private:
    static bool ReadJsonFile(const std::string& path, LumoraSpace::Json& out);
    static void ReadJsonShapeError(const std::string& path, const char* expected);
    static void SaveJsonFile(const std::string& path, const LumoraSpace::Json& json);
};
