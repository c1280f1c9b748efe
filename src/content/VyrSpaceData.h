#pragma once
// Static helpers: the token last fetched from the system service, and the
// display texts of counts and upload times.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

class VyrSpaceData {
public:
    static inline std::string _localToken;

    // Asks the system service's auth module again on every read.
    static std::string localToken();
    // Where localToken() asks: installed by the service manager's file, which
    // sits above this folder.
    static std::function<std::string()>& TokenSource();

    // Local date-time as milliseconds on the local wall clock since 1970-01-01.
    static std::int64_t GetTimeLocalByTimestamp(std::int64_t timestampMs);
    // |local now - local(t)|, with local(t) cut to whole seconds.
    static std::chrono::milliseconds GetTimeInterval(std::int64_t createTimestampMs);
    static std::int64_t GetTimestamp();
    static std::string GetNumStr(int num);
    static std::string GetStrCreateTimeInfo(std::int64_t createtimeMs);
    // The word of the current language for an id ("" when there is none);
    // installed by the language component, which sits above this folder.
    static std::function<std::string(int wordId)>& LanguageWord();
    // "yyyy-MM-dd" of a local wall-clock value.
    static std::string FormatDate(std::int64_t localMs);

    // Sets up the request layer (connection limit, the development trust
    // anchor caFile or ""); called by the configuration.
    static void InitRequestLayer(const std::string& caFile);
};
