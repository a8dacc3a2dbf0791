#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/ProgramFolders.h"
#include "support/TempDir.h"

using namespace jc;
namespace fs = std::filesystem;

// An installed tree, moved after installing: its programs still find their
// library and data folders from their own path; a tree without them finds none.
TEST(ProgramFolders, AMovedTreeFindsItsFoldersFromTheProgramsPath) {
    jc::testing::TempDir tmp;
    const fs::path first = tmp.file("first");
    fs::create_directories(first / "bin");
    std::ofstream(first / "bin" / "jestocall") << "";
    const fs::path program = fs::path("bin") / "jestocall";
    const fs::path data = (first / "bin" / build::kDataDirFromBinDir).lexically_normal();
    const fs::path lib = (first / "bin" / build::kLibraryDirFromBinDir).lexically_normal();

    EXPECT_EQ(install::folderBeside((first / program).string(), build::kDataDirFromBinDir), std::nullopt);
    fs::create_directories(data / "interfaces");
    fs::create_directories(lib);
    // Where a folder is expected, a file is not taken for it.
    std::ofstream(first / "bin" / "notafolder") << "";
    EXPECT_EQ(install::folderBeside((first / program).string(), "notafolder"), std::nullopt);

    const fs::path moved = tmp.file("moved");
    fs::rename(first, moved);
    auto movedData = install::folderBeside((moved / program).string(), build::kDataDirFromBinDir);
    auto movedLib = install::folderBeside((moved / program).string(), build::kLibraryDirFromBinDir);
    ASSERT_TRUE(movedData && movedLib);
    EXPECT_TRUE(fs::is_directory(fs::path(*movedData) / "interfaces"));
    EXPECT_TRUE(fs::equivalent(*movedLib, moved / fs::relative(lib, first)));
    EXPECT_EQ(movedData->find(".."), std::string::npos) << *movedData;
    EXPECT_EQ(install::folderBeside((first / program).string(), build::kDataDirFromBinDir), std::nullopt);
    EXPECT_EQ(install::folderBeside("", build::kDataDirFromBinDir), std::nullopt);
}

TEST(ProgramFolders, TheRunningProgramsPathIsItsOwnFile) {
    const std::string self = install::executablePath();
    ASSERT_FALSE(self.empty());
    EXPECT_TRUE(fs::path(self).is_absolute());
    EXPECT_EQ(fs::path(self).filename(), "platform_tests");
    // The test program is not installed: no installed folders are found beside it.
    EXPECT_EQ(install::installedDataDir(), std::nullopt);
}
