#pragma once
// The folder walk behind the local library: ".mp4" files (case-sensitive,
// ".meta" files left out) of each folder in order, each folder's own files
// before those of its subfolders, depth first, in listing order.
//
// Threading: runs on a worker thread and touches nothing but its arguments;
// it checks the token before each folder, so a destroyed library does not
// keep a worker busy walking a large tree.
#include <string>
#include <vector>

#include "engine/core/WorkerPool.h"

struct LocalVideoWalkResult {
    std::vector<std::string> paths;
    // Folders that could not be read, with the reason, for the main thread to log.
    std::vector<std::string> problems;
    bool cancelled = false;
};

// "/sdcard/..." folders are mapped to where the device keeps them.
LocalVideoWalkResult WalkLocalVideoFolders(const std::vector<std::string>& folders, const engine::CancelToken& cancel);
