/*
 * Builds the user page and its video tiles in code, registers both as templates, and adds the
 * canvas and manager that hold opened pages. RegisterUserPageTemplates has to run before a page is
 * opened, since it supplies the builder under the manager's template name; AddUserPages needs the
 * main camera to exist. The builders first make the objects and then hand them to PreVideoUser or
 * UserPageController, which fill the empty texts. A demo scene joins these steps and opens one
 * page by itself.
 */
#include "scenes/UserPageScene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/VyrSpaceConfig.h"
#include "content/RootData.h"
#include "content/VyrVideoAPI.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/TextRasterizer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiFactory.h"
#include "i18n/UIMultiLanguage.h"
#include "scenes/MainScreen.h"
#include "scenes/PersistentShell.h"
#include "browse/ClassUserImg.h"
#include "users/ContentVideosUser.h"
#include "users/PreVideoUser.h"
#include "users/UserPageController.h"
#include "users/UserPageManager.h"
#include "users/UserTexts.h"
#include "scenes/CaptionPictures.h"
#include "scenes/SceneLayout.h"
#include "scenes/StateViews.h"

namespace scenes {

namespace {

using namespace engine;
using namespace engine::ui;

constexpr const char* kTilePath = "Prefabs/UserPage/PreVideoUser";
// Above the main screen (0), below the feed (2 and 5): a feed opened from a page covers it.
constexpr float kX = 96, kW = 1728;
// Together with the next line this stacks the page's rows: the header ends at 372, the tabs start
// 24 below it and end at 452, the divider follows at 458 and the grid at 468.
constexpr float kHeaderY = 104, kHeaderH = 268;
constexpr float kTabsY = 396, kGridY = 468;
// Three cells and two gaps of 24 fill the content width exactly: 3 * 560 + 2 * 24 = 1728. Changing
// one of these numbers means changing the others.
constexpr glm::vec2 kPageCell{560, 400};
// The cover's lower edge within the tile, not its own height: with the inset of 12 the picture is
// 289 high. Title and info line are placed from here and end at 383 of 400.
constexpr float kPageCoverH = 301;

// Makes a label that shows the table's text at once and also carries its id, so the language
// component can set it again. The fallback is handed to the lookup along with the id.
Text* pageLabel(UiFactory& f, SceneObject* parent, const std::string& name, int id, const std::string& fallback,
                float size, glm::vec4 color, TextAnchor align = TextAnchor::MiddleLeft, bool bold = false) {
    Text* t = f.text(parent, name, UserTexts::Get(id, fallback), size, color, align, bold);
    t->object().addComponent<UIMultiLanguage>()->Id = id;
    return t;
}

// A disc of colour with a white glyph on it.
SpritePtr glyphDisc(const std::string& glyph, glm::vec4 color, int size, int glyphSize) {
    return CaptionPill(glyph, color, size, glyphSize, 0);
}

// Builds one video tile with empty title and info. The parts are wired to PreVideoUser at the end,
// once they exist, and the root is returned as the template's result.
SceneObject* buildTile(UiFactory& f, SceneObject* parent) {
    Engine& e = f.engine();
    const Theme& th = f.theme();
    SceneObject* root = f.panel(parent, "PreVideoUser", th.surface, th.card);
    rectOf(*root).setSizeDelta(kPageCell);

    SceneObject* coverObject = e.createObject("RawImage_VideoCoverImg", root);
    at(coverObject, 12, 12, kPageCell.x - 24, kPageCoverH - 12);
    auto* cover = coverObject->addComponent<RawImage>();
    cover->setColor(glm::vec4(1.0f));
    // The cover is both picture and button, so a click anywhere on it plays the video.
    auto* play = coverObject->addComponent<Button>();
    play->setTargetGraphic(cover);

    // Review badge over the cover's top-left corner.
    SceneObject* badge = f.panel(root, "Image_approve", glm::vec4(0.08f, 0.09f, 0.12f, 0.82f), th.pill);
    at(badge, 26, 26, 196, 42);
    // The badge lies over the cover, so it has to let clicks through to the play button; its icon
    // does the same.
    badge->getComponent<Image>()->setRaycastTarget(false);
    SceneObject* icon = f.panel(badge, "Image_approveIcon", glm::vec4(1.0f));
    at(icon, 8, 8, 26, 26);
    auto* iconImage = icon->getComponent<Image>();
    iconImage->setSprite(glyphDisc("!", th.danger, 26, 20));
    iconImage->setRaycastTarget(false);
    Text* approve = f.text(badge, "Text_approveInfo", "未审核", 20, th.textPrimary, TextAnchor::MiddleCenter, true);
    rectOf(approve->object()).stretch({30, 0, 8, 0});
    approve->object().addComponent<UIMultiLanguage>();

    // Public / private over the cover's top-right corner.
    Dropdown* visibility = f.dropdown(root, "Dropdown_Public", {"公开", "私密"});
    // Ends 26 from the right edge, mirroring the badge's 26 from the left: 560 - 26 - 150 = 384.
    // Added after the cover, it lies in front and takes its own clicks.
    at(&visibility->object(), kPageCell.x - 26 - 150, 26, 150, 42);
    visibility->style().fontSize = 20;
    visibility->style().itemHeight = 42;

    Text* title = f.text(root, "Text_VideoTitle", "", 24, th.textPrimary, TextAnchor::MiddleLeft, true);
    at(&title->object(), 24, kPageCoverH + 10, kPageCell.x - 48, 36);
    SceneObject* info = f.panel(root, "Image_VideoInfo", glm::vec4(0, 0, 0, 0));
    at(info, 24, kPageCoverH + 50, kPageCell.x - 48, 32);
    info->getComponent<Image>()->setRaycastTarget(false);
    Text* infoText = f.text(info, "Text_VideoInfo", "", 20, th.textSecondary, TextAnchor::MiddleLeft);
    rectOf(infoText->object()).stretch();

    auto* tile = root->addComponent<PreVideoUser>();
    tile->RawImage_VideoCoverImg = cover;
    tile->Button_PlayVideo = play;
    tile->Image_approve = badge->getComponent<Image>();
    tile->Image_approveIcon = iconImage;
    tile->Text_approveInfo = approve;
    tile->Dropdown_Public = visibility;
    tile->Text_VideoTitle = title;
    tile->Image_VideoInfo = info->getComponent<Image>();
    tile->Text_VideoInfo = infoText;
    return root;
}

// A counter: the number over its label, the whole column a button.
Button* counter(UiFactory& f, SceneObject* parent, const std::string& name, float x, int id,
                const std::string& fallback, Ref<Text>& number) {
    const Theme& th = f.theme();
    // A clear panel, there to give the button a graphic that catches clicks over the whole column.
    SceneObject* o = f.panel(parent, name, glm::vec4(0, 0, 0, 0));
    at(o, x, 40, 150, 100);
    auto* b = o->addComponent<Button>();
    b->setTargetGraphic(o->getComponent<Image>());
    // Nothing visible would change on a clear graphic, so the button has no transition.
    b->setTransition(Transition::None);
    Text* n = f.text(o, name + "_Num", "", 40, th.textPrimary, TextAnchor::MiddleCenter, true);
    at(&n->object(), 0, 0, 150, 56);
    // Handed back through the reference, because the return value is already the button. The
    // number stays empty until the page fills it in.
    number = n;
    Text* l = pageLabel(f, o, "Text_Label", id, fallback, 22, th.textSecondary, TextAnchor::MiddleCenter);
    at(&l->object(), 0, 58, 150, 32);
    return b;
}

// Builds the whole page under one root. The root carries the controller and the body below it
// carries what is visible, so the body can be hidden while the controller stays active.
SceneObject* buildUserPage(UiFactory& f, SceneObject* parent) {
    Engine& e = f.engine();
    const Theme& th = f.theme();
    SceneObject* root = e.createObject("UserPageController_Base", parent);
    rectOf(*root).stretch();
    SceneObject* body = f.panel(root, "UserPage", th.background);
    rectOf(*body).stretch();

    // The arrow is joined to the word here. A pageLabel would not do, because its id stands for
    // the whole text and setting it again would drop the arrow.
    Button* back = f.button(body, "Button_Back", "←  " + UserTexts::Get(43, "返回"), false);
    at(&back->object(), kX, 28, 168, 56);
    back->object().getComponent<Image>()->setSprite(th.pill);
    if (Text* t = back->object().getComponentInChildren<Text>()) t->setFontSize(24);
    Text* pageTitle = pageLabel(f, body, "Text_Title", 39, "个人主页", 30, th.textPrimary, TextAnchor::MiddleCenter,
                                true);
    at(&pageTitle->object(), 660, 28, 600, 56);

    // Profile header.
    SceneObject* header = f.panel(body, "Header", th.surface, th.card);
    at(header, kX, kHeaderY, kW, kHeaderH);
    SceneObject* frame = f.panel(header, "AvatarFrame", th.accent, th.card);
    at(frame, 36, 38, 192, 192);
    SceneObject* avatarObject = f.panel(frame, "Button_UserImg", th.surfaceRaised, th.card);
    // Inset by 6 in a frame of 192, which leaves a border of 6 units in the accent colour.
    at(avatarObject, 6, 6, 180, 180);
    // The panel comes with the card sprite; Simple draws whatever picture replaces it as a whole
    // instead of slicing it at borders.
    avatarObject->getComponent<Image>()->setType(ImageType::Simple);
    auto* avatarButton = avatarObject->addComponent<Button>();
    avatarButton->setTargetGraphic(avatarObject->getComponent<Image>());
    avatarButton->setTransition(Transition::None);
    avatarObject->addComponent<ClassUserImg>();

    Text* nickname = f.text(header, "Text_UserNickname", "", 46, th.textPrimary, TextAnchor::MiddleLeft, true);
    at(&nickname->object(), 264, 40, 760, 62);
    Text* metaId = f.text(header, "Text_MetaId", "", 24, th.textSecondary, TextAnchor::MiddleLeft);
    at(&metaId->object(), 264, 112, 210, 40);

    SceneObject* sexChip = f.panel(header, "SexChip", th.surfaceRaised, th.pill);
    // The line under the nickname is laid out by hand: the id ends at 474, this chip covers 480 to
    // 584, and the address chip 596 to 836. Widening one means moving those after it.
    at(sexChip, 480, 112, 104, 40);
    SceneObject* sexIcon = f.panel(sexChip, "Image_Sex", glm::vec4(1.0f));
    at(sexIcon, 8, 6, 28, 28);
    Text* age = f.text(sexChip, "Text_Birthday", "", 22, th.textPrimary, TextAnchor::MiddleCenter, true);
    at(&age->object(), 40, 0, 56, 40);

    SceneObject* ipChip = f.panel(header, "Image_IpAddress", th.surfaceRaised, th.pill);
    at(ipChip, 596, 112, 240, 40);
    Text* ipLabel = f.text(ipChip, "Text_IpLabel", "IP", 20, th.accent, TextAnchor::MiddleCenter, true);
    at(&ipLabel->object(), 10, 0, 36, 40);
    Text* ip = f.text(ipChip, "Text_IpAddress", "", 22, th.textPrimary, TextAnchor::MiddleLeft);
    at(&ip->object(), 50, 0, 180, 40);

    Text* profile = f.text(header, "Text_Profile", "", 24, th.textSecondary, TextAnchor::UpperLeft);
    at(&profile->object(), 264, 172, 820, 70);
    // Long profiles break into lines within 820 units, ending at 1084, clear of the counters that
    // start at 1238.
    profile->setWrap(true);

    // Counters on the right, the follow button under them.
    SceneObject* counters = e.createObject("Counters", header);
    // Three columns of 150, kept 40 from the header's right edge: 1728 - 40 - 450 = 1238.
    at(counters, kW - 40 - 3 * 150, 0, 3 * 150, kHeaderH);
    Ref<Text> likes, followers, fans;
    // The button is not kept here, as the page takes only the number of likes; the two other
    // counters also pass their buttons on.
    counter(f, counters, "Button_likes", 0, 27, "点赞", likes);
    Button* followersButton = counter(f, counters, "Button_followers", 150, 20, "关注", followers);
    Button* fansButton = counter(f, counters, "Button_fans", 300, 21, "粉丝", fans);
    for (float x : {150.0f, 300.0f}) {
        SceneObject* sep = f.panel(counters, "Separator", th.outline);
        // Centred on the counters: 66 + 24 = 90, and they run from 40 to 140.
        at(sep, x, 66, 2, 48);
    }
    // The button's own picture is the fill; the outline under it shows only
    // while following (the fill is clear then).
    SceneObject* followObject = e.createObject("Button_AddUserFollow", counters);
    at(followObject, 75, 170, 300, 60);
    SceneObject* followOutline = f.panel(followObject, "Outline", th.outline, th.pill);
    rectOf(*followOutline).stretch();
    SceneObject* followInner = f.panel(followOutline, "Inner", th.surface, th.pill);
    rectOf(*followInner).stretch({2, 2, 2, 2});
    SceneObject* followFill = f.panel(followObject, "Fill", glm::vec4(0, 0, 1, 1), th.pill);
    rectOf(*followFill).stretch();
    auto* follow = followObject->addComponent<Button>();
    follow->setTargetGraphic(followFill->getComponent<Image>());
    // Scaling gives feedback without touching the fill's colour, which shows the follow state and
    // would be changed by a tint.
    follow->setTransition(Transition::Scale);
    follow->scales().highlighted = 1.04f;
    Text* followText = f.text(followObject, "Text_Follow", "关注", 26, glm::vec4(1.0f), TextAnchor::MiddleCenter, true);
    rectOf(followText->object()).stretch();

    // Tabs.
    SceneObject* tabs = e.createObject("UserVideoButtons", body);
    at(tabs, kX, kTabsY, kW, 56);
    // Text ids with their fallbacks, in tab order. The loop below indexes this list up to
    // kTabCount, so the two must grow together.
    const std::pair<int, const char*> tabTexts[] = {
        {15, "作品"}, {16, "私密"}, {17, "收藏"}, {18, "喜欢"}, {19, "观看历史"}};
    std::vector<Ref<Button>> tabButtons;
    float x = 0;
    for (int i = 0; i < UserPageController::kTabCount; ++i) {
        SceneObject* o = f.panel(tabs, "Button_UserVideo" + std::to_string(i), glm::vec4(0, 0, 0, 0), th.pill);
        auto* b = o->addComponent<Button>();
        b->setTargetGraphic(o->getComponent<Image>());
        b->setTransition(Transition::Scale);
        b->scales().highlighted = 1.05f;
        Text* t = pageLabel(f, o, "Text", tabTexts[i].first, tabTexts[i].second, 28, glm::vec4(1.0f),
                            TextAnchor::MiddleCenter, true);
        rectOf(t->object()).stretch();
        // Measured after the text is set, since the width depends on it: a label of 60 gets the
        // minimum of 140, one of 112 gets 160. The next tab starts 12 further on. Widths are not
        // measured again here if the text changes later.
        float w = std::max(140.0f, t->preferredWidth() + 48);
        at(o, x, 0, w, 56);
        x += w + 12;
        // The position in this list is the tab's number and matches the grid of the same number
        // below.
        tabButtons.emplace_back(b);
    }
    SceneObject* divider = f.panel(body, "Divider", th.outline);
    at(divider, kX, kTabsY + 62, kW, 2);

    // One grid per tab; the grid component sits above its panel so a closed tab keeps it.
    std::vector<Ref<ContentVideosUser>> grids;
    for (int i = 0; i < UserPageController::kTabCount; ++i) {
        SceneObject* holder = e.createObject("ContentVideosUser_" + std::to_string(i), body);
        rectOf(*holder).stretch();
        SceneObject* panel = e.createObject("Panel_UserVideos", holder);
        // From the grid's top to the bottom of the 1080-high page, which leaves 612 units for the
        // visible part.
        at(panel, kX, kGridY, kW, 1080 - kGridY);
        ScrollView sv = f.scrollView(panel, "Scroll View");
        rectOf(*sv.root).stretch();
        auto* grid = sv.content->object().addComponent<GridLayoutGroup>();
        grid->cellSize = kPageCell;
        grid->spacing = {24, 24};
        grid->padding = {0, 0, 0, 24};
        grid->constraintCount = 3;
        // Lets the content follow its rows so there is something to scroll: seven tiles take three
        // rows, 3 * 400 + 2 * 24 = 1248 units, about twice the visible part.
        grid->fitHeight = true;
        // The first tab has its own wording for having no works; the rest share a general one.
        Text* empty = pageLabel(f, panel, "Text_Empty", i == 0 ? 34 : 35, i == 0 ? "还没有作品" : "这里还是空的", 28,
                                th.textSecondary, TextAnchor::MiddleCenter);
        at(&empty->object(), 0, 160, kW, 60);
        empty->object().setActive(false);
        auto* list = holder->addComponent<ContentVideosUser>();
        list->Text_Empty = empty;
        // The tab's number is used directly as the page type, so the enum's values must keep the
        // order of the tabs.
        list->m_pageType = static_cast<LumoraSpace::EnumPageTypeUser>(i);
        list->ParentPanel = panel;
        // Raised by 110 from the middle, so in the 612-high panel the card spans 46 to 346 instead
        // of sitting low on the page.
        list->stateView = BuildStateView(f, panel, {0, -110});
        // Each panel starts closed, so no tab's content shows until one is opened; the list
        // component on the holder stays active meanwhile.
        panel->setActive(false);
        grids.emplace_back(list);
    }

    // Added last, when the parts it refers to have been made. Buttons and grids go in as lists
    // whose positions must agree.
    auto* page = root->addComponent<UserPageController>();
    page->Button_Back = back;
    page->UserPage = body;
    page->Button_UserImg = avatarButton;
    page->Text_UserNickname = nickname;
    page->Text_MetaId = metaId;
    page->Text_Birthday = age;
    page->Text_IpAddress = ip;
    page->Text_Profile = profile;
    page->Image_Sex = sexIcon->getComponent<Image>();
    // The male sign is at index 0 and the female sign at index 1; swapping them would change what
    // an index shows.
    page->Image_SexImgSprite = {glyphDisc("♂", th.accent, 28, 20),
                                glyphDisc("♀", glm::vec4(0.93f, 0.42f, 0.66f, 1), 28, 20)};
    page->Image_IpAddress = ipChip->getComponent<Image>();
    page->Text_likes = likes;
    page->Text_followers_num = followers;
    page->Text_fans_num = fans;
    page->Button_followers = followersButton;
    page->Button_fans = fansButton;
    page->Button_AddUserFollow = follow;
    page->Button_AddUserFollowTextInfo = followText;
    page->UserVideoButtons = tabButtons;
    page->ContentVideosUsers = grids;
    return root;
}

// Opens the signed-in user's page once the user record is in (or after three seconds without it).
class UserDemoDirector : public Component {
protected:
    void onStart() override {
        // The user poll starts by itself only in the first scene.
        if (VyrSpaceConfig::hasInstance()) VyrSpaceConfig::instance()->RefreshLocalUserInfo();
        startRoutine(Open());
    }

private:
    // Waits for the user record or the deadline, then opens either the local user's page or the
    // one named in the environment. Where something is missing it ends quietly without a page.
    Routine Open() {
        // Real time since startup, so the wait is measured against the clock.
        double until = engine().time().realtimeSinceStartup() + 3.0;
        co_await WaitUntil{[this, until] {
            // Looked up again on each check, as the configuration may not be there yet when the
            // wait begins.
            VyrSpaceConfig* c = VyrSpaceConfig::hasInstance() ? VyrSpaceConfig::instance() : nullptr;
            return (c && c->m_localUserInfo()) || engine().time().realtimeSinceStartup() > until;
        }};
        // Fetched afresh after the wait instead of trusting what the check saw; without either
        // object there is nothing to open.
        VyrSpaceConfig* c = VyrSpaceConfig::hasInstance() ? VyrSpaceConfig::instance() : nullptr;
        UserPageManager* m = UserPageManager::instance();
        if (!c || !m) co_return;
        // VYR_USER_DEMO_ID names another user whose page opens instead.
        const char* other = std::getenv("VYR_USER_DEMO_ID");
        // A variable that is set but empty counts as not set.
        if (!other || !*other) {
            // After a timeout there may be no record, and then no page opens. The second argument
            // is true for the local user's page and false for another user's below.
            if (c->m_localUserInfo()) m->OpenUserPage(c->m_localUserInfo(), true);
            co_return;
        }
        // Lives in the coroutine's frame, so the callback can fill it by reference while the
        // routine is suspended in the request.
        std::optional<std::string> reply;
        co_await LumoraSpace::VyrVideoAPI::IEGetUserInfoById(c->m_localToken(), other,
                                                             [&](int code, const std::optional<std::string>& text) {
                                                                 // Another code leaves reply empty, which the test
                                                                 // below takes as failure.
                                                                 if (code == 1) reply = text;
                                                             });
        LumoraSpace::RootData<LumoraSpace::DataUserInfo> root;
        // Two separate results must be good: the request's code above, and the code inside the
        // reply, which has a meaning only once the text has parsed. The order of the tests ensures
        // that.
        if (reply && LumoraSpace::FromJson(*reply, root) && root.code == 200)
            m->OpenUserPage(std::make_shared<LumoraSpace::DataUserInfo>(root.data), false);
    }
};

// The order counts: the shell comes first as in each scene, the main scene brings the camera that
// AddUserPages asks for, and the director comes last because it needs the manager.
void BuildUserDemo(Engine& e) {
    BuildPersistentShell(e);
    BuildMainScene(e);
    AddUserPages(e);
    e.createObject("UserDemo")->addComponent<UserDemoDirector>();
}

}  // namespace

void RegisterUserPageTemplates(Engine& e) {
    // Shared by both template functions, which run long after this one has returned; their copies
    // of the pointer keep the factory alive.
    auto factory = std::make_shared<UiFactory>(e);
    Resources& r = e.resources();
    r.registerTemplate(UserPageManager::kPageTemplate,
                       [factory](Engine&, SceneObject* parent) { return buildUserPage(*factory, parent); });
    r.registerTemplate(kTilePath, [factory](Engine&, SceneObject* parent) { return buildTile(*factory, parent); });
    // The check keeps a second call from registering the scene twice.
    if (!e.scenes().hasScene("user-demo")) e.scenes().registerScene({"user-demo", BuildUserDemo, {}});
}

void AddUserPages(Engine& e) {
    UiFactory f(e);
    // The sorting order 0 puts pages above the main screen at -2 and below the feed at 1. The
    // canvas takes the camera that is main at this moment.
    SceneObject* canvas = f.canvas("Canvas_UserPage", render::Camera::main(e), kUserPagesSortingOrder);
    SceneObject* parent = e.createObject("UserPages", canvas);
    rectOf(*parent).stretch();
    // The manager gets an object of its own outside the canvas and is told where to put the pages
    // it opens.
    SceneObject* managerObject = e.createObject("UserPageManager");
    auto* manager = managerObject->addComponent<UserPageManager>();
    manager->parentUserPage = parent;
}

}  // namespace scenes
