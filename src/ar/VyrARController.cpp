/*
 * Connects the app to the AR client: a Java object starts and stops the SDK, and functions looked
 * up in the native library deliver its state. After a successful Init, Update polls the head, the
 * virtual controller and, if connected, the other controller into member buffers. The pose, touch
 * and key queries answer from those buffers, so callers between two updates see the same sample,
 * while the connection, hand, lock and size queries ask the library directly. Several queries
 * share a name with a static native wrapper and are told apart by their arguments.
 */
#include "ar/VyrARController.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Platform.h"

namespace VyrAR {

namespace {

// The static handle is set once, on the first call. A failed open is kept too: it is logged once
// and not tried again.
void* library() {
    static void* handle = [] {
        const char* env = std::getenv("VYR_AR_CLIENT_LIB");
        // A variable that is set but empty counts as unset.
        std::string path = (env && *env) ? env : "libar_client.so";
        // RTLD_NOW resolves the library's undefined symbols here, so a missing one fails the open
        // instead of a later call. RTLD_LOCAL keeps its symbols out of the lookup of libraries
        // loaded afterwards.
        void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) engine::Log::error(std::string("VyrARController==>libar_client not loaded: ") + dlerror());
        return h;
    }();
    return handle;
}

// Fn is a plain function type such as std::int32_t(). dlsym knows nothing of types, so each caller
// must spell the library's exact signature; a wrong one still compiles and breaks at the call.
template <typename Fn>
Fn* bind(const char* name) {
    void* h = library();
    // The failed open has already been logged, so no message is added per entry point.
    if (!h) return nullptr;
    void* sym = dlsym(h, name);
    if (!sym) engine::Log::error(std::string("VyrARController==>libar_client has no ") + name);
    return reinterpret_cast<Fn*>(sym);
}


// Fills a key map from a flat list of (key code, action) pairs, never
// reading past the list whatever the library reports.
void rebuild(std::map<int, int>& map, const std::vector<std::int32_t>& list, std::int32_t n) {
    // Cleared first, so a key missing from the new list does not keep its old action.
    map.clear();
    // A negative count becomes 0. With n = 5 and a longer list, the loop takes the pairs at 0 and
    // 2 and leaves the odd fifth value. If a key code comes twice, the later pair wins.
    std::size_t count = std::min<std::size_t>(n < 0 ? 0 : std::size_t(n), list.size());
    for (std::size_t i = 0; i + 1 < count; i += 2) map[list[i]] = list[i + 1];
}

// A key that is not in the list matches no action, not even Up, so the KeyUp queries are true only
// when the last poll reported Up for that key.
bool hasAction(const std::map<int, int>& map, int keycode, ZorAction action) {
    auto it = map.find(keycode);
    return it != map.end() && it->second == static_cast<int>(action);
}

// Unlike hasAction, this reads a key that was not reported as Up.
ZorAction actionOf(const std::map<int, int>& map, int keycode) {
    auto it = map.find(keycode);
    return it == map.end() ? ZorAction::Up : static_cast<ZorAction>(it->second);
}

}  // namespace

namespace {
// Tests in one executable must each start from a fresh process's state.
[[maybe_unused]] const bool kVyrARControllerResets = engine::ProcessState::onReset("VyrARController", [] {
    VyrARController::ResetInstance();
});
}  // namespace

// Does nothing if no instance has been created yet.
void VyrARController::ResetInstance() {
    // In place: callers may hold the reference Instance() gave them.
    if (VyrARController* instance = _instace.load(std::memory_order_acquire)) *instance = VyrARController();
}

VyrARController& VyrARController::Instance() {
    // Pairs with the release store below: a thread that sees the pointer also sees the finished
    // object behind it.
    VyrARController* instance = _instace.load(std::memory_order_acquire);
    if (!instance) {
        std::lock_guard lock(lockObj);
        // Looked at again under the lock, because another thread may have created the instance in
        // between. Relaxed is enough here, as the mutex already orders the two threads.
        instance = _instace.load(std::memory_order_relaxed);
        if (!instance) {
            instance = new VyrARController();  // lives for the process
            _instace.store(instance, std::memory_order_release);
        }
    }
    return *instance;
}

