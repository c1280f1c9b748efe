// The AR client bridge against the desktop libar_client: neutral answers
// until the SDK starts, one poll per frame, key maps that live one poll, and
// a key-event count the list cannot hold.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>

#include "ar/VyrARController.h"
#include "ar/ZorControllerScript.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Platform.h"
#include "sim/device/DeviceCore.h"
#include "sim/device/SimJavaBackend.h"
#include "support/EngineFixture.h"

namespace {

using namespace VyrAR;

// The library's feeding side, opened by the same path as the bridge.
struct Feed {
    // Never closed, so the library and its state stay loaded for the whole test process.
    void* handle;
    void (*setTouch)(float, float, std::int32_t);
    void (*pushKey)(std::int32_t, std::int32_t);
    void (*setConnected)(bool);
    void (*setReportedCount)(std::int32_t);
    bool (*isInited)();
    void (*reset)();

    // The variable is set before the library is opened, so that the bridge resolves to the same
    // file. Opening one file twice in a process yields the same loaded library, and therefore what
    // is fed through these pointers is what the bridge polls.
    Feed() {
        static const std::string path = VYR_BINARY_DIR "/bin/libar_client.so";
        setenv("VYR_AR_CLIENT_LIB", path.c_str(), 1);
        // RTLD_NOW makes an unresolved symbol fail here, with a message from `dlerror`, instead of
        // at the first call. RTLD_LOCAL keeps the symbols out of the global scope, so they are
        // reached through the handle.
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) throw std::runtime_error(dlerror());
        setTouch = reinterpret_cast<decltype(setTouch)>(dlsym(handle, "VyrSimArSetVirtualTouch"));
        pushKey = reinterpret_cast<decltype(pushKey)>(dlsym(handle, "VyrSimArPushVirtualKey"));
        setConnected = reinterpret_cast<decltype(setConnected)>(dlsym(handle, "VyrSimArSetControllerConnected"));
        setReportedCount = reinterpret_cast<decltype(setReportedCount)>(dlsym(handle, "VyrSimArSetReportedCount"));
        isInited = reinterpret_cast<decltype(isInited)>(dlsym(handle, "VyrSimArIsInited"));
        reset = reinterpret_cast<decltype(reset)>(dlsym(handle, "VyrSimArReset"));
    }
};

Feed& feed() {
    // Opened on first use and shared by all tests. If the constructor throws, the static stays
    // uninitialised and the next call tries again.
    static Feed f;
    return f;
}

// An SDK whose InitARSDK answers a fixed code.
class FailingSdk : public engine::java::JavaBackend {
    // Serves as both the SDK client and the current activity. Any method other than InitARSDK ends
    // in `noSuchMethod`, so an unexpected call does not pass unnoticed.
    class Client : public engine::java::JavaObject {
    public:
        Client() : JavaObject("com.vyr.ar.client.ARClient") {}

    protected:
        engine::java::Value invoke(const std::string& m, const engine::java::Args& a) override {
            if (m == "InitARSDK") return std::int32_t(7);
            noSuchMethod(m, a);
        }
    };
    // Only construction works; static fields and static calls throw.
    class Clazz : public engine::java::JavaClassImpl {
        engine::java::Value staticField(const std::string&) override { throw engine::java::JavaError("none"); }
        engine::java::Value callStatic(const std::string&, const engine::java::Args&) override {
            throw engine::java::JavaError("none");
        }
        engine::java::JavaRef construct(const engine::java::Args&) override { return std::make_shared<Client>(); }
    };

public:
    std::string name() const override { return "failing"; }
    // Every class name gets the same answer, so the bridge finds a client whatever it asks for.
    std::shared_ptr<engine::java::JavaClassImpl> findClass(const std::string&) override {
        return std::make_shared<Clazz>();
    }
    engine::java::JavaRef currentActivity() override { return std::make_shared<Client>(); }
};

class ARBridge : public vyrtest::EngineTest {
protected:
    // One instance for the whole process: whatever a test leaves in it would be seen by the next,
    // which is why the destructor below puts it back.
    VyrARController& ar = VyrARController::Instance();
    std::shared_ptr<vyrsim::DeviceCore> core = std::make_shared<vyrsim::DeviceCore>(vyrsim::DeviceConfig{});
    std::vector<std::string> reports;

    // The first call of `feed()` also sets the library path, so it happens before any test calls
    // `Init`.
    ARBridge() {
        feed().reset();
        core->setSink([this](const std::string& l) { reports.push_back(l); });
    }
    ~ARBridge() override {
        {
            // Held just around `Destroy`, which has to run as on the device to shut down what
            // `start()` set up.
            engine::ScopedRuntime android(engine::RuntimePlatform::Android);
            ar.Destroy();
        }
        // The next test must not begin with a client object that belongs to this test's Java
        // backend.
        ar.m_ClientObject = nullptr;
        feed().reset();
    }
    // Starts the SDK as on the device.
    void start() {
        // Both scopes end when this method returns. Later `Update` calls and queries in the tests
        // therefore run off the device and without a Java backend, and need only the library.
        engine::ScopedRuntime android(engine::RuntimePlatform::Android);
        engine::java::ScopedJavaBackend sdk(std::make_shared<vyrsim::SimJavaBackend>(core));
        // A failed ASSERT leaves only this method, not the calling test, which would carry on with
        // an uninitialised bridge.
        ASSERT_EQ(ar.Init(), 0);
    }
};

