// Process-wide state that a test can leave behind: one reset of the process
// state puts each piece back as a new process has it, so tests shuffled and
// repeated in one executable do not see each other's leftovers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/SceneTransferStation.h"
#include "app/VyrSpaceConfig.h"
#include "ar/VyrARController.h"
#include "content/DataLocalVideoScene.h"
#include "content/DataVideoInfo.h"
#include "engine/core/ProcessState.h"
#include "engine/media/MediaSettings.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"
#include "feed/BaseContentSlide.h"
#include "service/VyrXRManager.h"
#include "support/EngineFixture.h"

namespace vyrtest {
namespace {

// Holds a table of process-wide values against the registry of reset functions. Each entry can
// dirty its value and tell whether the value is as a new process has it. The test dirties it,
// makes sure the change is noticed, dirties it again, resets the whole process state and asks once
// more. As every reset touches all registered pieces, an entry must not rely on what an earlier
// one left.
struct Piece {
    const char* owner;            // as registered with engine::ProcessState
    std::function<void()> leave;  // what a test might leave behind
    std::function<bool()> fresh;  // as a new process has it
};

// A backend that finds no classes and no activity. The test needs only its name, which differs
// from the "none" of a new process.
class NoJava : public engine::java::JavaBackend {
public:
    std::string name() const override { return "left behind"; }
    std::shared_ptr<engine::java::JavaClassImpl> findClass(const std::string&) override { return nullptr; }
    engine::java::JavaRef currentActivity() override { return nullptr; }
};

// New process-wide state needs an entry here and a reset registered under the same owner string.
// The functions capture nothing and reach the state through static accessors, so they can be
// called in any order and more than once.
std::vector<Piece> Pieces() {
    using engine::media::MediaSettings;
    using VideoSlot = app::SceneTransferStation<LumoraSpace::DataVideoInfo>;
    using LocalSlot = app::SceneTransferStation<LumoraSpace::DataLocalVideoScene>;
    return {
        {"VyrXRManager", [] { VyrSDK::VyrXRManager::Instance(); }, [] { return !VyrSDK::VyrXRManager::HasInstance(); }},
        {"VyrARController",
         [] {
             // Both functions ask Instance() anew and keep no pointer, so it does not matter
             // whether the reset clears the object or replaces it.
             VyrAR::VyrARController& ar = VyrAR::VyrARController::Instance();
             ar.m_HasInited = true;
             ar.m_KeyEventList[4] = 1;
             ar.m_VCtrlInfo.keyEventList.resize(8);
         },
         [] {
             const VyrAR::VyrARController& ar = VyrAR::VyrARController::Instance();
             return !ar.m_HasInited && ar.m_KeyEventList.empty() && ar.m_VCtrlInfo.keyEventList.empty();
         }},
        {"SceneTransferStation<DataVideoInfo>",
         [] { VideoSlot::AddData(std::make_shared<LumoraSpace::DataVideoInfo>()); },
         [] { return VideoSlot::transferData == nullptr; }},
        {"SceneTransferStation<DataLocalVideoScene>",
         [] { LocalSlot::AddData(std::make_shared<LumoraSpace::DataLocalVideoScene>()); },
         [] { return LocalSlot::transferData == nullptr; }},
        // Reading the next id takes it: fresh means the first one comes next.
        {"NextContentSlideId", [] { NextContentSlideId(), NextContentSlideId(); },
         [] { return NextContentSlideId() == 1; }},
        {"VyrSpaceConfig",
         [] {
             // Only the presence of a function is checked, so this one merely has to have the
             // right signature; the test does not call it.
             VyrSpaceConfig::DefaultUserInfoRequest() = [](std::string, LumoraSpace::RequestCallback) {
                 return engine::Routine();
             };
         },
         [] { return !VyrSpaceConfig::DefaultUserInfoRequest(); }},
        {"MediaSettings",
         [] {
             MediaSettings::current().volume = 7;
             MediaSettings::current().muted = true;
         },
         [] {
             // The start values are read from the environment again because they can differ from
             // one machine to another. Should the environment itself ask for volume 7 and muted,
             // the change could not be told from a fresh state and the test would report it.
             const MediaSettings fresh = MediaSettings::fromEnvironment();
             return MediaSettings::current().volume == fresh.volume && MediaSettings::current().muted == fresh.muted;
         }},
        {"Screen",
         [] {
             engine::Screen::setCurrentResolution(640, 480);
             engine::Screen::setBrightness(0.25f);
         },
         [] { return engine::Screen::width() == 1920 && engine::Screen::brightness() == 1.0f; }},
        {"Platform",
         [] {
             engine::Platform::setRuntime(engine::RuntimePlatform::Android);
             engine::Platform::setSdcardRoot("/tmp/left-behind");
         },
         [] { return !engine::Platform::isAndroid() && engine::Platform::sdcardRoot().empty(); }},
        {"JavaBridge", [] { engine::java::JavaBridge::setBackend(std::make_shared<NoJava>()); },
         [] { return engine::java::JavaBridge::backend()->name() == "none"; }},
    };
}

TEST(ProcessReset, PutsEveryProcessWidePieceBackAsANewProcessHasIt) {
    FreshProcessState fresh;
    const std::vector<std::string> owners = engine::ProcessState::owners();
    for (const Piece& piece : Pieces()) {
        SCOPED_TRACE(piece.owner);
        // A missing registration is reported under the owner's name, and the loop goes on to the
        // remaining pieces.
        EXPECT_NE(std::find(owners.begin(), owners.end(), piece.owner), owners.end()) << "no reset registered";
        piece.leave();
        // Shows that the check can fail at all. Without it, an entry that changes nothing would
        // pass as a working reset.
        EXPECT_FALSE(piece.fresh()) << "the test's change did not take";
        // Asking may itself change the state, so the value is dirtied anew before the reset. For
        // the slide ids, two are taken, the check takes a third, two more follow, and after the
        // reset the check must get 1.
        piece.leave();
        engine::ProcessState::resetAll();
        EXPECT_TRUE(piece.fresh()) << "left behind after the reset";
    }
}

}  // namespace
}  // namespace vyrtest
