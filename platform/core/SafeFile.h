#pragma once
// Reading a whole file, and replacing one safely: the new content goes to a temporary file
// beside the target, reaches the disk, and is then renamed over the target, so that a
// failure at any step leaves the old file whole and no temporary file behind.
#include <string>
#include <string_view>

namespace vcl {

// Appends the file's bytes to data; yields 0, or the errno of the failure.
int ReadWholeFile(const std::string &fileName, std::string &data);

// Replaces the file by data, creating it where there is none; through a link, the file
// the link points to. Keeps the old file's access rights. Yields 0, or the errno of the
// failure.
int ReplaceFile(const std::string &fileName, std::string_view data);

} // namespace vcl
