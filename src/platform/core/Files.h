// Files: the documents folder, the resources folder, whole-file reads and
// atomic writes.
#pragma once

#include <optional>
#include <string>

namespace jc::files {

// $XDG_DATA_HOME/jestocall (default ~/.local/share/jestocall), created on first use.
std::string documentsDir();
// Where interface files, images, fonts and the shipped store live:
// $JESTOCALL_RESOURCE_DIR, else the build's resource folder.
std::string resourcesDir();
// Tests point the documents folder elsewhere; an empty text restores the default.
void setDocumentsDirForTests(const std::string& dir);

std::string join(const std::string& dir, const std::string& name);
bool exists(const std::string& path);
std::optional<std::string> readFile(const std::string& path);
// Writes through a temporary file in the same folder and renames it into place,
// so a reader sees the old content or the whole new one, never a part.
bool writeFileAtomically(const std::string& path, const std::string& bytes);
// The same without waiting for the disk (no fsync): a reader still sees the
// old content or the whole new one, but a crash may leave the file missing
// or cut short. For caches whose readers check what they read.
bool replaceFile(const std::string& path, const std::string& bytes);
bool copyFile(const std::string& from, const std::string& to);

}  // namespace jc::files
