/*
 * Builds a single 1920 x 1080 page of sample widgets in three columns, plus a small 3D world shown
 * inside one of the cards. The world comes first, because it supplies both the camera the canvas
 * needs and the render target the panorama card displays. A layer keeps the two cameras apart: one
 * sees only the panorama objects, the other everything else. Each card builder places its widgets
 * at fixed offsets and leaves callbacks behind that hold Refs, since they run long after the
 * builders have returned. A start component fills in the opening state once the widgets exist.
 */
#include "scenes/GalleryScene.h"

#include <cmath>
#include <cstdio>

#include "effects/CircuitTextureScroll.h"
#include "effects/NoEffectPostProcess.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Tween.h"
#include "engine/ui/UiFactory.h"
#include "scenes/SceneLayout.h"
#include "scenes/TestPictures.h"

namespace scenes {

namespace {

using namespace engine;
using namespace engine::ui;

// Used as a bit in the culling masks: 1u << 8 selects this layer for the panorama camera, and the
// inverse hides it from the main camera. An object meant for the panorama needs this layer, or it
// turns up behind the gallery instead.
constexpr int kPanoramaLayer = 8;

// The code also ends up in object names such as "Chip ZH", so it should stay unique. Rows are
// shown in this order, and the count is taken from the array size.
const LanguageSample kSamples[] = {
    {"ZH", "中文", "欢迎回来，今天想看点什么？"},
    {"EN", "English", "Welcome back! What would you like to watch?"},
    {"MS", "Bahasa Melayu", "Selamat kembali! Apa yang anda mahu tonton?"},
    {"ID", "Bahasa Indonesia", "Selamat datang kembali! Mau nonton apa hari ini?"},
    // Partly decomposed on purpose: combining marks must stay on their letters.
    {"VI", "Tiếng Việt", "Cha\u0300o mư\u0300ng trở lại! Hôm nay bạn muốn xem gì?"},
    {"ES", "Español", "¡Bienvenido de nuevo! ¿Qué te apetece ver hoy?"},
    {"RU", "Русский", "С возвращением! Что хотите посмотреть сегодня?"},
    {"KO", "한국어", "다시 오신 것을 환영합니다! 오늘은 무엇을 볼까요?"},
};

// Fixed-size rectangle from the parent's top-left corner.
// Turns the panorama camera slowly so the sphere shows all around.
class PanoramaSpin : public Component {
public:
    // At 12 degrees a second a full turn takes 30 seconds.
    float degreesPerSecond = 12.0f;

protected:
    void onUpdate() override {
        // Scaled by frame time, so the speed does not depend on the frame rate: at 60 frames a
        // second each step is 0.2 degrees.
        yaw_ += degreesPerSecond * float(engine().time().deltaTime());
        // Replaces the whole local rotation every frame, with a fixed pitch of -6 degrees, so a
        // rotation set on this object from elsewhere does not last.
        transform().setLocalEulerAngles({-6.0f, yaw_, 0.0f});
    }

private:
    float yaw_ = 20.0f;
};

// Opens the dropdown and focuses the search box on the first frame, so a
// still picture shows them in use.
class GalleryStartState : public Component {
public:
    // Both are filled in by buildInputs after this component has been added; an unset one is
    // skipped at start.
    Ref<Dropdown> dropdown;
    Ref<InputField> search;

protected:
    void onStart() override {
        if (Dropdown* d = dropdown.get()) d->show();
        if (InputField* f = search.get()) {
            // Sets the text without raising the change event, so the sample text does not count as
            // typing.
            f->setTextWithoutNotify("Neon city");
            f->select();
        }
    }
};

// Makes a titled panel for the other builders to fill. The title takes up y = 20 to 60, so content
// has to start below that.
SceneObject* card(UiFactory& f, SceneObject* parent, const std::string& title, float x, float y, float w, float h) {
    SceneObject* c = f.panel(parent, "Card " + title, f.theme().surface, f.theme().card);
    at(c, x, y, w, h);
    Text* t = f.text(c, "Title", title, 28, f.theme().textPrimary, TextAnchor::MiddleLeft, true);
    at(&t->object(), 28, 20, w - 56, 40);
    return c;
}

// Three buttons of 160 with gaps of 12 put the left edges at 28, 200 and 372. The last is disabled
// and has no click handler; it is there to show that look.
void buildButtons(UiFactory& f, SceneObject* col) {
    SceneObject* c = card(f, col, "Buttons", 0, 0, 560, 190);
    Button* play = f.button(c, "Button_Play", "Play");
    at(&play->object(), 28, 72, 160, 60);
    Button* cancel = f.button(c, "Button_Cancel", "Cancel", false);
    at(&cancel->object(), 200, 72, 160, 60);
    Button* off = f.button(c, "Button_Download", "Download", false);
    at(&off->object(), 372, 72, 160, 60);
    off->setInteractable(false);
    Text* status = f.text(c, "Text_Status", "Tap a button: nothing pressed yet", 22, f.theme().textSecondary);
    at(&status->object(), 28, 142, 504, 34);
    Ref<Text> statusRef(status);
    // The count is shared and owned by the callback, so it outlives this function, and copies of
    // the callback go on counting together.
    auto clicks = std::make_shared<int>(0);
    Ref<SceneObject> playObject(&play->object());
    play->onClick().subscribe([statusRef, clicks, playObject] {
        ++*clicks;
        if (Text* s = statusRef.get())
            s->setText("Play pressed " + std::to_string(*clicks) + (*clicks == 1 ? " time" : " times"));
        if (SceneObject* p = playObject.get()) {
            // Stops a bounce still running from an earlier press; otherwise two tweens would pull
            // at the same scale. The button then jumps to 0.9 and grows back to 1 in a quarter of
            // a second.
            tween::killAll(*p, false);
            p->transform().setLocalScale(glm::vec3(0.9f));
            tween::scaleTo(*p, glm::vec3(1.0f), 0.25f);
        }
    });
    cancel->onClick().subscribe([statusRef] {
        if (Text* s = statusRef.get()) s->setText("Cancel pressed");
    });
}

// The top edge of 710 is the input card's 210 + 480 plus a gap of 20, and 710 + 210 ends exactly
// at the column height of 920. A change to one card's height moves the others.
void buildSliders(UiFactory& f, SceneObject* col) {
    const Theme& th = f.theme();
    SceneObject* c = card(f, col, "Slider and progress", 0, 710, 560, 210);
    Text* label = f.text(c, "Label", "Volume", 22, th.textSecondary);
    at(&label->object(), 28, 66, 200, 30);
    Slider* s = f.slider(c, "Slider_Volume", 0.35f);
    at(&s->object(), 28, 94, 340, 40);
    // The starting text is written by hand to match the slider's 0.35, because the callback that
    // updates it is only attached afterwards.
    Text* value = f.text(c, "Value", "35%", 22, th.textPrimary, TextAnchor::MiddleRight);
    at(&value->object(), 290, 66, 78, 30);
    Ref<Text> valueRef(value);
    s->onValueChanged().subscribe([valueRef](float v) {
        // Rounds to the nearest percent instead of cutting off: 0.358 shows as 36%, not 35%.
        if (Text* t = valueRef.get()) t->setText(std::to_string(int(std::lround(v * 100))) + "%");
    });

    Text* dl = f.text(c, "Label_Download", "Downloading  62%", 22, th.textSecondary);
    at(&dl->object(), 28, 138, 340, 30);
    SceneObject* track = f.panel(c, "Track", th.outline, th.pill);
    at(track, 28, 176, 340, 12);
    SceneObject* bar = f.panel(track, "Image_DownloadProgress", th.accent, th.pill);
    rectOf(*bar).stretch();
    auto* barImg = bar->getComponent<Image>();
    barImg->setType(ImageType::Filled);
    barImg->setFillMethod(FillMethod::Horizontal);
    // The fill covers 0.62 of the 340 wide track, about 211 pixels. The caption's 62% is separate
    // fixed text, so the two have to be changed together.
    barImg->setFillAmount(0.62f);

    SceneObject* ringBg = f.panel(c, "Ring", th.outline);
    ringBg->getComponent<Image>()->setSprite(th.disc);
    at(ringBg, 404, 66, 126, 126);
    // The ring is three stacked discs: the outline, an accent disc filled to 75%, and a smaller
    // one on top in the card's own colour. The creation order matters, as a later sibling covers
    // an earlier one.
    SceneObject* ring = f.panel(ringBg, "Ring Fill", th.accent);
    rectOf(*ring).stretch();
    auto* ringImg = ring->getComponent<Image>();
    ringImg->setSprite(th.disc);
    ringImg->setType(ImageType::Filled);
    ringImg->setFillMethod(FillMethod::Radial360);
    ringImg->setFillAmount(0.75f);
    SceneObject* hole = f.panel(ringBg, "Hole", th.surface);
    hole->getComponent<Image>()->setSprite(th.disc);
    // Insets of 14 leave a hole 98 wide in the 126 wide disc, and so a ring 14 thick.
    rectOf(*hole).stretch({14, 14, 14, 14});
    Text* pct = f.text(ringBg, "Percent", "75%", 28, th.textPrimary, TextAnchor::MiddleCenter, true);
    rectOf(pct->object()).stretch();
}

void buildInputs(UiFactory& f, SceneObject* col, GalleryStartState* start) {
    const Theme& th = f.theme();
    SceneObject* c = card(f, col, "Text input and dropdown", 0, 210, 560, 480);
    InputField* search = f.inputField(c, "InputField_Search", "Search videos and creators");
    at(&search->object(), 28, 76, 504, 64);
    Text* hint = f.text(c, "Hint", "Format", 22, th.textSecondary);
    at(&hint->object(), 28, 160, 200, 30);
    Dropdown* d = f.dropdown(c, "Dropdown_Format", {"All formats", "2D", "3D", "Panoramic 360°"});
    at(&d->object(), 28, 194, 320, 60);
    // Indexes start at 0, so 3 picks the last entry, the panoramic one.
    d->setValueWithoutNotify(3);
    // Focus events through a trigger, as screens attach them.
    auto* trigger = search->object().addComponent<EventTrigger>();
    Ref<Image> bg(search->object().getComponent<Image>());
    // Copied by value for the listeners, which run after this builder and its factory are gone.
    glm::vec4 accent = th.accent, raised = th.surfaceRaised;
    trigger->addListener(EventTriggerType::Select, [bg, accent](BaseEventData&) {
        // Moves the current colour a quarter of the way to the accent: a channel at 0.2 with an
        // accent of 0.6 becomes 0.3. Deselect sets the stored plain colour instead of undoing the
        // mix, so no tint is left over.
        if (Image* i = bg.get()) i->setColor(glm::mix(i->color(), accent, 0.25f));
    });
    trigger->addListener(EventTriggerType::Deselect, [bg, raised](BaseEventData&) {
        if (Image* i = bg.get()) i->setColor(raised);
    });
    start->dropdown = d;
    start->search = search;
}

// The 544 x 306 view is exactly half the 1088 x 612 render target in both directions, so the
// picture keeps its shape and is scaled down, not up.
void buildPanorama(UiFactory& f, SceneObject* col, render::TexturePtr target) {
    SceneObject* c = card(f, col, "Panorama", 0, 0, 600, 420);
    SceneObject* view = f.engine().createObject("RawImage_Panorama", c);
    at(view, 28, 70, 544, 306);
    auto* raw = view->addComponent<RawImage>();
    raw->setTexture(std::move(target));
    Text* caption = f.text(c, "Caption", "360° test picture on an inside-out sphere", 20, f.theme().textSecondary);
    at(&caption->object(), 28, 382, 544, 30);
}

void buildGrid(UiFactory& f, SceneObject* col) {
    const Theme& th = f.theme();
    SceneObject* c = card(f, col, "Scroll view and grid", 0, 440, 600, 480);
    ScrollView sv = f.scrollView(c, "Scroll View");
    at(sv.root, 20, 70, 560, 390);
    auto* grid = sv.content->object().addComponent<GridLayoutGroup>();
    // Three columns need 8 + 3 * 170 + 2 * 15 + 8 = 556, which just fits the 560 wide view. Twelve
    // tiles make four rows, 741 high against a view of 390, so there is something to scroll.
    grid->cellSize = {170, 170};
    grid->spacing = {15, 15};
    grid->padding = {8, 8, 8, 8};
    grid->constraintCount = 3;
    grid->fitHeight = true;
    const glm::vec3 hues[6] = {{0.93f, 0.42f, 0.36f}, {0.30f, 0.55f, 1.0f},  {0.36f, 0.78f, 0.56f},
                               {0.98f, 0.72f, 0.30f}, {0.66f, 0.45f, 0.95f}, {0.25f, 0.78f, 0.86f}};
    const char* titles[12] = {"Neon city", "Ocean drift", "Alpine run",  "Night market", "Desert sky", "Coral reef",
                              "Rooftops",  "Aurora",      "Old harbour", "Rainforest",   "Snow train", "Lanterns"};
    const char* lengths[12] = {"3:12", "12:40", "0:58", "5:05", "7:31",  "2:26",
                               "9:17", "4:44",  "1:36", "6:02", "11:20", "3:49"};
    for (int i = 0; i < 12; ++i) {
        // Six hues serve twelve tiles, so tile 7 repeats the colour of tile 1. The titles and
        // lengths, in contrast, need one entry per tile.
        glm::vec3 h = hues[i % 6];
        SceneObject* tile = f.panel(&sv.content->object(), "Tile " + std::to_string(i + 1), glm::vec4(h * 0.55f, 1.0f),
                                    th.rounded);
        auto* b = tile->addComponent<Button>();
        b->setTargetGraphic(tile->getComponent<Image>());
        SceneObject* glow = f.panel(tile, "Cover", glm::vec4(h, 0.85f), th.rounded);
        // Leaves a strip of 60 at the bottom for the two labels: the length from 4 to 28 and the
        // title from 28 to 56.
        rectOf(*glow).stretch({0, 60, 0, 0});
        Text* play = f.text(glow, "Play", "\u25B6", 40, glm::vec4(1, 1, 1, 0.9f), TextAnchor::MiddleCenter);
        rectOf(play->object()).stretch();
        Text* t = f.text(tile, "Title", titles[i], 20, th.textPrimary, TextAnchor::UpperLeft, true);
        rectOf(t->object()).place({0, 0}, {0, 0}, {12, 28}, {146, 28});
        Text* d = f.text(tile, "Length", lengths[i], 18, glm::vec4(1, 1, 1, 0.7f), TextAnchor::UpperLeft);
        rectOf(d->object()).place({0, 0}, {0, 0}, {12, 4}, {146, 24});
    }
}

// Stacks one block per sample, with y running down the card: a row with chip and name, then the
// sentence 40 below it.
void buildLanguages(UiFactory& f, SceneObject* col) {
    const Theme& th = f.theme();
    SceneObject* c = card(f, col, "Languages", 0, 0, 616, 920);
    float y = 80;
    const float textWidth = 560, fontSize = 24;
    for (const LanguageSample& s : kSamples) {
        SceneObject* chip = f.panel(c, std::string("Chip ") + s.code, th.accentSoft, th.pill);
        at(chip, 28, y, 56, 32);
        Text* code = f.text(chip, "Code", s.code, 18, th.accent, TextAnchor::MiddleCenter, true);
        rectOf(code->object()).stretch();
        Text* name = f.text(c, std::string("Name ") + s.code, s.name, 22, th.textSecondary);
        at(&name->object(), 98, y, 440, 32);
        Text* sentence = f.text(c, std::string("Sample ") + s.code, s.sentence, fontSize, th.textPrimary,
                                TextAnchor::UpperLeft);
        sentence->setWrap(true);
        // Rows grow with the lines their sentence wraps to.
        int lines = int(std::ceil(sentence->preferredWidth() / textWidth));
        // A text 1200 wide on a 560 wide line gives 2.14, rounded up to 3 lines. At least one line
        // is kept, so a text that measures zero wide still takes up a row.
        float height = std::max(lines, 1) * sentence->preferredHeight();
        at(&sentence->object(), 28, y + 40, textWidth, height);
        // The next row starts after the name row, the sentence and a gap of 16: with a sentence 60
        // high, y grows by 116.
        y += 40 + height + 16;
    }
}

// Returns the main camera and hands back the render target through the reference, which the caller
// passes on to the panorama card.
render::Camera* buildWorld(Engine& e, render::TexturePtr& panoramaTarget) {
    // The panorama: a camera inside the sphere, rendering into a picture the UI shows.
    SceneObject* sphere = e.createObject("VRSphere");
    sphere->setLayer(kPanoramaLayer);
    auto* mr = sphere->addComponent<render::MeshRenderer>();
    // The faces point inwards, so the camera at the centre sees the picture; an ordinary sphere
    // would show only its outside.
    mr->setMesh(render::Mesh::insideOutSphere(50.0f));
    mr->material()->setMainTexture(MakePanoramaTestPicture());

    SceneObject* particles = e.createObject("CircuitParticles");
    particles->setLayer(kPanoramaLayer);
    particles->transform().setLocalPosition({0, -6, 16});
    auto* ps = particles->addComponent<render::ParticleSystem>();
    // 14 particles a second living 3 seconds make about 42 at a time. Rising at 1.6, each climbs
    // 4.8 units from its start 6 below the centre.
    ps->emissionRate = 14;
    ps->lifetime = 3;
    ps->velocity = {0, 1.6f, 0};
    ps->size = 2.6f;
    ps->boxSize = {14, 0, 4};
    ps->startColor = {0.55f, 0.8f, 1.0f, 0.8f};
    ps->material()->setMainTexture(MakeCircuitPattern());
    particles->addComponent<CircuitTextureScroll>();

    panoramaTarget = render::Texture::createRenderTarget(1088, 612);
    SceneObject* pano = e.createObject("PanoramaCamera");
    auto* pc = pano->addComponent<render::Camera>();
    pc->setCullingMask(1u << kPanoramaLayer);
    pc->setDepth(-1);
    pc->setFieldOfView(75);
    pc->setTargetTexture(panoramaTarget);
    pano->addComponent<NoEffectPostProcess>();
    pano->addComponent<PanoramaSpin>();

    SceneObject* main = e.createObject("Main Camera");
    auto* cam = main->addComponent<render::Camera>();
    cam->setMain(true);
    cam->setCullingMask(~(1u << kPanoramaLayer));
    cam->setBackgroundColor({0.055f, 0.063f, 0.082f, 1.0f});
    return cam;
}

}  // namespace

// The caller gets a pointer into a constant static array: nothing to free, and valid for the whole
// run. count is overwritten and must be used as the limit, as the array has no end marker.
const LanguageSample* GalleryLanguageSamples(int& count) {
    count = int(sizeof kSamples / sizeof kSamples[0]);
    return kSamples;
}

void BuildGallery(Engine& e) {
    render::TexturePtr panoramaTarget;
    render::Camera* mainCamera = buildWorld(e, panoramaTarget);
    UiFactory f(e);
    const Theme& th = f.theme();
    f.eventSystem();
    SceneObject* canvas = f.canvas("Canvas_Gallery", mainCamera);
    SceneObject* bg = f.panel(canvas, "Background", th.background);
    rectOf(*bg).stretch();

    Text* title = f.text(canvas, "Title", "Widget gallery", 44, th.textPrimary, TextAnchor::MiddleLeft, true);
    at(&title->object(), 48, 28, 800, 56);
    Text* sub = f.text(canvas, "Subtitle", "Every control of the UI toolkit in the house theme", 24, th.textSecondary);
    at(&sub->object(), 48, 88, 900, 32);
    SceneObject* badge = f.panel(canvas, "Badge", th.accentSoft, th.pill);
    rectOf(*badge).place({1, 1}, {1, 1}, {-48, -40}, {200, 44});
    Text* bt = f.text(badge, "Text", "1920 × 1080", 22, th.accent, TextAnchor::MiddleCenter, true);
    rectOf(bt->object()).stretch();

    // Columns are 920 high, starting at y = 140. With gaps of 24 they sit at 48, 632 and 1256, and
    // the last ends at 1872, which leaves the same margin of 48 on both sides.
    auto column = [&](const char* name, float x, float w) {
        SceneObject* c = e.createObject(name, canvas);
        at(c, x, 140, w, 920);
        return c;
    };
    SceneObject* left = column("Column Controls", 48, 560);
    SceneObject* middle = column("Column Media", 632, 600);
    SceneObject* right = column("Column Languages", 1256, 616);

    // Has to exist before buildInputs, which stores the dropdown and the search box in it.
    auto* start = canvas->addComponent<GalleryStartState>();
    buildButtons(f, left);
    buildSliders(f, left);
    buildInputs(f, left, start);
    buildPanorama(f, middle, panoramaTarget);
    buildGrid(f, middle);
    buildLanguages(f, right);
}

}  // namespace scenes
