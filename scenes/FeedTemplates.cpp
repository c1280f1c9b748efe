/*
 * Builds the short-video feed out of templates: a video page, the feed around it and a single
 * flying message. Registration only stores the builders; the feed's builder then instantiates its
 * first page by template name, so the page template must be registered before a feed is made. Each
 * builder creates the objects first and then hands them to a controller component through its
 * fields. Video frames reach the screen through sinks, either into a page's picture or into the
 * material of the panorama sphere.
 */
#include "scenes/FeedTemplates.h"

#include <string>

#include "danmu/DanMuControl.h"
#include "danmu/WebSocketClientDanmu.h"
#include "engine/core/Engine.h"
#include "engine/media/DisplaySurface.h"
#include "engine/media/MediaPlayer.h"
#include "engine/media/PlaybackBackend.h"
#include "engine/media/SphereMaterialApplier.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiFactory.h"
#include "feed/EffectPlayerIsStalledCtrl.h"
#include "feed/FeedListState.h"
#include "feed/SlideScrollView.h"
#include "feed/VideoSurfaceImage.h"
#include "feed/VyrSpacePlayer.h"
#include "feed/VyrSpacePlayerSlideCtrl.h"
#include "players/PlayerKeyBindings.h"
#include "scenes/FeedDemoScene.h"
#include "scenes/FeedPictures.h"
#include "scenes/SceneLayout.h"
#include "scenes/StateViews.h"
#include "scenes/ViewObjects.h"
#include "browse/ClassUserImg.h"

