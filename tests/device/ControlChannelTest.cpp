// The channel over a real UNIX socket: replayed reports, oversized and broken
// lines, drivers that leave, a socket path that is taken, and accept failing
// for want of descriptors.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include "DeviceTestSupport.h"
#include "engine/core/Log.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Platform.h"
#include "sim/device/ControlChannel.h"
#include "sim/device/DeviceCore.h"
#include "sim/device/SimulatedDevice.h"

namespace {

class Channel : public ::testing::Test {
protected:
    vyrtest::TempDir dir;
    // The order of these members matters. Start needs the path and writes its reason into error,
    // so both must exist before device; destruction runs in reverse, so the device stops before
    // its directory goes.
    std::string sock = dir.path() + "/dev.sock";
    std::string error;
    std::unique_ptr<vyrsim::SimulatedDevice> device = vyrsim::SimulatedDevice::Start(sock, {}, error);
};

TEST_F(Channel, StartingMakesTheProgramADeviceAndStoppingUndoesIt) {
    ASSERT_TRUE(device) << error;
    EXPECT_TRUE(engine::Platform::isAndroid());
    EXPECT_EQ(engine::java::JavaBridge::backend()->name(), "simulated device");
    struct stat st {};
    ASSERT_EQ(stat(sock.c_str(), &st), 0);
    // Read and write for the owner only: on a UNIX socket the file mode decides who may connect.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Destroying the object is how the device is stopped; platform, Java backend and socket file
    // must all be back as before.
    device.reset();
    EXPECT_FALSE(engine::Platform::isAndroid());
    EXPECT_EQ(engine::java::JavaBridge::backend()->name(), "none");
    EXPECT_NE(access(sock.c_str(), F_OK), 0);
}

TEST_F(Channel, ADriverGetsEarlierReportsThenItsAnswers) {
    ASSERT_TRUE(device) << error;
    // Reported while no driver is connected. The channel keeps it and sends it to the driver that
    // connects later, ahead of any answer.
    device->core().report({{"op", "getToken"}});
    vyrtest::ChannelClient driver(sock);
    ASSERT_TRUE(driver.connected());
    EXPECT_EQ(driver.readLine(), R"({"op":"getToken"})");
    driver.send({{"op", "app_ready"}});
    EXPECT_EQ(driver.readLine(), R"({"op":"ack","for":"app_ready","delivered":false})");
    device->core().report({{"op", "isAppReady"}, {"result", true}});
    EXPECT_EQ(driver.readLine(), R"({"op":"isAppReady","result":true})");
}

TEST_F(Channel, AMegabyteLineIsRefusedWholeAndTheNextLineWorks) {
    ASSERT_TRUE(device) << error;
    vyrtest::ChannelClient driver(sock);
    // 1 << 20 is 1048576 filler characters with a single newline at the very end. It must give one
    // error, and its tail must not be taken for further lines.
    std::string huge = R"({"op":"key","index":1,"json":")" + std::string(1 << 20, 'x') + "\"}\n";
    driver.sendRaw(huge);
    auto r = driver.answer();
    EXPECT_EQ(r["op"], "error");
    EXPECT_NE(r["error"].get<std::string>().find("longer than"), std::string::npos);
    // Three lines in one write: broken JSON, a blank line and a valid command ending in CRLF. The
    // expected answers are one error and one ack, so the blank line is skipped and the carriage
    // return tolerated.
    driver.sendRaw("not json\n\n{\"op\":\"head_lock\",\"value\":1}\r\n");
    EXPECT_EQ(driver.answer()["op"], "error");
    EXPECT_EQ(driver.answer()["op"], "ack");
    EXPECT_TRUE(device->core().headLocked());
    EXPECT_EQ(driver.answer(0.2), nullptr);  // the blank line got no answer
}

TEST_F(Channel, ADriverThatLeavesMidLineChangesNothingAndOthersGoOn) {
    ASSERT_TRUE(device) << error;
    {
        vyrtest::ChannelClient leaving(sock);
        // Leaving the block closes the connection before a newline was sent. The fragment must be
        // dropped, not run and not joined to the next driver's input; headLocked() is checked at
        // the end for that.
        leaving.sendRaw(R"({"op":"head_lock","val)");
    }
    {
        vyrtest::ChannelClient flooding(sock);
        flooding.sendRaw(std::string(200000, 'y'));  // gone before its line ends
    }
    vyrtest::ChannelClient driver(sock);
    driver.send({{"op", "logout"}});
    // The ack shows that the channel still serves after two drivers broke off in the middle of a
    // line.
    EXPECT_EQ(driver.answer()["op"], "ack");
    EXPECT_FALSE(device->core().headLocked());
}

