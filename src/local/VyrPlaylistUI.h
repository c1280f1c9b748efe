#pragma once
// The playlist panel of the local player screen: a scrolling grid with one
// entry per video file of the library, created a few at a time and only as
// the wearer scrolls (four up front, then one per 0.2 s while the list rests
// in its lower half). Hiding the panel pauses the filling; showing it again
// goes on where it stopped. Main thread only.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

class VyrPlaylistUI : public engine::Component {
public:
    static constexpr int kEntriesUpFront = 4;
    static constexpr double kFillInterval = 0.2;

    engine::Ref<engine::ui::ScrollRect> ScrollView_Playlist;
    engine::Ref<engine::ui::GridLayoutGroup> ContentPlaylist;
    engine::Ref<engine::ui::Button> Button_ClosePlaylist;
    // Optional: says the folders are being scanned, or that they hold no video.
    engine::Ref<engine::ui::Text> Text_Status;
    std::string statusScanning = "Scanning for videos…";
    std::string statusEmpty = "No videos on this device";
    std::string statusLookedIn = "Looked in:";  // followed by the scanned folders

    std::vector<std::string> ListPlaylistUrl;
    bool isPointerEnter = false;

    void LoadPlaylist();
    void OnClickButtonClosePlaylist();
    bool IsLoadOver() const { return IsLoadOver_; }
    int loadIndex() const { return loadIndex_; }

protected:
    void onCreate() override;
    void onEnable() override;
    void onStart() override;

private:
    engine::Routine IELoadPlaylistFormLocal();
    void ShowStatus(const std::string* text);

    bool templateChecked_ = false;
    int loadIndex_ = 0;
    bool IsLoadOver_ = false;
    engine::RoutineHandle fillRoutine_;
};