// Returns the result of InitARSDK, where only 0 counts as success. Off Android, or when a Java
// call throws, the result is -1 and the instance stays uninitialised.
int VyrARController::Init() {
    int res = -1;
    if (engine::Platform::isAndroid()) {
        try {
            engine::java::JavaRef activity = engine::java::JavaBridge::currentActivity();
            m_ClientObject = engine::java::JavaObject::create("com.vyr.ar.client.ARClient");
            res = m_ClientObject->callInt("InitARSDK", {activity});
            InitOvrin();  // whatever InitARSDK said
        } catch (const engine::java::JavaError& e) {
            engine::Log::error(std::string("VyrARController.Init==>") + e.what());
            res = -1;
        }
    }
    m_HasInited = res == 0;
    engine::Log::error("Ovrin RUN HERE res: " + std::to_string(res) + ", HasInit: " + (m_HasInited ? "True" : "False"));
    // The queries index these buffers after checking only m_HasInited, so the flag must not stay
    // true without them.
    if (m_HasInited) AllocateBuffers();
    return res;
}

void VyrARController::AllocateBuffers() {
    if (m_VCtrlInfo.keyEventList.size() == kZorKeyEventListSize) return;  // a second Init reuses them
    m_HeadInfo = {std::vector<float>(4), std::vector<float>(3)};
    // The native calls get bare pointers without lengths, so the vectors must have their full size
    // before the first Update. rowState holds the touch action first and the key state second.
    m_VCtrlInfo = {std::vector<float>(2), std::vector<std::int32_t>(2), std::vector<std::int32_t>(kZorKeyEventListSize),
                   ZorAction::Up, 0};
    m_CtrlInfo = {std::vector<float>(4),
                  std::vector<float>(3),
                  std::vector<float>(2),
                  std::vector<std::int32_t>(2),
                  std::vector<std::int32_t>(kZorKeyEventListSize),
                  ZorAction::Up,
                  0};
    m_KeyEventList.clear();
    m_CtrlKeyEventList.clear();
}

// The native side is shut down before the Java SDK. The buffers stay allocated, and a later Init
// uses them again.
void VyrARController::Destroy() {
    if (engine::Platform::isAndroid()) {
        DestroyOvrin();
        if (m_ClientObject) {
            try {
                m_ClientObject->callVoid("DestroyARSDK");
            } catch (const engine::java::JavaError& e) {
                engine::Log::error(std::string("VyrARController.Destroy==>") + e.what());
            }
        }
    }
    // Cleared even after a Java error; from here on Update does nothing and the buffered queries
    // give neutral answers.
    m_HasInited = false;
}

// Must run before the queries in a frame for them to see that frame's state.
void VyrARController::Update() {
    if (!m_HasInited) return;
    GetHeadTrackerRotPos(0, 0, m_HeadInfo.quat.data(), m_HeadInfo.pos.data());

    // The two pointer arguments select the static native wrapper, not the query that takes an
    // array.
    GetVirtualControllerTouch(m_VCtrlInfo.touchPos.data(), m_VCtrlInfo.rowState.data());
    m_VCtrlInfo.touchAction = static_cast<ZorAction>(m_VCtrlInfo.rowState[0]);
    m_VCtrlInfo.keyState = m_VCtrlInfo.rowState[1];
    // The native call fills keyEventList and returns its count before rebuild's body starts, so
    // rebuild reads the new list.
    rebuild(m_KeyEventList, m_VCtrlInfo.keyEventList, GetVirtualControllerKeyEvent(m_VCtrlInfo.keyEventList.data()));

    // With no controller connected, m_CtrlInfo and its key map keep the values of their last poll.
    if (!IsControllerConnected()) return;
    GetControllerRotPos(0, 0, m_CtrlInfo.quaternion.data(), m_CtrlInfo.position.data());
    // Here the state comes before the touch position, the reverse of the virtual controller's
    // call.
    GetControllerTouch(0, m_CtrlInfo.rowState.data(), m_CtrlInfo.touchPos.data());
    m_CtrlInfo.touchAction = static_cast<ZorAction>(m_CtrlInfo.rowState[0]);
    m_CtrlInfo.keyState = m_CtrlInfo.rowState[1];
    rebuild(m_CtrlKeyEventList, m_CtrlInfo.keyEventList, GetControllerKeyEvent(0, m_CtrlInfo.keyEventList.data()));
}

