/*
 * Builds the main browsing screen in code: a world-space canvas with a top bar, content pages, a
 * quit dialog and status overlays. BuildMainScene sets up the camera and managers and hands over
 * the screen's template name, while RegisterBrowseTemplates ties that name and the tile names to
 * builder functions, so registration has to come before anything is instantiated by name.
 * BuildMainUiRoot creates the objects, adds the page and manager components and stores the
 * controls in their fields; the behaviour behind those controls lives in the components. Small
 * layout components then correct sizes at run time, because label language, badge picture, window
 * shape and stereo view can change after building.
 */
#include "scenes/MainScreen.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/AppSettings.h"
#include "app/GameHintManager.h"
#include "app/NetworkStateCtrl.h"
#include "browse/ContentVideosHomePage.h"
#include "browse/ContentVideosLivePage.h"
#include "browse/ContentVideosRecommendPage.h"
#include "browse/ContentVideosSearchPage.h"
#include "browse/PreVideoHomePage.h"
#include "browse/PreVideoRecommendPage.h"
#include "browse/PreVideoSearchPage.h"
#include "browse/VyrVideoUIManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/render/XRManager.h"
#include "engine/render/Camera.h"
#include "engine/render/TextRasterizer.h"
#include "app/VyrSpaceConfig.h"
#include "i18n/VyrSpaceLanguage.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiFactory.h"
#include "feed/VyrSpacePlayerManager.h"
#include "i18n/UIMultiLanguage.h"
#include "start/VyrSpaceManager.h"
#include "browse/ClassUserImg.h"
#include "scenes/CaptionPictures.h"
#include "scenes/SceneLayout.h"
#include "scenes/StateViews.h"

namespace scenes {

namespace {

using namespace engine;
using namespace engine::ui;

// The content area is centred: 1920 less 96 on both sides gives 1728.
constexpr float kScreenW = 1920, kScreenH = 1080, kContentX = 96, kContentW = 1728;
// One distance shared by the canvas placement, LetterboxFit and the camera's stereo convergence.
// They must agree, or the screen no longer fills the view or sits at the same place in both eyes.
constexpr float kMainUiDistance = 100.0f;
constexpr const char* kMainUiTemplate = "Prefabs/LumoraSpace_Main";
// Three cells and two 24-unit gaps fill the content width exactly: 3 * 560 + 2 * 24 = 1728. A
// change here needs a matching change of spacing or column count in pagePanel.
constexpr glm::vec2 kCell{560, 420};
// 560 * 9 / 16 = 315, a 16:9 band across the top of the card; the remaining 105 units hold the
// tile's text.
constexpr float kCoverH = 315;

// A label that fills itself from the language table.
Text* label(UiFactory& f, SceneObject* parent, const std::string& name, int id, const std::string& fallback, float size,
            glm::vec4 color, TextAnchor align = TextAnchor::MiddleCenter, bool bold = false) {
    // The fallback is what the label holds until the language component replaces it.
    Text* t = f.text(parent, name, fallback, size, color, align, bold);
    t->object().addComponent<UIMultiLanguage>()->Id = id;
    return t;
}

// A flat tab: its own image is the flash, the label sits on top.
Button* tab(UiFactory& f, SceneObject* parent, const std::string& name, int id, const std::string& fallback, float x,
            float w, float h, float size) {
    // The accent colour starts with alpha 0, so the tab's background is invisible at rest but
    // still there as the button's target graphic.
    SceneObject* o = f.panel(parent, name, glm::vec4(f.theme().accent.r, f.theme().accent.g, f.theme().accent.b, 0),
                             f.theme().pill);
    at(o, x, 0, w, h);
    auto* b = o->addComponent<Button>();
    b->setTargetGraphic(o->getComponent<Image>());
    b->setTransition(Transition::Scale);
    b->scales().highlighted = 1.04f;
    // An id of 0 or less means a fixed caption with no language component, so it keeps the given
    // text in whatever language is shown.
    Text* t = id > 0 ? label(f, o, "Text", id, fallback, size, f.theme().textPrimary, TextAnchor::MiddleCenter, true)
                     : f.text(o, "Text", fallback, size, f.theme().textPrimary, TextAnchor::MiddleCenter, true);
    rectOf(t->object()).stretch();
    return b;
}

// Looks the text up once, at the moment of the call. The fallback is returned when there is no
// config instance, no language table, no entry for the id or an empty entry. The result does not
// follow a later language change, which is why callers that need that also attach UIMultiLanguage.
std::string languageText(int id, const std::string& fallback) {
    if (VyrSpaceConfig::hasInstance())
        if (VyrSpaceLanguage* l = VyrSpaceConfig::instance()->m_Language.get())
            if (auto t = l->GetLanguageInfoById(id); t && !t->empty()) return *t;
    return fallback;
}

// A coloured pill with a white caption.
SpritePtr makeBadgeSprite(const std::string& caption, glm::vec4 color) {
    return CaptionPill(caption, color, 40, 22, 18);
}

// Keeps a badge as wide as the picture it shows.
class BadgeFit : public Component {
public:
    Ref<Image> image;

protected:
    // Checked in every late update, so a sprite swapped at run time is picked up without a call
    // from the tile. The width is one canvas unit per sprite pixel; the height is left alone.
    void onLateUpdate() override {
        Image* i = image.get();
        if (!i || !i->sprite()) return;
        rectOf(object()).setSizeWithCurrentAnchors(Axis::Horizontal, float(i->sprite()->width()));
    }
};

// A row of tabs or chips, each as wide as its label (in whatever language it
// shows) plus padding, left to right without gaps for hidden ones. When the
// labels do not fit the row, they all shrink alike. A marker child, when
// given, takes the width of the tabs it glides between.
class TabRow : public LayoutGroup {
public:
    // The padding counts once per side. Changing these values does not by itself cause a new
    // measurement, since they are not part of the cache key, so set them before the first layout.
    float gap = 8, padding = 28, minWidth = 96, minFontSize = 16;
    Ref<SceneObject> marker;

