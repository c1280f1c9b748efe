#pragma once
// The language component: picks the language once at creation, decodes the
// "language" table resource and serves texts by ID.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "content/JsonRecord.h"

struct DataLanguage {
    int ID = 0;
    std::string zh, en, ms, id, vi, es, ru, ko;

    template <class V>
    void fields(V&& v) {
        v("ID", ID);
        v("zh", zh);
        v("en", en);
        v("ms", ms);
        v("id", id);
        v("vi", vi);
        v("es", es);
        v("ru", ru);
        v("ko", ko);
    }
    const std::string& column(const std::string& code) const;
};

struct RootDataLanguage {
    std::vector<DataLanguage> language;

    template <class V>
    void fields(V&& v) {
        v("language", language);
    }
};

class VyrSpaceLanguage : public engine::Component {
public:
    static constexpr const char* kCodes[8] = {"zh", "en", "ms", "id", "vi", "es", "ru", "ko"};

    std::string m_languageType;
    RootDataLanguage m_languageInfo;
    std::map<std::string, std::map<int, std::string>> DicLanguageInfoById;

    // The text of id in the current language; none when the table lacks it.
    std::optional<std::string> GetLanguageInfoById(int id) const;
    void InitDicLanguageInfo();
    // The column code a language type reads ("zh-tw" reads "zh", unknown "en").
    static std::string ColumnFor(const std::string& languageType);

protected:
    void onCreate() override;
};
