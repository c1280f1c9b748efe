#pragma once
// Built-in resources by path: templates (scene-object hierarchies built by
// code that scene code registers) and text resources (registered in code or
// read from the asset folder as "<path>.json" / "<path>.txt").
//
// Instantiating a template builds it inside a construction scope, so every
// component's onCreate runs after the whole hierarchy and its fields are set,
// as if it had been loaded whole.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Event.h"

namespace engine {

class Engine;
class SceneObject;

class Resources {
public:
    // Builds the template's hierarchy under parent (nullptr: a scene root)
    // and returns its root.
    using TemplateFactory = std::function<SceneObject*(Engine&, SceneObject* parent)>;

    explicit Resources(Engine& engine);

    void registerTemplate(std::string path, TemplateFactory factory);
    bool hasTemplate(std::string_view path) const;
    // The instance's root is named "<root>(Clone)". Logs an error and returns
    // nullptr for an unknown path.
    SceneObject* instantiate(std::string_view path, SceneObject* parent = nullptr);

    void registerText(std::string path, std::string text);
    std::optional<std::string> loadText(std::string_view path) const;

    // Caches subscribe to drop what nothing references any more.
    Event<>& unloadUnused() { return unloadUnused_; }
    void unloadUnusedAssets() { unloadUnused_.invoke(); }

    // Folder of shipped data files; defaults to VYR_ASSET_DIR or the source tree.
    const std::string& assetDir() const { return assetDir_; }
    void setAssetDir(std::string dir) { assetDir_ = std::move(dir); }
    std::string assetPath(std::string_view relative) const;

private:
    Engine& engine_;
    std::map<std::string, TemplateFactory, std::less<>> templates_;
    std::map<std::string, std::string, std::less<>> texts_;
    std::string assetDir_;
    Event<> unloadUnused_;
};

}  // namespace engine
