#pragma once
// The AR client SDK: its Java object and its native library, which is opened
// by name on first use ("libar_client.so", or VYR_AR_CLIENT_LIB) with each
// entry point bound on its first call and kept. One instance per process.
//
// Threading: Instance() may race (creation is locked); everything else runs
// on the main thread. Update() writes the buffers the queries read.
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

#include <glm/vec2.hpp>

#include "ar/ZorData.h"
#include "engine/platform/JavaValue.h"

namespace VyrAR {

class VyrARController {
public:
    static VyrARController& Instance();
    // Puts the instance back as first built (the library stays open, its
    // entry points bound): engine::ProcessState does this between tests.
    static void ResetInstance();

    bool IsARReady() const { return m_HasInited; }
    int Init();
    void Destroy();
    void Update();

    ZorAction GetVirtualControllerTouch(std::array<float, 2>& touchpos) const;
    bool GetVCtrlKeyDown(int keycode) const;
    bool GetVCtrlKeyUp(int keycode) const;
    ZorAction GetVCtrlKey(int keycode) const;

    ZorAction GetCtrlTouch(std::array<float, 2>& touchpos) const;
    bool GetCtrlKeyDown(int keycode) const;
    bool GetCtrlKeyUp(int keycode) const;
    ZorAction GetCtrlKey(int keycode) const;

    // The virtual controller's, under the controller names.
    ZorAction GetControllerTouch(std::array<float, 2>& touch) const { return GetVirtualControllerTouch(touch); }
    bool GetControllerKeyDown(int keycode) const { return GetVCtrlKeyDown(keycode); }
    bool GetControllerKeyUp(int keycode) const { return GetVCtrlKeyUp(keycode); }
    ZorAction GetControllerKey(int keycode) const { return GetVCtrlKey(keycode); }

    bool IsControllerConnected() const;
    void GetControllerRotPos(std::array<float, 4>& quat, std::array<float, 3>& pos) const;
    int GetControllerHandPos() const;
    void GetHeadTrackerRotPos(std::array<float, 4>& quat, std::array<float, 3>& pos) const;

    // These reach the library whether or not the SDK is initialised.
    void setLockTracker(bool enable);
    bool GetLockHeadTracker();
    bool GetLockScreen();
    glm::vec2 GetControlSize();

    // The native entry points (neutral results when the library or the entry
    // point is missing; that is logged once).
    static std::int32_t InitOvrin();
    static std::int32_t DestroyOvrin();
    static void GetHeadTrackerRotPos(std::uint64_t timestamp, std::int64_t predictMS, float* quat, float* pos);
    static void GetVirtualControllerTouch(float* touchpos, std::int32_t* state);
    static std::int32_t GetVirtualControllerKeyEvent(std::int32_t* eventList);
    static bool IsControllerConnected(std::int64_t controller);
    static void GetControllerTouch(std::int64_t controller, std::int32_t* state, float* touch);
    static std::int32_t GetControllerKeyEvent(std::int64_t controller, std::int32_t* eventList);
    static void GetControllerRotPos(std::int64_t controller, std::uint64_t timestamp, float* quat, float* pos);
    static std::int32_t GetControllerHandPos(std::int64_t controller);
    static void LockHeadTracker();
    static void UnlockHeadTracker();
    static bool IsLockScreen();
    static bool IsLockHeadTracker();
    static float GetControlWidth();
    static float GetControlHeight();

    engine::java::JavaRef m_ClientObject;
    bool m_HasInited = false;
    ZorHeadInfo m_HeadInfo;
    ZorVCtrlInfo m_VCtrlInfo;
    ZorCtrlInfo m_CtrlInfo;
    std::map<int, int> m_KeyEventList;
    std::map<int, int> m_CtrlKeyEventList;

private:
    VyrARController() = default;
    void AllocateBuffers();

    // Atomic: the unlocked first check must see a fully built instance.
    static inline std::atomic<VyrARController*> _instace{nullptr};
    static inline std::mutex lockObj;
};

}  // namespace VyrAR
