#include "scenes/ViewObjects.h"

#include "ar/FovController.h"
#include "ar/PlyviaStartup.h"
#include "ar/TolvanVyrSDKCtrl.h"
#include "ar/VCtrlRayCast.h"
#include "ar/VyrSDKGazepointCtrl.h"
#include "ar/VyrViewMode.h"
#include "ar/ZorControllerScript.h"
#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiFactory.h"

namespace scenes {

namespace {

using namespace engine;
using namespace engine::ui;

// The scene's main camera while it is still being built (not yet enabled).
render::Camera* SceneMainCamera(Engine& e) {
    for (render::Camera* c : e.findObjectsOfType<render::Camera>(true))
        if (c->isMain() && c->object().scene() == &e.activeScene()) return c;
    return nullptr;
}

void BuildViewMode(Engine& e, UiFactory& f) {
    const Theme& th = f.theme();
    SceneObject* root = e.createObject("VyrViewMode");
    SceneObject* canvasObject = f.canvas("Canvas_ViewMode", SceneMainCamera(e), 90, 5.0f);
    canvasObject->setParent(root);

    Text* caption = f.text(canvasObject, "Text_ViewMode", "", 44, th.textPrimary, TextAnchor::MiddleCenter, true);
    rectOf(caption->object()).place({0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -60.0f}, {480.0f, 72.0f});
    caption->setAlpha(1.0f);

    SceneObject* warning = f.panel(canvasObject, "View_Correction", {0.0f, 0.0f, 0.0f, 0.72f}, th.card);
    rectOf(*warning).place({0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {760.0f, 300.0f});
    Text* hint = f.text(warning, "Text_Hint", "请保持头部水平\nKeep your head level", 40, th.textPrimary,
                        TextAnchor::MiddleCenter, true);
    rectOf(hint->object()).place({0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -40.0f}, {700.0f, 130.0f});
    SceneObject* line = f.panel(warning, "Image_DummyLine", th.accent, th.pill);
    rectOf(*line).place({0.5f, 0.0f}, {0.5f, 0.5f}, {0.0f, 80.0f}, {560.0f, 8.0f});
    warning->setActive(false);

    auto* viewMode = root->addComponent<VyrViewMode>();
    viewMode->Text_ViewMode = caption;
    viewMode->View_Correction = warning;
    viewMode->Image_DummyLine = line->getComponent<Image>();
}

// A dot that stays in sight over every panel.
render::SpriteRenderer* PointerDot(SceneObject* o, float size, const glm::vec4& color) {
    auto* sprite = o->addComponent<render::SpriteRenderer>();
    sprite->setTexture(Sprite::circle(32)->texture);
    sprite->setSize({size, size});
    sprite->setColor(color);
    sprite->setSortingOrder(render::kPointerSortingOrder);
    return sprite;
}

// The fixed view's ray cursor: its line starts below the eyes and runs to
// the child "VRayPointer", the dot at its end.
void BuildInteractionManager(Engine& e, SceneObject* parent) {
    SceneObject* manager = e.createObject("InteractionManager", parent);
    SceneObject* ray = e.createObject("VCtrlRayCast", manager);
    auto* line = ray->addComponent<render::LineRenderer>();
    line->setPositions({{0.0f, -0.6f, 0.5f}, {0.0f, 0.0f, 28.0f}});
    line->setWidth(0.04f);
    line->setColor({0.298f, 0.553f, 1.0f, 0.9f});
    line->setSortingOrder(render::kPointerSortingOrder);
    PointerDot(e.createObject("VRayPointer", ray), 0.4f, {0.298f, 0.553f, 1.0f, 1.0f});
    ray->addComponent<VCtrlRayCast>()->lineRenderer = line;
}

// The field-of-view tuning panel: the level's label and its four buttons.
SceneObject* BuildFovPanel(Engine& e, SceneObject* parent) {
    UiFactory f(e);
    const Theme& th = f.theme();
    render::Camera* cam = SceneMainCamera(e);
    // Beyond the ray cursor's end (28), so that the fixed view's pointer reaches it.
    SceneObject* root = f.canvas("FovPanel", cam ? cam : render::Camera::main(e), 80, kFovPanelPlaneDistance);
    if (parent) root->setParent(parent);
    // Small and low in the corner, under the screens' own corner buttons.
    SceneObject* panel = f.panel(root, "Panel_Fov", th.surface, th.card);
    rectOf(*panel).place({1.0f, 0.0f}, {1.0f, 0.0f}, {-30.0f, 16.0f}, {400.0f, 118.0f});
    Text* label = f.text(panel, "Text", "FOV:20", 26, th.textPrimary, TextAnchor::MiddleCenter, true);
    rectOf(label->object()).place({0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -8.0f}, {380.0f, 40.0f});

    auto* fov = panel->addComponent<FovController>();
    Ref<FovController> ref(fov);
    struct Entry {
        const char* name;
        const char* label;
        float x, y;
        void (FovController::*handler)();
    };
    const Entry entries[] = {{"Button_Add", "+", 12, 52, &FovController::OnClickAddButton},
                             {"Button_Jian", "-", 108, 52, &FovController::OnClickJianButton},
                             {"Button_ChangeScene", "Home", 204, 52, &FovController::OnChangeScene},
                             {"Button_Exit", "Exit", 300, 52, &FovController::OnClickExitButton}};
    for (const Entry& en : entries) {
        Button* b = f.button(panel, en.name, en.label, en.handler != &FovController::OnClickExitButton);
        rectOf(b->object()).place({0.0f, 1.0f}, {0.0f, 1.0f}, {en.x, -en.y}, {88.0f, 54.0f});
        auto handler = en.handler;
        b->onClick().subscribe([ref, handler] {
            if (FovController* c = ref.get()) (c->*handler)();
        });
    }
    return root;
}

}  // namespace

void RegisterViewTemplates(Engine& e) {
    e.resources().registerTemplate(kFovPanelTemplate, BuildFovPanel);
    e.resources().registerTemplate(TolvanVyrSDKCtrl::kGazepointTemplate, [](Engine& en, SceneObject* parent) {
        SceneObject* o = en.createObject("Gazepoint", parent);
        PointerDot(o, 0.45f, {1.0f, 1.0f, 1.0f, 0.9f});
        o->addComponent<VyrSDKGazepointCtrl>();
        return o;
    });
}

void AddViewObjects(Engine& e) {
    UiFactory f(e);
    BuildViewMode(e, f);

    // Lives once per run (later copies destroy themselves at creation), and
    // with it the AR client bridge: started once, polled every frame.
    SceneObject* sdk = e.createObject("TolvanVyrSDKCtrl");
    BuildInteractionManager(e, sdk);
    sdk->addComponent<VyrAR::ZorControllerScript>();
    sdk->addComponent<TolvanVyrSDKCtrl>();

    // Off the glasses there is no stereo display to start, so no start-up
    // that would retry every frame, and no eye projections to tune.
    if (Platform::isAndroid()) {
        e.createObject("PlyviaStartup")->addComponent<PlyviaStartup>();
        BuildFovPanel(e, nullptr);
    }
}

std::function<int()> CurrentViewMode() {
    return [] { return VyrViewMode::hasInstance() ? int(VyrViewMode::instance()->m_ViewMode) : 0; };
}

}  // namespace scenes