    // Collects the visible buttons, takes their widths from the cache or from measure(), places
    // them from the left edge and finally sizes the marker. Positions given to the tabs when they
    // were created are overwritten here.
    void layoutChildren(RectTransform& self) override {
        std::vector<Tab> tabs;
        for (size_t i = 0; i < object().childCount(); ++i) {
            SceneObject* c = object().child(i);
            // The marker is skipped so that it takes up no slot of its own, and children without a
            // Button are left where they are.
            if (!c->activeSelf() || c == marker.get() || !c->getComponent<Button>()) continue;
            tabs.push_back({&rectOf(*c), c->getComponentInChildren<Text>(), 0});
        }
        // With no visible tab there is nothing to place, and fitMarker relies on this return
        // because it reads tabs.back().
        if (tabs.empty()) return;
        const float height = self.rect().height, available = self.rect().width;
        // Measured again only when a label, the row or the tabs shown change.
        std::string key = std::to_string(available);
        // Every tab adds a line break even when its label is empty or absent, so showing or hiding
        // a tab changes the key as well as a new text does.
        for (Tab& t : tabs) key += "\n" + (t.label ? t.label->text() : std::string());
        if (key != key_) {
            key_ = key;
            widths_.clear();
            measure(tabs, available);
            for (Tab& t : tabs) widths_.push_back(t.width);
        }
        // The tab list is rebuilt on each pass with zero widths, so the cached ones are copied
        // back in by index. An unchanged key means the same number of tabs, which keeps the
        // indexes matched.
        for (size_t i = 0; i < tabs.size() && i < widths_.size(); ++i) tabs[i].width = widths_[i];
        float x = 0;
        for (Tab& t : tabs) {
            t.rect->place({0, 1}, {0, 1}, {x, 0}, {t.width, height});
            x += t.width + gap;
        }
        // Done on every pass, outside the cache, because the marker can move while the labels stay
        // the same.
        if (SceneObject* m = marker.get()) fitMarker(*m, tabs);
    }

private:
    struct Tab {
        RectTransform* rect;
        Text* label;
        float width;
    };
    // Tab widths at the largest label size (down to half) at which they fit.
    void measure(std::vector<Tab>& tabs, float available) {
        // Measuring has a side effect: it sets the font size of the labels and the tab widths for
        // this scale. The last call therefore decides what is shown, and no separate step applies
        // the result.
        auto totalAt = [&](float scale) {
            float total = gap * float(tabs.size() - 1);
            for (Tab& t : tabs) {
                float label = 0;
                if (t.label) {
                    // A label not seen before gets a 0 entry, which is then filled with its
                    // original size. Scaling starts from that stored size, so repeated measuring
                    // does not shrink an already shrunken label and the text can grow back.
                    float& base = baseSizes_[t.label];
                    if (base == 0) base = t.label->fontSize();
                    // Rounded down to a whole size and held at the minimum: a 26 label at scale
                    // 0.8 gives 20.8, so 20; a 22 label at 0.6 gives 13.2 and is raised to 16.
                    t.label->setFontSize(std::max(minFontSize, std::floor(base * scale)));
                    label = t.label->preferredWidth();
                }
                // Padding and minimum width shrink along with the text. With the defaults at scale
                // 0.8, the padding adds 44.8 instead of 56 and the minimum drops from 96 to 76.8.
                t.width = std::max(minWidth * std::min(1.0f, scale), label + 2 * padding * std::min(1.0f, scale));
                total += t.width;
            }
            return total;
        };
        float total = totalAt(1.0f);
        // Tries smaller scales in steps of 0.05 and stops at the first that fits. At about half
        // size it gives up, so very long labels in a narrow row can still run past its right end.
        for (float scale = 0.95f; total > available && scale > 0.5f; scale -= 0.05f) total = totalAt(scale);
    }
    void fitMarker(SceneObject& m, const std::vector<Tab>& tabs) {
        // Between the two tabs it is passing, by its place (it glides by world position).
        RectTransform& r = rectOf(m);
        // The width is derived from where the marker is now, not from which tab is selected, so it
        // changes smoothly during the glide. The tabs must already be placed, since their
        // positions are read back here.
        float mx = m.transform().localPosition().x;
        float width = tabs.back().width;
        for (size_t i = 0; i < tabs.size(); ++i) {
            float x0 = tabs[i].rect->anchoredPosition().x;
            if (mx <= x0 || i + 1 == tabs.size()) {
                // Left of the first tab the marker takes that tab's width, and at or beyond the
                // last tab it takes the last one's.
                if (i == 0 || mx >= x0) width = tabs[i].width;
                else {
                    float xp = tabs[i - 1].rect->anchoredPosition().x;
                    // Share of the way from the previous tab to this one. With tabs 100 and 200
                    // wide at x 0 and 108, a marker at 54 gives 0.5 and a width of 150. The lower
                    // limit of 1 keeps the division valid if two tabs start at the same place.
                    float t = std::clamp((mx - xp) / std::max(1.0f, x0 - xp), 0.0f, 1.0f);
                    width = tabs[i - 1].width + (tabs[i].width - tabs[i - 1].width) * t;
                }
                break;
            }
        }
        // Just the width is written; position and height stay with whatever moves the marker.
        r.setSizeDelta({width, r.sizeDelta().y});
    }
    // Original font sizes by label, kept across measurements so that shrinking can be undone.
    std::unordered_map<const Text*, float> baseSizes_;
    std::string key_;
    std::vector<float> widths_;
};

// Shrinks a label that would overrun its fixed-width button (a long
// language), back to its own size when it fits again.
class LabelFit : public Component {
public:
    float padding = 12, minFontSize = 12;

protected:
    void onLateUpdate() override {
        Text* t = getComponent<Text>();
        // Works again only when the text differs from the last one handled, so a change of the
        // label's width alone does not trigger a new fit.
        if (!t || t->text() == seen_) return;
        seen_ = t->text();
        if (base_ == 0) base_ = t->fontSize();
        // The original size is restored before measuring; otherwise the needed width would be that
        // of the shrunken text, and a shorter text would never grow back.
        t->setFontSize(base_);
        float room = rectOf(object()).rect().width - 2 * padding, need = t->preferredWidth();
        // Scales the size by the ratio of room to need. A label 92 wide has 92 - 24 = 68 of room;
        // at size 20 with a text needing 85, it becomes 20 * 68 / 85 = 16. At the minimum size a
        // very long text may still overrun.
        if (need > room && need > 0) t->setFontSize(std::max(minFontSize, std::floor(base_ * room / need)));
    }

private:
    std::string seen_;
    float base_ = 0;
};

// Keeps the world-space main screen whole in the window: it fills the
// camera's view from top to bottom in a 16:9 window, and in a narrower one
// shrinks to the window's width (letterboxed) instead of losing its sides.
class LetterboxFit : public Component {
protected:
    // Recomputed in every late update because window shape, field of view and stereo display can
    // change while the screen is up. Without a main camera the scale set by BuildMainUiRoot stays
    // in place.
    void onLateUpdate() override {
        const render::Camera* camera = render::Camera::main(engine());
        if (!camera) return;
        // What the camera sees at the screen's distance: through the window,
        // or through one eye of a stereo display.
        glm::mat4 p = xr::XRManager::activeDisplay() ? camera->stereoProjectionMatrix(render::Eye::Left)
                                                     : camera->projectionMatrix();
        // Both diagonal terms are divisors below, so a degenerate projection leaves the last scale
        // untouched.
        if (p[0][0] == 0 || p[1][1] == 0) return;
        // The projection's diagonal holds the inverse tangent of the half angle, so distance
        // divided by it is half the visible extent. At 60 degrees vertically the term is 1.732,
        // which gives 57.7 units.
        float halfHeight = kMainUiDistance / std::fabs(p[1][1]);
        // An eye's view at the screen's distance is off the screen's centre by
        // its frustum's shift less its own offset; the screen must fit both eyes.
        float offCentre = 0;
        if (xr::XRManager::activeDisplay())
            offCentre = std::fabs(kMainUiDistance * p[2][0] / p[0][0] - camera->stereoSeparation() * 0.5f);
        // The shift is taken off the half width, and since the screen stays centred both sides
        // lose it. The floor of a tenth of the unshifted half width keeps the scale positive when
        // the shift is very large.
        float halfWidth = std::max(0.1f * kMainUiDistance / std::fabs(p[0][0]),
                                   kMainUiDistance / std::fabs(p[0][0]) - offCentre);
        // The smaller ratio wins, so the screen fits in both directions. At 60 degrees, height
        // gives 115.5 / 1080 = 0.107; a 16:9 window gives the same for width, while a 4:3 window
        // gives 154 / 1920 = 0.080 and so decides the scale.
        transform().setLocalScale(glm::vec3(std::min(2 * halfHeight / kScreenH, 2 * halfWidth / kScreenW)));
    }
};

// The card every tile template shares: the cover is the play button.
template <typename TTile>
TTile* tileCard(UiFactory& f, SceneObject* parent, const char* name, SceneObject*& body) {
    // The tile type must have the RawImage_VideoCoverImg and Button_PlayVideo fields filled below.
    // The caller gets the tile component back and, through body, the area under the cover where it
    // adds its own texts.
    Engine& e = f.engine();
    const Theme& th = f.theme();
    SceneObject* root = f.panel(parent, name, th.surface, th.card);
    rectOf(*root).setSizeDelta(kCell);
    SceneObject* coverObject = e.createObject("RawImage_VideoCoverImg", root);
    // Inset by 12 at the left, top and right, so the cover is 536 by 303 and the card's edge shows
    // around it.
    at(coverObject, 12, 12, kCell.x - 24, kCoverH - 12);
    auto* cover = coverObject->addComponent<RawImage>();
    cover->setColor(glm::vec4(1.0f));
    auto* play = coverObject->addComponent<Button>();
    play->setTargetGraphic(cover);
    play->setTransition(Transition::ColorTint);
    play->colors().highlighted = {1.1f, 1.1f, 1.1f, 1.0f};
    body = e.createObject("Body", root);
    // Leaves a text area 512 wide with 24 at either side, the width that the tile builders count
    // from.
    at(body, 24, kCoverH + 12, kCell.x - 48, kCell.y - kCoverH - 24);
    auto* tile = root->addComponent<TTile>();
    tile->RawImage_VideoCoverImg = cover;
    tile->Button_PlayVideo = play;
    return tile;
}

// The caller picks y: tiles with a second row of details put the title near the top, the others
// lower down.
Text* titleText(UiFactory& f, SceneObject* body, float y) {
    Text* t = f.text(body, "Text_VideoTitle", "", 26, f.theme().textPrimary, TextAnchor::MiddleLeft, true);
    at(&t->object(), 0, y, kCell.x - 48, 36);
    return t;
}

// Adds the uploader, likes, age and download controls to the shared card. The texts start empty
// and are filled through the tile's fields.
SceneObject* buildHomeTile(UiFactory& f, SceneObject* parent) {
    const Theme& th = f.theme();
    SceneObject* body = nullptr;
    auto* tile = tileCard<PreVideoHomePage>(f, parent, "PreVideoHomePage", body);
    tile->Text_VideoTitle = titleText(f, body, 4);
    SceneObject* avatarObject = f.panel(body, "Button_UserImg", glm::vec4(1.0f));
    at(avatarObject, 0, 52, 36, 36);
    auto* avatarButton = avatarObject->addComponent<Button>();
    avatarButton->setTargetGraphic(avatarObject->getComponent<Image>());
    avatarObject->addComponent<ClassUserImg>();
    tile->Button_UserImg = avatarButton;
    Text* nick = f.text(body, "Text_Nickname", "", 21, th.textSecondary, TextAnchor::MiddleLeft);
    at(&nick->object(), 48, 52, 250, 36);
    tile->Text_Nickname = nick;
    Text* likes = f.text(body, "Text_VideoLikes", "", 21, th.textSecondary, TextAnchor::MiddleRight);
    // The second row shares the 512 units of the body: name from 48 to 298, likes from 302 to 382,
    // age from 392 to 512. Widening one means moving its neighbours.
    at(&likes->object(), kCell.x - 48 - 210, 52, 80, 36);
    tile->Text_VideoLikes = likes;
    Text* age = f.text(body, "Text_Createtime", "", 21, th.textSecondary, TextAnchor::MiddleRight);
    at(&age->object(), kCell.x - 48 - 120, 52, 120, 36);
    tile->Text_Createtime = age;
    Button* download = f.button(body, "Button_VideoDownload", "", false);
    at(&download->object(), kCell.x - 48 - 44, 4, 44, 36);
    tile->Button_VideoDownload = download;
    SceneObject* progress = f.panel(body, "Image_DownloadProgress", th.accent, th.pill);
    at(progress, 0, 94, kCell.x - 48, 4);
    auto* bar = progress->getComponent<Image>();
    // Progress is shown by the filled share of the image, so the object keeps its full width.
    bar->setType(ImageType::Filled);
    bar->setFillMethod(FillMethod::Horizontal);
    tile->Image_DownloadProgress = bar;
    Text* pct = f.text(progress, "Text_DownloadProgress", "", 18, th.textSecondary);
    tile->Text_DownloadProgress = pct;
    return &tile->object();
}

SceneObject* buildRecommendTile(UiFactory& f, SceneObject* parent) {
    const Theme& th = f.theme();
    SceneObject* body = nullptr;
    auto* tile = tileCard<PreVideoRecommendPage>(f, parent, "PreVideoRecommendPage", body);
    tile->Text_VideoTitle = titleText(f, body, 22);
    // The captions are drawn into the pictures in the language current when the tile is built, so
    // a tile that already exists keeps its badges after a language change. The order of the two
    // sprites matters to code that picks one by index.
    tile->SpritesVideoType = {
        makeBadgeSprite(languageText(300, "Films"), th.accent),
        makeBadgeSprite(languageText(406, "Interactive video"), glm::vec4(0.66f, 0.45f, 0.95f, 1.0f))};
    SceneObject* badge = f.panel(&tile->object(), "Image_VideoType", glm::vec4(1.0f));
    auto* badgeImage = badge->getComponent<Image>();
    // The badge lies over the cover, which is the play button; without this it would catch the
    // clicks that land on it.
    badgeImage->setRaycastTarget(false);
    // Starts at the wider of the two, then BadgeFit sets the exact width once a sprite is shown.
    int widest = std::max(tile->SpritesVideoType[0]->width(), tile->SpritesVideoType[1]->width());
    at(badge, 28, 28, float(widest), 40);
    badge->addComponent<BadgeFit>()->image = badgeImage;
    tile->Image_VideoType = badgeImage;
    return &tile->object();
}

// Needs no more than the shared card and a title.
SceneObject* buildSearchTile(UiFactory& f, SceneObject* parent) {
    SceneObject* body = nullptr;
    auto* tile = tileCard<PreVideoSearchPage>(f, parent, "PreVideoSearchPage", body);
    tile->Text_VideoTitle = titleText(f, body, 22);
    return &tile->object();
}

// A page of the content area: an optional row above, then the grid. The page
// component goes on a holder above it, so a hidden page keeps working.
SceneObject* pagePanel(UiFactory& f, SceneObject* parent, const std::string& name, float gridTop) {
    // The returned panel can be switched off while the holder stays active. Callers reach the
    // holder through panel->parent() to add the page component, so this nesting must be kept.
    SceneObject* holder = f.engine().createObject(name + "_Holder", parent);
    rectOf(*holder).stretch();
    SceneObject* panel = f.engine().createObject(name, holder);
    // Starts 20 below the 120-high top bar and reaches the bottom of the screen: 140 + 940 = 1080.
    at(panel, kContentX, 140, kContentW, 940);
    ScrollView sv = f.scrollView(panel, "Scroll View");
    // The grid gets what the row above leaves: with a top of 76 it is 864 high.
    at(sv.root, 0, gridTop, kContentW, 940 - gridTop);
    auto* grid = sv.content->object().addComponent<GridLayoutGroup>();
    grid->cellSize = kCell;
    grid->spacing = {24, 24};
    grid->padding = {0, 0, 0, 24};
    grid->constraintCount = 3;
    // Lets the content grow with its rows, which gives the scroll view something to scroll.
    grid->fitHeight = true;
    return panel;
}

// Builds one chip per entry and returns the buttons in the same order, so an index in the result
// matches the index in the list. An id of 0 marks a caption that is not translated.
std::vector<Ref<Button>> subTabs(UiFactory& f, SceneObject* panel,
                                 const std::vector<std::pair<int, std::string>>& tabs) {
    SceneObject* row = f.engine().createObject("SubTabs", panel);
    at(row, 0, 0, kContentW, 52);
    std::vector<Ref<Button>> out;
    float x = 0;
    for (size_t i = 0; i < tabs.size(); ++i) {
        SceneObject* chip = f.panel(row, "Button_Sub" + std::to_string(i), f.theme().surface, f.theme().pill);
        auto* b = chip->addComponent<Button>();
        b->setTargetGraphic(chip->getComponent<Image>());
        Text* t = tabs[i].first > 0
                      ? label(f, chip, "Text", tabs[i].first, tabs[i].second, 22, glm::vec4(1.0f),
                              TextAnchor::MiddleCenter, true)
                      : f.text(chip, "Text", tabs[i].second, 22, glm::vec4(1.0f), TextAnchor::MiddleCenter, true);
        rectOf(t->object()).stretch();
        // A first width from the starting text; TabRow later replaces both position and width.
        float w = std::max(120.0f, t->preferredWidth() + 56);
        at(chip, x, 0, w, 52);
        x += w + 14;
        out.emplace_back(b);
    }
    // Chips follow their labels' language and close up over hidden ones.
    auto* fit = row->addComponent<TabRow>();
    // Same gap and minimum width as in the loop above, so the chips barely move at the first
    // layout.
    fit->gap = 14;
    fit->minWidth = 120;
    return out;
}

}  // namespace

// Declared ahead because the template function registered below calls it before its definition.
SceneObject* BuildMainUiRoot(Engine& e, SceneObject* parent);

void RegisterBrowseTemplates(Engine& e) {
    // The tile functions hold shared ownership of this factory, so it outlives this call and
    // serves them all. A local object captured by reference would be gone by the time a tile is
    // built.
    auto factory = std::make_shared<UiFactory>(e);
    Resources& r = e.resources();
    r.registerTemplate("Prefabs/PreVideoHomePage",
                       [factory](Engine&, SceneObject* parent) { return buildHomeTile(*factory, parent); });
    r.registerTemplate("Prefabs/PreVideoRecommendPage",
                       [factory](Engine&, SceneObject* parent) { return buildRecommendTile(*factory, parent); });
    r.registerTemplate("Prefabs/PreVideoSearchPage",
                       [factory](Engine&, SceneObject* parent) { return buildSearchTile(*factory, parent); });
    r.registerTemplate(kMainUiTemplate,
                       [](Engine& engine, SceneObject* parent) { return BuildMainUiRoot(engine, parent); });
}

// Returns the root that holds both canvases. Order of creation matters: the manager comes before
// the pages, and siblings made later are meant to lie over earlier ones, as with search results
// over pages and the quit dialog over both.
SceneObject* BuildMainUiRoot(Engine& e, SceneObject* parent) {
    UiFactory f(e);
    const Theme& th = f.theme();
    SceneObject* root = e.createObject("LumoraSpace_Main", parent);

    // World space, so that parking the root far away takes it out of view;
    // placed where a camera at the origin sees it fill the picture.
    SceneObject* canvas = f.canvas("Canvas_VyrSpace", nullptr, kMainScreenSortingOrder);
    canvas->setParent(root, false);
    auto* canvasComponent = canvas->getComponent<Canvas>();
    canvasComponent->setRenderMode(RenderMode::WorldSpace);
    canvasComponent->setWorldPixelsPerUnit(1.0f);
    rectOf(*canvas).place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kScreenW, kScreenH});
    const render::Camera* camera = render::Camera::main(e);
    // Without a main camera a field of view of 60 degrees is assumed, so the screen still gets a
    // usable size.
    float fov = camera ? camera->fieldOfView() : 60.0f;
    // Visible height at the screen's distance: at 60 degrees 2 * 100 * tan(30) = 115.5 units.
    // Divided by 1080 this gives a starting scale of about 0.107, which LetterboxFit then keeps up
    // to date.
    float worldHeight = 2.0f * kMainUiDistance * std::tan(glm::radians(fov) * 0.5f);
    canvas->transform().setLocalPosition({0.0f, 0.0f, kMainUiDistance});
    canvas->transform().setLocalScale(glm::vec3(worldHeight / kScreenH));
    canvas->addComponent<LetterboxFit>();
    SceneObject* bg = f.panel(canvas, "Background", th.background);
    rectOf(*bg).stretch();

    // First, so the pages created below find it as the singleton.
    SceneObject* managerObject = e.createObject("VyrVideoUIManager", canvas);
    rectOf(*managerObject).stretch();
    auto* ui = managerObject->addComponent<VyrVideoUIManager>();

    // Top bar.
    SceneObject* bar = f.panel(managerObject, "TopBar", th.surface);
    at(bar, 0, 0, kScreenW, 120);
    Text* logo = f.text(bar, "Logo", "vyrspace", 40, th.textPrimary, TextAnchor::MiddleLeft, true);
    at(&logo->object(), 48, 30, 220, 60);
    SceneObject* dot = f.panel(bar, "LogoDot", th.accent, th.disc);
    at(dot, 232, 40, 14, 14);

    // The tabs end short of the search box at its focused width (400).
    SceneObject* tabs = e.createObject("MainButtons", bar);
    // The search box ends 236 from the right edge, at 1684, so at its focused width it starts at
    // 1284. Less a gap of 24 and the start at 284, the tabs get 976 units; longer labels are
    // shrunk by TabRow.
    at(tabs, 284, 28, kScreenW - 236 - 400 - 24 - 284, 64);
    // Created before the tabs so that it lies behind their labels.
    SceneObject* marker = f.panel(tabs, "RawImage_MainButtonSelect", th.accentSoft, th.pill);
    at(marker, 0, 0, 170, 64);
    marker->getComponent<Image>()->setRaycastTarget(false);
    ui->RawImage_MainButtonSelect = marker;
    const std::pair<int, const char*> mainTabs[] = {{1, "Home"},      {2, "Recommended"}, {3, "Short videos"},
                                                    {5, "Following"}, {6, "Live"},        {7, "Local"}};
    // The position in MainButtons is the tab's index from 0 to 5, which differs from its language
    // id. The count must match the table above, and the x positions here last only until TabRow
    // lays out the row.
    for (int i = 0; i < 6; ++i) {
        Button* b = tab(f, tabs, "MainButton_" + std::to_string(i), mainTabs[i].first, mainTabs[i].second, i * 178.0f,
                        170, 64, 26);
        ui->MainButtons.emplace_back(b);
    }
    auto* tabRow = tabs->addComponent<TabRow>();
    tabRow->marker = marker;

    SceneObject* searchBg = f.panel(bar, "Image_SearchBoxBG", th.surfaceRaised, th.pill);
    // Anchored to the right edge with the pivot there too, so a wider box grows to the left, into
    // the space the tabs leave free.
    rectOf(*searchBg).place({1, 0.5f}, {1, 0.5f}, {-236, 0}, {300, 60});
    ui->Image_SearchBoxBG = searchBg->getComponent<Image>();
    InputField* search = f.inputField(searchBg, "InputField_Search", languageText(9, "Search videos"));
    rectOf(search->object()).stretch({24, 0, 24, 0});
    // The field's own background is made transparent so that the pill behind it shows.
    if (auto* img = search->object().getComponent<Image>()) img->setColor({0, 0, 0, 0});
    // The placeholder was given its text at creation; the language component lets it follow a
    // later change.
    if (Graphic* placeholder = search->placeholder()) placeholder->object().addComponent<UIMultiLanguage>()->Id = 9;
    ui->InputField_Search = search;

    Button* msgs = f.button(bar, "Button_Msgs", "", false);
    rectOf(msgs->object()).place({1, 0.5f}, {1, 0.5f}, {-124, 0}, {92, 60});
    msgs->object().getComponent<Image>()->setSprite(th.pill);
    if (Text* t = msgs->object().getComponentInChildren<Text>()) {
        t->setFontSize(20);
        t->object().addComponent<UIMultiLanguage>()->Id = 53;
        // This button has a fixed width of 92, so a longer translation has to shrink instead of
        // widening it.
        t->object().addComponent<LabelFit>();
        t->setText(languageText(53, "Messages"));
    }
    ui->Button_Msgs = msgs;

    SceneObject* avatar = f.panel(bar, "Button_LocalUser", glm::vec4(1.0f), th.rounded);
    rectOf(*avatar).place({1, 0.5f}, {1, 0.5f}, {-40, 0}, {60, 60});
    avatar->getComponent<Image>()->setType(ImageType::Simple);
    auto* avatarButton = avatar->addComponent<Button>();
    avatarButton->setTargetGraphic(avatar->getComponent<Image>());
    avatar->addComponent<ClassUserImg>();
    ui->Button_LocalUser = avatarButton;

    // Content pages.
    SceneObject* homePanel = pagePanel(f, managerObject, "Panel_HomePage", 76);
    auto* home = homePanel->parent()->addComponent<ContentVideosHomePage>();
    home->ParentPanel = homePanel;
    // The page receives the chips by position, so their order here is part of its contract. 2D and
    // 3D read the same in any language and carry no id.
    home->ButtonsPageChildSwitch = subTabs(f, homePanel, {{40, "All"}, {0, "2D"}, {0, "3D"}, {41, "Panoramic"}});
    // The offset of 38 is half of the 76 units kept above the grid, so a change of the grid's top
    // should be carried over here.
    home->stateView = BuildStateView(f, homePanel, {0, 38});

    SceneObject* recommendPanel = pagePanel(f, managerObject, "Panel_RecommendPage", 76);
    auto* recommend = recommendPanel->parent()->addComponent<ContentVideosRecommendPage>();
    recommend->ParentPanel = recommendPanel;
    recommend->ButtonsPageChildSwitch = subTabs(f, recommendPanel,
                                                {{40, "All"},
                                                 {300, "Films"},
                                                 {406, "Interactive video"},
                                                 {49, "Health"},
                                                 {50, "Food"},
                                                 {51, "Fitness"},
                                                 {52, "Learning"}});
    recommend->stateView = BuildStateView(f, recommendPanel, {0, 38});

    // This page has no grid or chips, so its holder and panel are made by hand with the same
    // nesting and placement that pagePanel uses.
    SceneObject* liveHolder = f.engine().createObject("Panel_LivePage_Holder", managerObject);
    rectOf(*liveHolder).stretch();
    SceneObject* livePanel = f.engine().createObject("Panel_LivePage", liveHolder);
    at(livePanel, kContentX, 140, kContentW, 940);
    Text* liveText = label(f, livePanel, "Text_Empty", 47, "No live streams right now", 30, th.textSecondary);
    rectOf(liveText->object()).stretch();
    auto* live = liveHolder->addComponent<ContentVideosLivePage>();
    live->Panel_LivePage = livePanel;

    // Search results cover the pages while the search box holds text.
    SceneObject* searchPanel = pagePanel(f, managerObject, "Panel_SearchPage", 76);
    SceneObject* searchBack = f.panel(searchPanel, "Background", th.background);
    // Negative insets push the background 96 past the panel on either side, 1728 + 2 * 96 = 1920,
    // so that it covers the full width of the pages beneath.
    rectOf(*searchBack).stretch({-kContentX, 0, -kContentX, 0});
    // Added after the scroll view, so it has to be moved to the front of the child list or it
    // would cover the results.
    searchBack->setAsFirstSibling();
    Text* searchTitle = label(f, searchPanel, "Text_Title", 54, "Search results", 30, th.textPrimary,
                              TextAnchor::MiddleLeft, true);
    at(&searchTitle->object(), 0, 0, 600, 52);
    auto* searchPage = searchPanel->parent()->addComponent<ContentVideosSearchPage>();
    searchPage->ParentPanel = searchPanel;
    searchPage->stateView = BuildStateView(f, searchPanel, {0, 38});
    // The panel alone is switched off. The page component sits on the holder, which stays active
    // and can show the panel again.
    searchPanel->setActive(false);

    // Quit confirmation.
    SceneObject* quit = f.panel(managerObject, "Panel_Quit", {0, 0, 0, 0.62f});
    rectOf(*quit).stretch();
    SceneObject* card = f.panel(quit, "Card", th.surface, th.card);
    rectOf(*card).place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {640, 300});
    Text* qTitle = label(f, card, "Text_Title", 10, "Exit app", 34, th.textPrimary, TextAnchor::MiddleCenter, true);
    at(&qTitle->object(), 0, 44, 640, 48);
    Text* qText = label(f, card, "Text_Info", 11, "Are you sure you want to exit?", 24, th.textSecondary);
    at(&qText->object(), 0, 104, 640, 40);
    Button* cancel = f.button(card, "Button_QuitCancel", languageText(13, "Cancel"), false);
    // The two buttons are centred as a pair on the 640-wide card: 88 + 220 + 24 + 220 + 88.
    at(&cancel->object(), 88, 196, 220, 64);
    cancel->object().getComponentInChildren<Text>()->object().addComponent<UIMultiLanguage>()->Id = 13;
    Button* confirm = f.button(card, "Button_QuitConfirm", languageText(14, "Exit"), true);
    at(&confirm->object(), 332, 196, 220, 64);
    confirm->object().getComponent<Image>()->setColor(th.danger);
    confirm->object().getComponentInChildren<Text>()->object().addComponent<UIMultiLanguage>()->Id = 14;
    ui->Panel_Quit = quit;
    ui->Button_QuitCancel = cancel;
    ui->Button_QuitConfirm = confirm;

    // Status overlays: the hint line and the no-network badge, on a canvas of
    // their own that follows each scene's camera (hints show in every scene).
    SceneObject* overlays = f.canvas("Canvas_StatusOverlays", render::Camera::main(e), 20);
    // Attached to the root instead of the main canvas, so the main screen's world-space scale does
    // not apply to it.
    overlays->setParent(root, false);
    overlays->getComponent<GraphicRaycaster>()->setEnabled(false);  // nothing on it takes the pointer
    SceneObject* hintObject = e.createObject("GameHintManager", overlays);
    rectOf(*hintObject).place({0.5f, 0}, {0.5f, 0}, {0, 72}, {1200, 48});
    Text* hint = f.text(hintObject, "Text_HintInfo", "", 26, th.textPrimary, TextAnchor::MiddleCenter, true);
    rectOf(hint->object()).stretch();
    // The component sits on the parent of the text, so hiding the text object would not stop it.
    hintObject->addComponent<GameHintManager>()->Text_HintInfo = hint;

    SceneObject* netObject = e.createObject("NetworkStateCtrl", overlays);
    SceneObject* badge = f.panel(netObject, "obj_NetworkState", th.danger, th.pill);
    // Hangs from the top edge with 16 units between it and the 120-high top bar.
    rectOf(*badge).place({0.5f, 1}, {0.5f, 1}, {0, -136}, {720, 48});
    Text* badgeText = label(f, badge, "Text", 200, "No network connection. Check your network settings.", 22,
                            glm::vec4(1.0f), TextAnchor::MiddleCenter, true);
    rectOf(badgeText->object()).stretch();
    // Kept on the badge's parent, so the controller goes on working while the badge itself is
    // switched off.
    netObject->addComponent<NetworkStateCtrl>()->obj_NetworkState = badge;
    badge->getComponent<Image>()->setRaycastTarget(false);
    return root;
}

