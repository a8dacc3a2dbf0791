// Folders an installed program finds beside its own executable: from
// bin/jestocall, the engine libraries in ../lib/jestocall and the resources in
// ../share/jestocall (as this build installs them). Found from the
// executable's real path, so an installed tree still works after a move.
// Header-only, so the service simulator uses the same lookup.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "jc/InstallDirs.h"

namespace jc::install {

// The real path of the running executable; empty when it cannot be read.
inline std::string executablePath() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

// `relative` taken from the folder holding `executable`, when that names a
// folder. An absolute `relative` stands for itself.
inline std::optional<std::string> folderBeside(const std::string& executable, const std::string& relative) {
    if (executable.empty() || relative.empty())
        return std::nullopt;
    auto dir = (std::filesystem::path(executable).parent_path() / relative).lexically_normal();
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec))
        return std::nullopt;
    std::string text = dir.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// The installed resources (interface files, images, fonts, the shipped store)
// and the installed engine libraries of the running program, if it is installed.
inline std::optional<std::string> installedDataDir() {
    return folderBeside(executablePath(), build::kDataDirFromBinDir);
}
inline std::optional<std::string> installedLibraryDir() {
    return folderBeside(executablePath(), build::kLibraryDirFromBinDir);
}

}  // namespace jc::install