namespace scenes {

namespace {

using namespace engine;
using namespace engine::ui;
namespace pics = feedpictures;

// These names are the keys the templates are registered and instantiated under; the controller is
// given kPage too.
constexpr const char* kFeed = "VyrSpacePlayerSlide";
constexpr const char* kPage = "VyrSpacePlayerChild";
constexpr float kPageW = 1920, kPageH = 1080;
// The centre page's video frame, and the picture inside its border.
constexpr float kFrameX = 280, kFrameY = 157, kFrameW = 1360, kFrameH = 765, kFrameBorder = 6;
// With the 6 unit border this comes to a picture at (286, 163), 1348 by 753. The danmu area uses
// the same rectangle, so it follows any change to the frame.
constexpr float kPictureX = kFrameX + kFrameBorder, kPictureY = kFrameY + kFrameBorder;
constexpr float kPictureW = kFrameW - 2 * kFrameBorder, kPictureH = kFrameH - 2 * kFrameBorder;
// Danmu lane 0 lies this far below the picture's top: lane 499 (48 high) then
// clears the top by 12.
constexpr float kDanmuOriginDepth = 535;

// Fixed-size rectangle from the parent's top-left corner.
// Stacks the pages top to bottom in sibling order, each as tall as the
// viewport, so normalised position 0.5 centres the middle one.
class FeedPageStack : public LayoutGroup {
public:
    // The content grows with the number of pages: three pages in a viewport 1080 high make it 3240
    // high.
    void layoutSelf(RectTransform& self) override {
        float h = self.parentRect().height;
        self.setSizeDelta({0, h * float(object().childCount())});
    }
    // Page i hangs from the content's top edge at -h * i, so with h = 1080 the third page starts
    // at -2160. Anchors, pivot and size are all set again here, which overrides whatever a page
    // was built with.
    void layoutChildren(RectTransform& self) override {
        float h = self.parentRect().height;
        for (size_t i = 0; i < object().childCount(); ++i) {
            RectTransform& r = rectOf(*object().child(i));
            r.setAnchors({0, 1}, {1, 1});
            r.setPivot({0.5f, 1});
            r.setSizeDelta({0, h});
            r.setAnchoredPosition({0, -h * float(i)});
        }
    }
};

// Puts the video into the sphere's own material.
class MaterialTextureSink : public media::VideoTextureSink {
public:
    // The material is shared with the sphere's renderer, so a texture set here is the one the
    // sphere draws.
    explicit MaterialTextureSink(render::MaterialPtr m) : material_(std::move(m)) {}
    void upload(const media::VideoImage& image) override {
        // An empty frame is skipped and the material keeps the picture it had.
        if (image.empty()) return;
        // Once there is a texture, later frames refill that same object, so others holding a
        // pointer to it see the new picture as well.
        if (render::TexturePtr t = material_->mainTexture()) t->setPixels(image.width, image.height, image.rgba);
        else material_->setMainTexture(render::Texture::fromPixels(image.width, image.height, image.rgba));
    }
    render::TexturePtr pictureTexture() override {
        // The caller gets a texture even before the first frame: a small one is made and put into
        // the material at once, and a later upload() goes into that same one.
        if (!material_->mainTexture()) material_->setMainTexture(render::Texture::create(2, 2));
        return material_->mainTexture();
    }

private:
    render::MaterialPtr material_;
};

// Forwards to a picture component for as long as it lives.
class PictureSink : public media::VideoTextureSink {
public:
    explicit PictureSink(VideoSurfaceImage* image) : image_(image) {}
    void upload(const media::VideoImage& frame) override {
        if (VideoSurfaceImage* i = image_.get()) i->upload(frame);
    }
    // Gives null once the picture component is gone, so a caller has to allow for that.
    render::TexturePtr pictureTexture() override {
        VideoSurfaceImage* i = image_.get();
        return i ? i->pictureTexture() : nullptr;
    }

private:
    // A Ref and not a plain pointer: the display surface shares ownership of this sink and may
    // still hold it after the component is destroyed.
    Ref<VideoSurfaceImage> image_;
};

// Makes a round button from a disc with an icon inside. The icon is inset by 24% on each side, so
// a button of 96 holds an icon of about 50. The icon, not the disc, is the button's target
// graphic.
Button* iconButton(UiFactory& f, SceneObject* parent, const std::string& name, SpritePtr icon, float x, float y,
                   float size, glm::vec4 background) {
    SceneObject* o = f.panel(parent, name, background);
    o->getComponent<Image>()->setSprite(f.theme().disc);
    at(o, x, y, size, size);
    SceneObject* iconObject = f.panel(o, "Icon", glm::vec4(1.0f));
    iconObject->getComponent<Image>()->setSprite(std::move(icon));
    iconObject->getComponent<Image>()->setType(ImageType::Simple);
    rectOf(*iconObject).stretch(glm::vec4(size * 0.24f));
    auto* b = o->addComponent<Button>();
    b->setTargetGraphic(iconObject->getComponent<Image>());
    b->setTransition(Transition::Scale);
    return b;
}

// Builds one feed page: the media player, the framed picture with its stall rings and badge, and
// the controls under ViewUI. Positions are in the 1920 by 1080 page, measured from its top left,
// and most derive from the frame's fx, fy, fw and fh, so the controls move with the frame. The
// VyrSpacePlayer component comes last because its fields point at everything made before it.
SceneObject* buildPage(Engine& e, SceneObject* parent, const PlaybackBackendFactory& backends) {
    UiFactory f(e);
    const Theme& th = f.theme();
    SceneObject* page = e.createObject("VyrSpacePlayerChild", parent);
    // The design size; inside a FeedPageStack, layoutChildren replaces it with the full width and
    // the viewport's height.
    rectOf(*page).setSizeDelta({kPageW, kPageH});

    SceneObject* playerObject = e.createObject("VideoPlayer", page);
    // An empty factory means the player is created with a null backend.
    auto* mp = playerObject->addComponent<media::MediaPlayer>(backends ? backends(e) : nullptr);

    const float fx = kFrameX, fy = kFrameY, fw = kFrameW, fh = kFrameH;
    SceneObject* frame = f.panel(page, "Frame", glm::vec4(0, 0, 0, 1), th.card);
    at(frame, fx, fy, fw, fh);
    SceneObject* displayObject = e.createObject("DisplayVideo", frame);
    rectOf(*displayObject).stretch(glm::vec4(kFrameBorder));
    auto* display = displayObject->addComponent<media::DisplaySurface>();
    display->setPlayer(mp);
    display->setSurfaceSize(fw, fh);
    SceneObject* picture = e.createObject("Picture", displayObject);
    auto* image = picture->addComponent<VideoSurfaceImage>();
    // The picture must not catch pointer hits, or it would stand between a drag and the scroll
    // view.
    image->setRaycastTarget(false);
    // Frames travel from the display surface through this sink into the picture component.
    display->setTarget(std::make_shared<PictureSink>(image));

    // Stall indicator: three rings filling in turn, each pulsing on its own
    // copy of the pulse material.
    auto stallPulse = std::make_shared<render::Material>("UI/StallPulse");
    stallPulse->setFloat("_AlphaLX", 0);
    stallPulse->setFloat("_AlphaRX", 0);
    SceneObject* stalled = e.createObject("obj_IsStalled", frame);
    rectOf(*stalled).place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {180, 48});
    for (int i = 0; i < 3; ++i) {
        SceneObject* ring = f.panel(stalled, "Stall" + std::to_string(i), th.accent);
        Image* img = ring->getComponent<Image>();
        img->setSprite(th.disc);
        img->setType(ImageType::Filled);
        img->setFillMethod(FillMethod::Radial360);
        img->setFillAmount(0);
        // The rings start at x 6, 68 and 130, and the last ends at 178, just inside the row's
        // width of 180.
        at(ring, 6 + i * 62.0f, 0, 48, 48);
        ring->addComponent<EffectPlayerIsStalledCtrl>()->materialTemplate = stallPulse;
    }
    stalled->setActive(false);