// Creates the camera first and marks it as main, since BuildMainUiRoot reads the main camera for
// its field of view and for the overlay canvas.
void BuildMainScene(Engine& e) {
    UiFactory f(e);
    SceneObject* cameraObject = e.createObject("Main Camera");
    auto* camera = cameraObject->addComponent<render::Camera>();
    camera->setMain(true);
    camera->setCullingMask(kMainCameraLayers);
    // The main screen shows whole and at the same place in both eyes of a stereo display.
    camera->setStereoConvergence(kMainUiDistance);
    camera->setBackgroundColor(f.theme().background);
    f.eventSystem();

    e.createObject("VyrSpacePlayerManager")->addComponent<VyrSpacePlayerManager>();

    const app::AppSettings& settings = app::AppSettings::Current();
    auto* manager = e.createObject("VyrSpaceManager")->addComponent<VyrSpaceManager>();
    // Passes on a name, not a built screen. RegisterBrowseTemplates must have run by the time this
    // name is instantiated.
    manager->lumoraSpaceTemplate = kMainUiTemplate;
    manager->appStartInfo = settings.startInstruction;
    // The setting is inverted here: asking to wait for readiness means the manager does not start
    // out ready.
    manager->appReadyAtStart = !settings.waitAppReady;
}

}  // namespace scenes