TEST_F(Channel, APathThatIsTakenIsNotServed) {
    ASSERT_TRUE(device) << error;
    std::string err;
    EXPECT_EQ(vyrsim::SimulatedDevice::Start(sock, {}, err), nullptr);  // live socket
    EXPECT_NE(err.find("another running device"), std::string::npos);

    std::string file = dir.path() + "/notes.txt";
    // A regular file at the path must survive: the start has to refuse it, not delete it to make
    // room for a socket. Reading the text back proves that it was left alone.
    std::ofstream(file) << "keep me";
    vyrsim::ControlChannel channel;
    EXPECT_FALSE(channel.start(
        file, [](const std::string&) { return std::string(); }, err));
    EXPECT_NE(err.find("not a socket"), std::string::npos);
    std::ifstream in(file);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "keep me");
}

TEST(ChannelStale, ADeadSocketLeftBehindIsReplaced) {
    vyrtest::TempDir dir;
    std::string sock = dir.path() + "/dev.sock";
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Copies at most one byte less than the field holds; the zeroed struct supplies the
    // terminator.
    std::strncpy(addr.sun_path, sock.c_str(), sizeof addr.sun_path - 1);
    // bind creates the socket file and close does not remove it. A plain bind to the same path
    // would then fail as already in use, so the device has to recognise the dead file and clear it
    // first.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(fd);  // bound, never listening: a crashed run's leftover
    std::string error;
    auto device = vyrsim::SimulatedDevice::Start(sock, {}, error);
    ASSERT_TRUE(device) << error;
    vyrtest::ChannelClient driver(sock);
    driver.send({{"op", "app_ready"}});
    EXPECT_EQ(driver.answer()["op"], "ack");
}

}  // namespace

namespace {

// Out of descriptors: accept keeps failing while the driver waits in the
// queue. The channel pauses between tries (no spinning) and says so once.
TEST(ChannelAccept, OutOfDescriptorsBacksOffLogsOnceAndThenServes) {
    engine::LogCapture log;
    // The accept function below captures the lock, the list and the counter by reference and may
    // run on the channel's thread. They are declared before the channel so that they outlive it.
    std::mutex m;
    std::vector<std::chrono::steady_clock::time_point> failures;
    int toFail = 4;
    // Stands in for accept: the first four calls fail with EMFILE and note their time, later ones
    // go to the real acceptDriver. Errno is set last, so nothing in between can overwrite it.
    vyrsim::ControlChannel channel([&](int listenFd) {
        {
            std::lock_guard lock(m);
            if (toFail > 0) {
                --toFail;
                failures.push_back(std::chrono::steady_clock::now());
                errno = EMFILE;
                return -1;
            }
        }
        return vyrsim::ControlChannel::acceptDriver(listenFd);
    });
    vyrtest::TempDir dir;
    std::string sock = dir.path() + "/dev.sock";
    std::string err;
    ASSERT_TRUE(channel.start(
        sock, [](const std::string&) { return std::string(R"({"op":"ack"})"); }, err))
        << err;
    // Connecting succeeds even while accept fails, because the kernel completes the connection
    // into the listen queue. The command sent next waits there until the channel accepts.
    vyrtest::ChannelClient driver(sock);
    ASSERT_TRUE(driver.connected());
    driver.send({{"op", "app_ready"}});
    EXPECT_EQ(driver.answer(20)["op"], "ack") << "the driver was never served";
    // Stopped before the results are read, so no further try can change them.
    channel.stop();

    std::lock_guard lock(m);
    ASSERT_EQ(failures.size(), 4u);
    // 50, 100 and 200 ms: at least the first pause between any two tries.
    for (size_t i = 1; i < failures.size(); ++i)
        EXPECT_GE(failures[i] - failures[i - 1], std::chrono::milliseconds(45)) << "try " << i << " came at once";
    // Growing pauses add up to 50 + 100 + 200 = 350 ms, with 10 ms left for timer tolerance.
    // Constant pauses of 50 ms would pass the loop above but reach only about 150 ms here.
    EXPECT_GE(failures.back() - failures.front(), std::chrono::milliseconds(340));
    EXPECT_EQ(log.count("device channel: cannot accept a driver: " + std::string(std::strerror(EMFILE))), 1u);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "trying again with growing pauses"));
    EXPECT_TRUE(log.contains("device channel: accepting drivers again"));
}

}  // namespace