TEST_F(ARBridge, EveryQueryIsNeutralBeforeTheSdkStarts) {
    EXPECT_EQ(ar.Init(), -1);  // off the device
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Ovrin RUN HERE res: -1, HasInit: False"));
    EXPECT_FALSE(ar.IsARReady());
    ar.Update();
    // Values no neutral answer would produce, so finding them unchanged shows that the queries did
    // not write to the arrays at all.
    std::array<float, 2> touch{7, 8};
    std::array<float, 4> quat{9, 9, 9, 9};
    std::array<float, 3> pos{9, 9, 9};
    EXPECT_EQ(ar.GetVirtualControllerTouch(touch), ZorAction::Up);
    EXPECT_EQ(ar.GetCtrlTouch(touch), ZorAction::Up);
    EXPECT_EQ(touch, (std::array<float, 2>{7, 8}));
    EXPECT_FALSE(ar.GetVCtrlKeyDown(int(ZorKey::Enter)));
    EXPECT_FALSE(ar.GetVCtrlKeyUp(int(ZorKey::Enter)));
    EXPECT_EQ(ar.GetVCtrlKey(int(ZorKey::Enter)), ZorAction::Up);
    EXPECT_FALSE(ar.IsControllerConnected());
    EXPECT_EQ(ar.GetControllerHandPos(), 0);
    ar.GetHeadTrackerRotPos(quat, pos);
    ar.GetControllerRotPos(quat, pos);
    EXPECT_EQ(quat, (std::array<float, 4>{9, 9, 9, 9}));
    EXPECT_FALSE(feed().isInited());  // off the device the library is not started
}

TEST_F(ARBridge, AFailedInitLeavesTheBridgeUninitialisedButStartsTheLibrary) {
    engine::ScopedRuntime android(engine::RuntimePlatform::Android);
    engine::java::ScopedJavaBackend sdk(std::make_shared<FailingSdk>());
    EXPECT_EQ(ar.Init(), 7);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Ovrin RUN HERE res: 7, HasInit: False"));
    EXPECT_TRUE(feed().isInited());  // InitOvrin runs whatever InitARSDK said
    // The library is running and has a touch to offer, but an uninitialised bridge does not poll
    // it: the query still answers Up and leaves the array as it was.
    feed().setTouch(0.5f, 0.5f, int(ZorAction::Down));
    ar.Update();
    std::array<float, 2> touch{1, 2};
    EXPECT_EQ(ar.GetVirtualControllerTouch(touch), ZorAction::Up);
    EXPECT_EQ(touch, (std::array<float, 2>{1, 2}));
}

TEST_F(ARBridge, APollMapsKeysForThatFrameOnly) {
    start();
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Ovrin RUN HERE res: 0, HasInit: True"));
    EXPECT_EQ(reports.front(), R"({"op":"InitARSDK","result":0})");
    // Events wait in the library until the next `Update` takes them over, so they are pushed
    // before it.
    feed().pushKey(int(ZorKey::Enter), int(ZorAction::Down));
    feed().pushKey(int(ZorKey::Back), int(ZorAction::Up));
    ar.Update();
    EXPECT_TRUE(ar.GetVCtrlKeyDown(int(ZorKey::Enter)));
    EXPECT_TRUE(ar.GetVCtrlKeyUp(int(ZorKey::Back)));
    EXPECT_FALSE(ar.GetVCtrlKeyUp(int(ZorKey::Enter)));
    // A key without an event in this poll also reads as Up. Only `GetVCtrlKeyUp` tells a release
    // from a key that was not touched.
    EXPECT_EQ(ar.GetVCtrlKey(int(ZorKey::Home)), ZorAction::Up);
    EXPECT_TRUE(ar.GetControllerKeyDown(int(ZorKey::Enter)));  // the virtual controller's
    // The hand controller is looked up separately and does not see keys of the virtual one.
    EXPECT_FALSE(ar.GetCtrlKeyDown(int(ZorKey::Enter)));

    // Nothing was pushed, so this poll empties the list and both maps; a press is seen for exactly
    // one `Update`.
    ar.Update();  // n == 0
    EXPECT_TRUE(ar.m_KeyEventList.empty());
    EXPECT_FALSE(ar.GetVCtrlKeyDown(int(ZorKey::Enter)));
    EXPECT_FALSE(ar.GetVCtrlKeyUp(int(ZorKey::Back)));
}