    SceneObject* badge = e.createObject("Image_VideoFormatType", frame);
    at(badge, 28, 28, 112, 48);
    auto* badgeImg = badge->addComponent<Image>();
    // There is no sprite yet, so zero alpha keeps the empty image from showing as a block.
    badgeImg->setColor({0, 0, 0, 0});

    SceneObject* viewUI = e.createObject("ViewUI", page);
    rectOf(*viewUI).stretch();
    SceneObject* shade = f.panel(viewUI, "Shade", glm::vec4(0, 0, 0, 0.55f));
    // Inset by the frame's border: it runs from y 706 to 916 and is 1348 wide, exactly the lower
    // part of the picture.
    at(shade, fx + 6, fy + fh - 216, fw - 12, 210);

    // The author's picture replaces the round placeholder once it is in.
    SceneObject* avatarObject = f.panel(viewUI, "Button_UserImg", glm::vec4(1.0f));
    avatarObject->getComponent<Image>()->setSprite(pics::AvatarSilhouette());
    at(avatarObject, fx + 32, fy + fh - 196, 72, 72);
    auto* avatar = avatarObject->addComponent<Button>();
    avatar->setTargetGraphic(avatarObject->getComponent<Image>());
    avatarObject->addComponent<ClassUserImg>();
    Text* name = f.text(viewUI, "Text_UserName", "", 28, th.textPrimary, TextAnchor::MiddleLeft, true);
    at(&name->object(), fx + 122, fy + fh - 192, 600, 36);
    Text* created = f.text(viewUI, "Text_Createtime", "", 20, th.textSecondary, TextAnchor::MiddleLeft);
    at(&created->object(), fx + 122, fy + fh - 156, 400, 28);
    Text* title = f.text(viewUI, "Text_VideoTitle", "", 30, th.textPrimary, TextAnchor::MiddleLeft);
    at(&title->object(), fx + 32, fy + fh - 112, fw - 64, 40);

