#pragma once
// The desktop user's own videos folder, as the XDG user-dirs file names it
// (XDG_VIDEOS_DIR in $XDG_CONFIG_HOME/user-dirs.dirs, "$HOME/..." expanded),
// else ~/Videos; empty when there is no such folder. Read, never run.
#include <string>

namespace UserVideosFolder {

std::string Find();
// One line of user-dirs.dirs: the folder if it is XDG_VIDEOS_DIR's, else "".
std::string ParseLine(const std::string& line, const std::string& home);

}  // namespace UserVideosFolder
