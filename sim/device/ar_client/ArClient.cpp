// The desktop's libar_client: the AR client's native entry points, answering
// from a state the simulated device feeds (the VyrSimAr* functions). Every
// entry point may be called from any thread.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>

namespace {

struct Touch {
    float x = 0, y = 0;
    std::int32_t action = 1;  // Up
};

struct State {
    std::mutex mutex;
    bool inited = false;
    bool headLocked = false;
    Touch touch;                // what the pad reports until the next change
    std::deque<Touch> pending;  // changes fed since the last poll, oldest first
    std::int32_t keyState = 0;
    std::deque<std::pair<std::int32_t, std::int32_t>> virtualKeys;
    bool controllerConnected = false;
    std::int32_t reportedCount = -1;  // >= 0: misreport the key-event count
};

State& state() {
    static State s;
    return s;
}

constexpr std::size_t kListInts = 512;

std::int32_t drainKeys(std::deque<std::pair<std::int32_t, std::int32_t>>& keys, std::int32_t* list) {
    std::int32_t n = 0;
    while (!keys.empty() && std::size_t(n) + 2 <= kListInts) {
        list[n++] = keys.front().first;
        list[n++] = keys.front().second;
        keys.pop_front();
    }
    return n;
}

}  // namespace

extern "C" {

std::int32_t InitOvrin() {
    std::lock_guard lock(state().mutex);
    state().inited = true;
    return 0;
}

std::int32_t DestroyOvrin() {
    std::lock_guard lock(state().mutex);
    state().inited = false;
    return 0;
}

void GetHeadTrackerRotPos(std::uint64_t, std::int64_t, float* quat, float* pos) {
    const float q[4] = {0, 0, 0, 1};
    std::copy(q, q + 4, quat);
    std::fill(pos, pos + 3, 0.0f);
}

// One fed change per poll, so a tap fed faster than the frames still reads
// as its down and then its up.
void GetVirtualControllerTouch(float* touchpos, std::int32_t* st) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.pending.empty()) {
        s.touch = s.pending.front();
        s.pending.pop_front();
    }
    touchpos[0] = s.touch.x;
    touchpos[1] = s.touch.y;
    st[0] = s.touch.action;
    st[1] = s.keyState;
}

std::int32_t GetVirtualControllerKeyEvent(std::int32_t* eventList) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::int32_t n = drainKeys(s.virtualKeys, eventList);
    return s.reportedCount >= 0 ? s.reportedCount : n;
}

bool IsControllerConnected(std::int64_t) {
    std::lock_guard lock(state().mutex);
    return state().controllerConnected;
}

void GetControllerTouch(std::int64_t, std::int32_t* st, float* touch) {
    st[0] = 1;  // Up: the simulated hand controller is never touched
    st[1] = 0;
    touch[0] = touch[1] = 0;
}

std::int32_t GetControllerKeyEvent(std::int64_t, std::int32_t*) { return 0; }

void GetControllerRotPos(std::int64_t, std::uint64_t, float* quat, float* pos) {
    const float q[4] = {0, 0, 0, 1};
    std::copy(q, q + 4, quat);
    std::fill(pos, pos + 3, 0.0f);
}

std::int32_t GetControllerHandPos(std::int64_t) { return 0; }

void LockHeadTracker() {
    std::lock_guard lock(state().mutex);
    state().headLocked = true;
}

void UnlockHeadTracker() {
    std::lock_guard lock(state().mutex);
    state().headLocked = false;
}

bool IsLockScreen() { return false; }

bool IsLockHeadTracker() {
    std::lock_guard lock(state().mutex);
    return state().headLocked;
}

float GetControlWidth() { return 1920.0f; }
float GetControlHeight() { return 1080.0f; }

// Feeding, from the simulated device.

void VyrSimArSetVirtualTouch(float x, float y, std::int32_t action) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.pending.size() < 4096) s.pending.push_back({x, y, action});
}

void VyrSimArPushVirtualKey(std::int32_t key, std::int32_t action) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.virtualKeys.size() < 4096) s.virtualKeys.emplace_back(key, action);
}

void VyrSimArSetControllerConnected(bool connected) {
    std::lock_guard lock(state().mutex);
    state().controllerConnected = connected;
}

void VyrSimArSetReportedCount(std::int32_t n) {
    std::lock_guard lock(state().mutex);
    state().reportedCount = n;
}

bool VyrSimArIsInited() {
    std::lock_guard lock(state().mutex);
    return state().inited;
}

void VyrSimArReset() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.inited = s.headLocked = s.controllerConnected = false;
    s.touch = {};
    s.pending.clear();
    s.keyState = 0;
    s.virtualKeys.clear();
    s.reportedCount = -1;
}

}  // extern "C"
