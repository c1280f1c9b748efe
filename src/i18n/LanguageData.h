#pragma once
// Reading the device language and the "language" table resource.
#include <string>

#include "i18n/VyrSpaceLanguage.h"

class LanguageData {
public:
    // The device's language code in lower case; "" when it cannot be read.
    static std::string GetVyrLanguage();
    static RootDataLanguage GetDataLanguageInfo();
};
