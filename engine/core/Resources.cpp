/*
 * Looks up built-in content by path: templates are factories run on demand, and texts come from
 * memory first, then from the asset folder. Both maps are filled by registration, and registering
 * a path again replaces its entry. Lookups take string views directly, since the maps use a
 * transparent comparator.
 */
#include "engine/core/Resources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
std::string defaultAssetDir() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("VYR_ASSET_DIR"); env && *env) return env;
#ifdef VYR_SOURCE_ASSET_DIR
    return VYR_SOURCE_ASSET_DIR;
#else
    return "assets";
#endif
}
}  // namespace

Resources::Resources(Engine& engine) : engine_(engine), assetDir_(defaultAssetDir()) {}

void Resources::registerTemplate(std::string path, TemplateFactory factory) {
    templates_[std::move(path)] = std::move(factory);
}

bool Resources::hasTemplate(std::string_view path) const { return templates_.find(path) != templates_.end(); }

SceneObject* Resources::instantiate(std::string_view path, SceneObject* parent) {
    auto it = templates_.find(path);
    if (it == templates_.end()) {
        Log::error("Resources==>no template at path \"" + std::string(path) + "\"");
        return nullptr;
    }
    // Opened before the factory runs and closed after the rename below, so deferred onCreate calls
    // find the final name.
    ConstructionScope scope(engine_);
    SceneObject* root = it->second(engine_, parent);
    // An instance is named after its template with a suffix, so takers can
    // find instances of a template by a substring test.
    if (root) root->setName(root->name() + "(Clone)");
    return root;
}

void Resources::registerText(std::string path, std::string text) { texts_[std::move(path)] = std::move(text); }

std::string Resources::assetPath(std::string_view relative) const { return assetDir_ + "/" + std::string(relative); }

std::optional<std::string> Resources::loadText(std::string_view path) const {
    if (auto it = texts_.find(path); it != texts_.end()) return it->second;
    // For "config" this tries "config", "config.json", then "config.txt" in the asset folder. An
    // empty file gives an empty string, a missing one nullopt.
    for (const char* ext : {"", ".json", ".txt"}) {
        std::ifstream in(assetPath(path) + ext, std::ios::binary);
        if (!in) continue;
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    return std::nullopt;
}

}  // namespace engine
