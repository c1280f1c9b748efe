#pragma once
// The local player's track menu: the open file's audio tracks and subtitle
// tracks (embedded ones, and subtitle files found beside it, added when it
// opens), one button each plus "Off" for subtitles. A choice is remembered
// for the file and applied again when it opens. Subtitles of a mono picture
// are drawn by the player into the picture; for a stereo picture, whose
// halves would cut them apart, the line is shown by Text_SubtitleLine over
// the video, the same for both eyes, at the video surface's depth.
// Main thread only; the folder is read on a worker.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "local/LibraryStore.h"
#include "local/LocalSubtitles.h"
#include "local/VyrPlayerUIManager.h"

class LocalTrackMenu : public engine::Component {
public:
    engine::Ref<VyrPlayerUIManager> vyrPlayerUIManager;
    engine::Ref<engine::ui::Button> Button_Tracks;
    engine::Ref<engine::SceneObject> Panel_Tracks;
    // Option buttons are made under these.
    engine::Ref<engine::SceneObject> Content_Audio;
    engine::Ref<engine::SceneObject> Content_Subtitles;
    engine::Ref<engine::ui::Text> Text_TrackNote;  // refused subtitle files
    engine::Ref<engine::ui::Text> Text_SubtitleLine;

    static constexpr float kOptionHeight = 60, kOptionGap = 8;

    void OnClickTracks();
    void SelectAudio(const std::string& id);
    void SelectSubtitle(const std::string& id);
    // "English (en)", "Track 2", the file's name for an added one.
    static std::string Label(const engine::media::MediaTrack& t);
    const SubtitleScan& lastScan() const { return scan_; }

protected:
    void onCreate() override;
    void onUpdate() override;

private:
    engine::Routine IEAddSubtitleFiles(std::string url);
    void Rebuild();
    void ApplyRemembered();
    void Remember(engine::media::TrackKind kind, const std::string& id);

    std::string url_;
    std::uint64_t shownVersion_ = 0;
    bool remembersApplied_ = false;
    int inPicture_ = -1;  // last setting sent: -1 none yet
    SubtitleScan scan_;
    std::vector<std::string> addedNames_;  // file names of the subtitle files added, in order
    engine::RoutineHandle adding_;
    std::shared_ptr<LibraryStore> store_;
};