// Before initialisation touchpos is left unchanged, so a caller must give it a value of its own
// first.
ZorAction VyrARController::GetVirtualControllerTouch(std::array<float, 2>& touchpos) const {
    if (!m_HasInited) return ZorAction::Up;
    touchpos = {m_VCtrlInfo.touchPos[0], m_VCtrlInfo.touchPos[1]};
    return m_VCtrlInfo.touchAction;
}
bool VyrARController::GetVCtrlKeyDown(int keycode) const {
    return m_HasInited && hasAction(m_KeyEventList, keycode, ZorAction::Down);
}
bool VyrARController::GetVCtrlKeyUp(int keycode) const {
    return m_HasInited && hasAction(m_KeyEventList, keycode, ZorAction::Up);
}
// Up can mean that the key was released, was not reported, or that the SDK is not initialised.
ZorAction VyrARController::GetVCtrlKey(int keycode) const {
    return m_HasInited ? actionOf(m_KeyEventList, keycode) : ZorAction::Up;
}

// Follows the same rule as the virtual controller's query: touchpos changes only once the SDK is
// initialised.
ZorAction VyrARController::GetCtrlTouch(std::array<float, 2>& touchpos) const {
    if (!m_HasInited) return ZorAction::Up;
    touchpos = {m_CtrlInfo.touchPos[0], m_CtrlInfo.touchPos[1]};
    return m_CtrlInfo.touchAction;
}
bool VyrARController::GetCtrlKeyDown(int keycode) const {
    return m_HasInited && hasAction(m_CtrlKeyEventList, keycode, ZorAction::Down);
}
bool VyrARController::GetCtrlKeyUp(int keycode) const {
    return m_HasInited && hasAction(m_CtrlKeyEventList, keycode, ZorAction::Up);
}
ZorAction VyrARController::GetCtrlKey(int keycode) const {
    return m_HasInited ? actionOf(m_CtrlKeyEventList, keycode) : ZorAction::Up;
}

// Asks the library on each call instead of reading a buffer; the argument selects the static
// wrapper.
bool VyrARController::IsControllerConnected() const { return m_HasInited && IsControllerConnected(std::int64_t(0)); }

// Both arrays keep the caller's values while the SDK is not initialised.
void VyrARController::GetControllerRotPos(std::array<float, 4>& quat, std::array<float, 3>& pos) const {
    if (!m_HasInited) return;
    std::copy_n(m_CtrlInfo.quaternion.begin(), 4, quat.begin());
    std::copy_n(m_CtrlInfo.position.begin(), 3, pos.begin());
}

int VyrARController::GetControllerHandPos() const { return m_HasInited ? GetControllerHandPos(std::int64_t(0)) : 0; }

void VyrARController::GetHeadTrackerRotPos(std::array<float, 4>& quat, std::array<float, 3>& pos) const {
    if (!m_HasInited) return;
    std::copy_n(m_HeadInfo.quat.begin(), 4, quat.begin());
    std::copy_n(m_HeadInfo.pos.begin(), 3, pos.begin());
}

void VyrARController::setLockTracker(bool enable) {
    if (enable) LockHeadTracker();
    else UnlockHeadTracker();
}
bool VyrARController::GetLockHeadTracker() { return IsLockHeadTracker(); }
bool VyrARController::GetLockScreen() { return IsLockScreen(); }
// Width first, then height; each is 0 if its entry point cannot be bound.
glm::vec2 VyrARController::GetControlSize() { return {GetControlWidth(), GetControlHeight()}; }

