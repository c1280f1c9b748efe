#pragma once
// Where the build put the programs, and reading a whole file: shared by the
// suites that run programs or read what they wrote.
#include <fstream>
#include <sstream>
#include <string>

namespace vyrtest {

// vyrspace, vyr-device, vyr-content-sim and libar_client.
inline const std::string kProgramDir = VYR_BINARY_DIR "/bin";

// The file's bytes, "" when it cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace vyrtest