    Button* play = iconButton(f, viewUI, "Button_PlayVideo", pics::PauseIcon(), fx + 28, fy + fh - 64, 48, th.accent);
    Slider* slider = f.slider(viewUI, "Slider_PlayProgress", 0);
    // The slider spans x 376 to 1396, between the play button, which ends at 356, and the time
    // text, which begins at 1408.
    at(&slider->object(), fx + 96, fy + fh - 60, fw - 340, 40);
    // Track and fill on the middle line: the player sets their height (10, 20 on hover).
    for (const char* part : {"Background", "Fill Area"}) {
        // Both names have to be children that the factory's slider creates, because the result of
        // find is dereferenced.
        RectTransform& r = rectOf(*slider->object().find(part));
        // With both vertical anchors at the middle, the size delta's y is the height itself, so
        // changing it later keeps the bar centred.
        r.setAnchors({0, 0.5f}, {1, 0.5f});
        r.setSizeDelta({0, 10});
        r.setAnchoredPosition({0, 0});
    }
    Text* time = f.text(viewUI, "Text_PlayTimeDuration", "00:00 / 00:00", 24, th.textSecondary,
                        TextAnchor::MiddleRight);
    at(&time->object(), fx + fw - 232, fy + fh - 60, 200, 40);

    const float cx = fx + fw + 44;
    Button* like = iconButton(f, viewUI, "Button_VideoLikes", pics::HeartOutline(), cx, 500, 96, th.surfaceRaised);
    Text* likes = f.text(viewUI, "Text_VideoLikes", "0", 26, th.textPrimary, TextAnchor::MiddleCenter, true);
    // The label is 156 wide and starts 30 left of the button, which puts both centres at x 1732.
    at(&likes->object(), cx - 30, 604, 156, 36);
    Button* download = iconButton(f, viewUI, "Button_VideoDownload", pics::DownloadIcon(), cx, 672, 96,
                                  th.surfaceRaised);
    SceneObject* progress = f.panel(viewUI, "Image_DownloadProgress", th.accent);
    Image* progressImg = progress->getComponent<Image>();
    progressImg->setSprite(th.disc);
    progressImg->setType(ImageType::Filled);
    progressImg->setFillMethod(FillMethod::Radial360);
    // Larger than the download button by 6 on every side, so a rim of the ring shows around it.
    at(progress, cx - 6, 666, 108, 108);
    // Under the ring, so it hides with it.
    Text* progressText = f.text(progress, "Text_DownloadProgress", "", 22, th.textSecondary, TextAnchor::MiddleCenter);
    rectOf(progressText->object()).place({0.5f, 0}, {0.5f, 1}, {0, -6}, {156, 32});

    Text* hint = f.text(viewUI, "Text_Hint", "", 28, th.textPrimary, TextAnchor::MiddleCenter);
    at(&hint->object(), fx, fy + fh / 2 + 40, fw, 40);