// Native entry points.

std::int32_t VyrARController::InitOvrin() {
    static auto* const fn = bind<std::int32_t()>("InitOvrin");  // bound once, kept
    return fn ? fn() : 0;
}
std::int32_t VyrARController::DestroyOvrin() {
    static auto* const fn = bind<std::int32_t()>("DestroyOvrin");
    return fn ? fn() : 0;
}
// Without the entry point the outputs are not written, so m_HeadInfo keeps what it held.
void VyrARController::GetHeadTrackerRotPos(std::uint64_t timestamp, std::int64_t predictMS, float* quat, float* pos) {
    static auto* const fn = bind<void(std::uint64_t, std::int64_t, float*, float*)>("GetHeadTrackerRotPos");
    if (fn) fn(timestamp, predictMS, quat, pos);
}
void VyrARController::GetVirtualControllerTouch(float* touchpos, std::int32_t* state) {
    static auto* const fn = bind<void(float*, std::int32_t*)>("GetVirtualControllerTouch");
    if (fn) fn(touchpos, state);
}
// The 0 returned without the entry point makes rebuild leave the key map empty.
std::int32_t VyrARController::GetVirtualControllerKeyEvent(std::int32_t* eventList) {
    static auto* const fn = bind<std::int32_t(std::int32_t*)>("GetVirtualControllerKeyEvent");
    return fn ? fn(eventList) : 0;
}
// A missing entry point reads as not connected, which makes Update skip the controller's other
// calls.
bool VyrARController::IsControllerConnected(std::int64_t controller) {
    static auto* const fn = bind<bool(std::int64_t)>("IsControllerConnected");
    return fn && fn(controller);
}
void VyrARController::GetControllerTouch(std::int64_t controller, std::int32_t* state, float* touch) {
    static auto* const fn = bind<void(std::int64_t, std::int32_t*, float*)>("GetControllerTouch");
    if (fn) fn(controller, state, touch);
}
std::int32_t VyrARController::GetControllerKeyEvent(std::int64_t controller, std::int32_t* eventList) {
    static auto* const fn = bind<std::int32_t(std::int64_t, std::int32_t*)>("GetControllerKeyEvent");
    return fn ? fn(controller, eventList) : 0;
}
void VyrARController::GetControllerRotPos(std::int64_t controller, std::uint64_t timestamp, float* quat, float* pos) {
    static auto* const fn = bind<void(std::int64_t, std::uint64_t, float*, float*)>("GetControllerRotPos");
    if (fn) fn(controller, timestamp, quat, pos);
}
std::int32_t VyrARController::GetControllerHandPos(std::int64_t controller) {
    static auto* const fn = bind<std::int32_t(std::int64_t)>("GetControllerHandPos");
    return fn ? fn(controller) : 0;
}
void VyrARController::LockHeadTracker() {
    static auto* const fn = bind<void()>("LockHeadTracker");
    if (fn) fn();
}
void VyrARController::UnlockHeadTracker() {
    static auto* const fn = bind<void()>("UnlockHeadTracker");
    if (fn) fn();
}
bool VyrARController::IsLockScreen() {
    static auto* const fn = bind<bool()>("IsLockScreen");
    return fn && fn();
}
// False means either unlocked or that the library could not be asked.
bool VyrARController::IsLockHeadTracker() {
    static auto* const fn = bind<bool()>("IsLockHeadTracker");
    return fn && fn();
}
float VyrARController::GetControlWidth() {
    static auto* const fn = bind<float()>("GetControlWidth");
    return fn ? fn() : 0.0f;
}
float VyrARController::GetControlHeight() {
    static auto* const fn = bind<float()>("GetControlHeight");
    return fn ? fn() : 0.0f;
}

}  // namespace VyrAR
