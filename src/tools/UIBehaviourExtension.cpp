/*
 * Changes one coordinate of a transform's position, or the alpha of a graphic's colour, and keeps
 * the rest. Each helper reads the whole value, replaces one component and writes it back through
 * the setter. Axis 0, 1 and 2 select x, y and z.
 */
#include "tools/UIBehaviourExtension.h"

#include "engine/core/Transform.h"

namespace {
void setWorld(engine::Transform& t, int axis, float value) {
    glm::vec3 p = t.position();
    p[axis] = value;
    t.setPosition(p);
}
// Works on the position relative to the parent, where setWorld uses the world position.
void setLocal(engine::Transform& t, int axis, float value) {
    glm::vec3 p = t.localPosition();
    p[axis] = value;
    t.setLocalPosition(p);
}
}  // namespace

void UIBehaviourExtension::SetPosX(engine::Transform& t, float v) { setWorld(t, 0, v); }
void UIBehaviourExtension::SetPosY(engine::Transform& t, float v) { setWorld(t, 1, v); }
void UIBehaviourExtension::SetPosZ(engine::Transform& t, float v) { setWorld(t, 2, v); }
void UIBehaviourExtension::SetLocalPosX(engine::Transform& t, float v) { setLocal(t, 0, v); }
void UIBehaviourExtension::SetLocalPosY(engine::Transform& t, float v) { setLocal(t, 1, v); }
void UIBehaviourExtension::SetLocalPosZ(engine::Transform& t, float v) { setLocal(t, 2, v); }

void UIBehaviourExtension::ChangeAlpha(engine::ui::Graphic& image, float alpha) {
    glm::vec4 c = image.color();
    c.a = alpha;
    image.setColor(c);
}
