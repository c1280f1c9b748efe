#pragma once
// A shader name with float, colour and texture properties. The main texture
// is the "_MainTex" property; its offset and scale shift the mapping.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/Texture.h"

namespace engine::render {

class Material {
public:
    explicit Material(std::string shader = "Unlit/Texture") : shader_(std::move(shader)) {}
    // A copy with its own properties (an object's own material instance).
    std::shared_ptr<Material> clone() const { return std::make_shared<Material>(*this); }

    const std::string& shader() const { return shader_; }
    void setShader(std::string s) { shader_ = std::move(s); }

    void setFloat(const std::string& name, float v) { floats_[name] = v; }
    float getFloat(const std::string& name, float fallback = 0.0f) const;
    bool hasFloat(const std::string& name) const { return floats_.count(name) != 0; }

    void setTexture(const std::string& name, TexturePtr t) { textures_[name] = std::move(t); }
    TexturePtr getTexture(const std::string& name) const;

    glm::vec4 color() const { return color_; }
    void setColor(const glm::vec4& c) { color_ = c; }

    TexturePtr mainTexture() const { return getTexture("_MainTex"); }
    void setMainTexture(TexturePtr t) { setTexture("_MainTex", std::move(t)); }
    glm::vec2 mainTextureOffset() const { return offset_; }
    void setMainTextureOffset(const glm::vec2& o) { offset_ = o; }
    glm::vec2 mainTextureScale() const { return scale_; }
    void setMainTextureScale(const glm::vec2& s) { scale_ = s; }

private:
    std::string shader_;
    std::map<std::string, float> floats_;
    std::map<std::string, TexturePtr> textures_;
    glm::vec4 color_{1.0f};
    glm::vec2 offset_{0.0f};
    glm::vec2 scale_{1.0f};
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine::render