    auto* player = page->addComponent<VyrSpacePlayer>();
    player->DisplayVideo = display;
    player->ViewUI = viewUI;
    player->Button_PlayVideo = play;
    // Order matters in these sprite lists, as the player picks from them by position. The first
    // entry here, the pause icon, is also the one the button was built with.
    player->videoPlayPauseSprite = {pics::PauseIcon(), pics::PlayIcon()};
    player->Slider_PlayProgress = slider;
    player->Text_PlayTimeDuration = time;
    player->Text_Hint = hint;
    player->Text_UserName = name;
    player->Button_UserImg = avatar;
    player->Text_VideoTitle = title;
    player->Text_Createtime = created;
    player->Image_VideoFormatType = badgeImg;
    // The 3D badge comes first and the 360° badge second.
    player->SpriteVideoFormatTypes = {pics::Badge("3D", th.accent), pics::Badge("360°", {0.22f, 0.70f, 0.62f, 1.0f})};
    player->Button_VideoDownload = download;
    player->Image_DownloadProgress = progressImg;
    player->Text_DownloadProgress = progressText;
    player->Button_VideoLikes = like;
    player->Text_VideoLikes = likes;
    // Outline first, matching the icon the like button starts with, then the filled heart.
    player->SpriteVideoLikes = {pics::HeartOutline(), pics::HeartFilled()};
    player->obj_IsStalled = stalled;
    return page;
}

// Builds the whole feed under one root: the canvas with its scrolling pages, the state card, the
// desktop buttons, the danmu area, and the sphere with its own camera and overlay canvas. The
// controller is added near the end, once the objects it refers to exist, and the drag callbacks
// and keys are connected after its fields are filled.
SceneObject* buildFeed(Engine& e, SceneObject* parent, const PlaybackBackendFactory& backends) {
    UiFactory f(e);
    const Theme& th = f.theme();
    SceneObject* root = e.createObject(kFeed, parent);
    // Looked up once and given to both canvases, so the scene's main camera has to exist before
    // the feed is instantiated; one made main later is not picked up.
    render::Camera* main = render::Camera::main(e);

    SceneObject* canvasObject = f.canvas("Canvas_PlayerSlide", main, kFeedSortingOrder);
    // The factory call takes no parent, so the canvas is moved under the feed's root here.
    canvasObject->setParent(root, false);
    SceneObject* bg = f.panel(canvasObject, "Background", th.background);
    rectOf(*bg).stretch();

    ScrollView sv = f.scrollView(canvasObject, "Scroll View");
    rectOf(*sv.root).stretch();
    // Unrestricted lets the content be pulled past its ends without being clamped or springing
    // back, which would work against the position the feed sets.
    sv.scrollRect->movementType = MovementType::Unrestricted;
    sv.scrollRect->inertia = false;  // the feed drives the position once the finger lets go
    // Sizes the content and places the pages whenever layout runs, so pages can be added or
    // reordered without setting positions by hand.
    sv.content->object().addComponent<FeedPageStack>();
    auto* adapter = sv.root->addComponent<SlideScrollView>();
    adapter->scrollRect = sv.scrollRect;
    // Made through the template name and not by calling buildPage, so the first page comes from
    // the same builder as any other made from kPage.
    SceneObject* first = e.resources().instantiate(kPage, &sv.content->object());

    // While the feed has nothing to play: its state card on a backdrop over
    // the empty players, below the buttons.
    SceneObject* backdrop = f.panel(canvasObject, "Panel_Backdrop", th.background);
    rectOf(*backdrop).stretch();
    // Lets drags through to the scroll view underneath while the backdrop is up.
    backdrop->getComponent<Image>()->setRaycastTarget(false);
    backdrop->setActive(false);
    ListStateView* stateView = BuildStateView(f, canvasObject);

    // Previous and next, for desktop use (the device's controller menu replaces them). The
    // back button stays out of the group: the BACK key presses it, which a hidden button ignores.
    Button* back = f.button(canvasObject, "Button_Back", "←", false);
    at(&back->object(), 48, 48, 96, 64);
    SceneObject* buttons = e.createObject("VideoViewUIButtons", canvasObject);
    rectOf(*buttons).stretch();
    Button* last = f.button(buttons, "Button_VideoLast", "▲", false);
    // The two buttons cover y 440 to 640 with a gap of 24, centred on 540, the middle of a canvas
    // 1080 high.
    at(&last->object(), 92, 440, 96, 88);
    Button* next = f.button(buttons, "Button_VideoNext", "▼", false);
    at(&next->object(), 92, 552, 96, 88);

    // Danmu fly over the centre video's picture, clipped to it: from x 960 (the
    // right edge, so they enter from outside) leftward, on lanes 0 to 499
    // above a line just over the caption.
    SceneObject* danmuArea = e.createObject("DanmuArea", canvasObject);
    RectTransform& danmuRect = at(danmuArea, kPictureX, kPictureY, kPictureW, kPictureH);
    // The pivot becomes the origin for the messages. It lies 1348 - 960 = 388 from the left edge,
    // so x = 960 falls on the right edge, and 535 below the top, or 218 above the bottom.
    danmuRect.setPivot({(kPictureW - 960) / kPictureW, (kPictureH - kDanmuOriginDepth) / kPictureH});
    // Changing the pivot alone would shift the rectangle, so the position is set to where the new
    // pivot belongs: (286 + 388, -163 - 535) = (674, -698). The area then covers the picture
    // exactly.
    danmuRect.setAnchoredPosition({kPictureX + kPictureW * danmuRect.pivot().x,
                                   -kPictureY - kPictureH * (1 - danmuRect.pivot().y)});
    danmuArea->addComponent<RectMask>();
    auto* danmu = danmuArea->addComponent<WebSocketClientDanmu>();

    // A panoramic video: the sphere around the feed's own camera, which turns
    // with the main camera and draws only the sphere into the picture that
    // the overlay canvas shows over the whole view (in front of the feed, or
    // behind it while the feed's controls are up). Both go with the sphere.
    SceneObject* sphereObject = e.createObject("VRSphere", root);
    sphereObject->setLayer(kFeedPanoramaLayer);
    auto* mr = sphereObject->addComponent<render::MeshRenderer>();
    // The faces point inwards because the camera, a child of the sphere, looks at them from its
    // centre.
    mr->setMesh(render::Mesh::insideOutSphere(50.0f));
    auto* sphere = sphereObject->addComponent<media::SphereMaterialApplier>();
    sphere->setTarget(std::make_shared<MaterialTextureSink>(mr->material()));
    // One render target ties the two halves together: CameraVR draws into it and the RawImage on
    // CanvasVR shows it, so both must be given this same texture.
    render::TexturePtr sphereView = render::Texture::createRenderTarget(1600, 900);
    SceneObject* camObject = e.createObject("CameraVR", sphereObject);
    auto* cameraVR = camObject->addComponent<render::Camera>();
    cameraVR->setCullingMask(1u << kFeedPanoramaLayer);
    cameraVR->setDepth(-1);  // before the main camera, which shows its picture
    cameraVR->setFieldOfView(75);
    cameraVR->setTargetTexture(sphereView);
    cameraVR->setBackgroundColor({0, 0, 0, 1});
    // CameraVR is a child, so while the sphere is off the panorama is not rendered either.
    sphereObject->setActive(false);

    SceneObject* vrObject = f.canvas("CanvasVR", main, 2);
    vrObject->setParent(root, false);
    SceneObject* vrView = e.createObject("RawImage_VRView", vrObject);
    rectOf(*vrView).stretch();
    auto* vrRaw = vrView->addComponent<RawImage>();
    vrRaw->setTexture(sphereView);
    // The picture fills the canvas, so it must not take hits meant for the controls or the feed.
    vrRaw->setRaycastTarget(false);
    Button* exitFullscreen = f.button(vrObject, "Button_ExitFullscreen", "360°", true);
    rectOf(exitFullscreen->object()).place({0.5f, 1}, {0.5f, 1}, {0, -36}, {160, 56});
    vrObject->setActive(false);

    auto* feed = canvasObject->addComponent<VyrSpacePlayerSlideCtrl>();
    auto* listState = canvasObject->addComponent<FeedListState>();
    listState->stateView = stateView;
    listState->Panel_Backdrop = backdrop;
    // The back button is left out, so an empty feed can still be left.
    listState->hiddenWhileShown = {&last->object(), &next->object()};
    feed->parentVyrSpacePlayerSlide = root;
    feed->viewMode = CurrentViewMode();
    feed->m_Content = &sv.content->object();
    feed->objContentSlideChild = first;
    feed->objContentSlideChildTemplate = kPage;
    feed->SetScrollRect(adapter);
    feed->VideoViewUIButtons = buttons;
    feed->Button_VideoLast = last;
    feed->Button_VideoNext = next;
    feed->Button_Back = back;
    feed->Button_ExitFullscreen = exitFullscreen;
    feed->m_WebSocketClientDanmu = danmu;
    // The two components refer to each other. The danmu client was created first, so its side of
    // the link can only be set now.
    danmu->m_VyrSpacePlayerSlideCtrl = feed;
    feed->VRSphere = sphere;
    feed->CanvasVR = vrObject->getComponent<Canvas>();
    feed->CameraVR = cameraVR;
    auto flat = std::make_shared<render::Material>("Video/Flat");
    auto sideBySide = std::make_shared<render::Material>("Video/SideBySide");
    sideBySide->setMainTextureScale({0.5f, 1.0f});  // the left eye
    // Flat is at index 0 and side by side at index 1, the same order as the default pictures
    // below. The second material's half-width scale shows one 160 wide eye of the 320 wide default
    // picture.
    feed->RenderMt = {flat, sideBySide};
    feed->PlayerDefaultTextures = {pics::DefaultPicture(false), pics::DefaultPicture(true)};
    // The callbacks sit on the scroll view's adapter and could run after the controller is
    // destroyed. The Ref then gives null and the drag is ignored, where a captured plain pointer
    // would dangle.
    Ref<VyrSpacePlayerSlideCtrl> feedRef(feed);
    adapter->beginDrag = [feedRef](glm::vec2 p) {
        if (auto* s = feedRef.get()) s->OnBeginDrag(p);
    };
    adapter->drag = [feedRef](glm::vec2 p) {
        if (auto* s = feedRef.get()) s->OnDrag(p);
    };
    adapter->endDrag = [feedRef](glm::vec2 p) {
        if (auto* s = feedRef.get()) s->OnEndDrag(p);
    };
    AttachFeedKeys(*feed, sv.scrollRect);
    return root;
}

// background: one sprite for every item, so that all of them draw from one
// atlas copy and a screen of danmu batches into a few draw calls.
SceneObject* buildDanmu(Engine& e, SceneObject* parent, const SpritePtr& background) {
    UiFactory f(e);
    SceneObject* item = f.panel(parent, "Danmu", glm::vec4(0.2f, 0.2f, 0.2f, 0.6f), background);
    // Messages pass over the video, so they must not catch touches meant for the feed.
    item->getComponent<Image>()->setRaycastTarget(false);
    RectTransform& r = rectOf(*item);
    // The pivot is the middle of the left edge, so an item placed at x 960 begins right at the
    // clip edge, and a change of width extends it to the right only.
    r.setPivot({0, 0.5f});
    // The height of 48 is the one kDanmuOriginDepth counts on: 535 - 499 - 24 leaves the 12 above
    // the top lane. Change the two together.
    r.setSizeDelta({200, 48});
    Text* text = f.text(item, "Text_Danmu", "", 26, glm::vec4(1.0f), TextAnchor::MiddleCenter, true);
    rectOf(text->object()).stretch();
    auto* control = item->addComponent<DanMuControl>();
    control->m_Image = item->getComponent<Image>();
    control->Text_Danmu = text;
    return item;
}

}  // namespace

// Each builder keeps its own copy of the backend factory, so the caller's may go away after this
// call, but anything the factory refers to must live as long as the templates.
void RegisterFeedTemplates(Engine& e, PlaybackBackendFactory backends) {
    e.resources().registerTemplate(kPage, [backends](Engine& en, SceneObject* parent) {
        return buildPage(en, parent, backends);
    });
    e.resources().registerTemplate(kFeed, [backends](Engine& en, SceneObject* parent) {
        return buildFeed(en, parent, backends);
    });
    // Fetched once, outside the builder, so that all items hold the same sprite.
    SpritePtr danmuBackground = UiFactory(e).theme().pill;
    e.resources().registerTemplate("Danmu", [danmuBackground](Engine& en, SceneObject* parent) {
        return buildDanmu(en, parent, danmuBackground);
    });
    // The check keeps a repeated call on the same engine from registering the scene a second time.
    if (!e.scenes().hasScene("feed-demo")) e.scenes().registerScene({"feed-demo", BuildFeedDemo, {}});
}

}  // namespace scenes