TEST_F(ARBridge, TouchComesFromTheVirtualControllerAndTheHandControllerKeepsItsLastState) {
    start();
    feed().setTouch(0.25f, 0.75f, int(ZorAction::Move));
    ar.Update();
    std::array<float, 2> touch{};
    EXPECT_EQ(ar.GetVirtualControllerTouch(touch), ZorAction::Move);
    EXPECT_EQ(touch, (std::array<float, 2>{0.25f, 0.75f}));
    EXPECT_EQ(ar.GetCtrlTouch(touch), ZorAction::Up);  // not connected
    EXPECT_FALSE(ar.IsControllerConnected());
    // The change reaches the bridge only with the next `Update`.
    feed().setConnected(true);
    ar.Update();
    EXPECT_TRUE(ar.IsControllerConnected());
    std::array<float, 4> quat{};
    // Both arrays start with values that differ from the expected ones, so the identity rotation
    // and the zero position must have been written by the call.
    std::array<float, 3> pos{1, 1, 1};
    ar.GetControllerRotPos(quat, pos);
    EXPECT_EQ(quat, (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(pos, (std::array<float, 3>{0, 0, 0}));
}

TEST_F(ARBridge, AKeyCountBeyondTheListIsNeverReadPast) {
    start();
    // Keys 1000 to 1255, one pair of key and action each, which fills the list of 256 pairs.
    for (int k = 0; k < 256; ++k) feed().pushKey(1000 + k, int(ZorAction::Down));
    // The count is in single values, two for each pair: 600 claims 300 pairs, and the bridge must
    // stop at 256.
    feed().setReportedCount(600);  // a library that over-reports
    ar.Update();
    EXPECT_EQ(ar.m_KeyEventList.size(), 256u);
    // 1255 is the last pair pushed, so limiting the count must not lose the final entry either.
    EXPECT_TRUE(ar.GetVCtrlKeyDown(1255));

    feed().pushKey(int(ZorKey::Enter), int(ZorAction::Down));
    feed().pushKey(int(ZorKey::Back), int(ZorAction::Down));
    // 3 / 2 gives one whole pair; the second key is dropped although it was pushed.
    feed().setReportedCount(3);  // half a pair at the end is not a pair
    ar.Update();
    EXPECT_EQ(ar.m_KeyEventList.size(), 1u);
    // A negative count is treated as no events.
    feed().setReportedCount(-5);
    ar.Update();
    EXPECT_TRUE(ar.m_KeyEventList.empty());
}

TEST_F(ARBridge, DestroyStopsTheSdkAndThePolling) {
    start();
    {
        engine::ScopedRuntime android(engine::RuntimePlatform::Android);
        // A new backend over the same `core`, so the shutdown is reported to the same `reports` as
        // the start.
        engine::java::ScopedJavaBackend sdk(std::make_shared<vyrsim::SimJavaBackend>(core));
        ar.Destroy();
    }
    EXPECT_FALSE(ar.IsARReady());
    EXPECT_FALSE(feed().isInited());
    EXPECT_EQ(reports.back(), R"({"op":"DestroyARSDK"})");
    // A fresh touch is waiting, so the Up below can only mean that `Update` no longer polls.
    feed().setTouch(0.1f, 0.1f, int(ZorAction::Down));
    ar.Update();
    std::array<float, 2> touch{3, 3};
    EXPECT_EQ(ar.GetVirtualControllerTouch(touch), ZorAction::Up);
}

TEST_F(ARBridge, LockAndSizeReachTheLibraryWithoutInit) {
    // There is no `start()` here: the lock and the control size are read and written in the
    // library directly, so they work before the SDK is initialised.
    ar.setLockTracker(true);
    EXPECT_TRUE(ar.GetLockHeadTracker());
    ar.setLockTracker(false);
    EXPECT_FALSE(ar.GetLockHeadTracker());
    EXPECT_FALSE(ar.GetLockScreen());
    EXPECT_EQ(ar.GetControlSize(), glm::vec2(1920, 1080));
}

TEST_F(ARBridge, TheScriptStartsPollsAndStopsTheBridgeWithTheScene) {
    // Both scopes stay open to the end of the test, because the script stops the bridge when its
    // object goes, and that needs the runtime and the backend just as starting does.
    engine::ScopedRuntime android(engine::RuntimePlatform::Android);
    engine::java::ScopedJavaBackend sdk(std::make_shared<vyrsim::SimJavaBackend>(core));
    engine::SceneObject* o = engine.createObject("AR");
    o->addComponent<ZorControllerScript>();
    // The first frame starts the script and with it the bridge; the touch fed afterwards is picked
    // up by the next one.
    tick();
    EXPECT_TRUE(ar.IsARReady());
    feed().setTouch(0.5f, 0.25f, int(ZorAction::Down));
    tick();
    std::array<float, 2> touch{};
    EXPECT_EQ(ar.GetVirtualControllerTouch(touch), ZorAction::Down);
    engine.destroy(o);
    // The effects of `destroy` are checked only after a further frame, in which the script has
    // shut the bridge down.
    tick();
    EXPECT_FALSE(ar.IsARReady());
    EXPECT_FALSE(feed().isInited());
}

TEST(ARInstance, ConcurrentFirstUseMakesOneInstance) {
    // Sized beforehand, so each thread writes to its own element and no lock is needed; joining
    // the threads makes the results visible to the loop below.
    std::vector<VyrARController*> seen(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[i] = &VyrARController::Instance(); });
    for (auto& t : threads) t.join();
    for (auto* p : seen) EXPECT_EQ(p, seen[0]);
}

}  // namespace
