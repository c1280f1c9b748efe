#pragma once
// The stereo display: while running, the render pass draws every camera that
// renders to the window once per eye into an eye texture and shows the two
// side by side (left eye on the left half). Each eye texture is the screen's
// size times the resolution scale, so an eye keeps the screen's aspect and is
// squeezed into its half, as glasses fed a half-width side-by-side picture
// expect. Main thread only.
namespace engine::xr {

class XRDisplaySubsystem {
public:
    bool running() const { return running_; }
    void start() { running_ = true; }
    void stop() { running_ = false; }

    float eyeTextureResolutionScale() const { return scale_; }
    // Clamped to 0.1 .. 2.
    void setEyeTextureResolutionScale(float scale);
    int eyeTextureWidth() const;
    int eyeTextureHeight() const;

    // The viewer's screen in pixels (from the screen parameters).
    void setScreenSize(int width, int height);
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }

    // Distance between the two eyes' view points, world units.
    float eyeSeparation() const { return eyeSeparation_; }
    void setEyeSeparation(float s) { eyeSeparation_ = s > 0 ? s : eyeSeparation_; }

private:
    bool running_ = false;
    float scale_ = 1.0f;
    int screenWidth_ = 1920, screenHeight_ = 1080;
    float eyeSeparation_ = 0.064f;
};

}  // namespace engine::xr
