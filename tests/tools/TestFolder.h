/*
 * Gives a test real files and environment variables that last only for a scope. TestFolder owns a
 * unique directory and deletes it with its contents, while ScopedEnv puts back the earlier value
 * of a variable. When a variable points into a folder, declare the folder first, so that the
 * variable is restored before the folder goes.
 */
#pragma once
// A fresh folder per test, removed afterwards, with helpers to fill it and to
// take a snapshot of everything under it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vyrtest {

class TestFolder {
public:
    TestFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vyr-tools-XXXXXX").string();
        // mkdtemp writes the unique name into pattern itself, so path_ is taken from it
        // afterwards.
        if (!::mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~TestFolder() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the same folder a second time, perhaps while the other object still uses
    // it.
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str(const std::string& relative = "") const {
        return relative.empty() ? path_.string() : (path_ / relative).string();
    }

    void write(const std::string& relative, const std::string& content) const {
        auto p = path_ / relative;
        // Missing parents are made first, so write("a/b.txt", ...) works in an empty folder. An
        // existing file is replaced.
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }

    // Every entry under the folder, relative, with "/" after folders.
    std::set<std::string> tree() const {
        std::set<std::string> out;
        for (auto it = std::filesystem::recursive_directory_iterator(path_);
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            std::string rel = std::filesystem::relative(it->path(), path_).string();
            // is_directory follows symbolic links, so the second test lists a link to a folder as
            // a plain entry. The iterator does not descend into such links.
            out.insert(it->is_directory() && !it->is_symlink() ? rel + "/" : rel);
        }
        return out;
    }

private:
    std::filesystem::path path_;
};

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies the characters byte for byte, embedded zeros included.
inline std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Sets one environment variable for a scope.
class ScopedEnv {
public:
    // Only the pointer to the name is kept, so it must outlive this object; a string literal does.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The old value is copied before setenv, which may invalidate the pointer from getenv.
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // A variable that was set but empty is restored as empty; one that was absent is removed
        // again.
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace vyrtest
