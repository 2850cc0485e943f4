#pragma once
// Reading a whole file, and replacing one safely: the new content goes to a temporary file
// beside the target, reaches the disk, and is then renamed over the target, and the folder
// is synced so that the rename reaches the disk too. A failure up to the rename leaves the
// old file whole and no temporary file behind; a failed sync of the folder leaves the new
// file in place, perhaps not yet on the disk.
#include <string>
#include <string_view>

namespace vcl {

// Appends the file's bytes to data; yields 0, or the errno of the failure.
int ReadWholeFile(const std::string &fileName, std::string &data);

// Replaces the file by data, creating it where there is none. Through a link, even one whose
// file does not exist yet, the file the link names is written and the link stays: a relative
// link is read from its own folder, and a chain of links is followed (ELOOP past 40). Keeps
// the old file's access rights. A folder that cannot sync (EINVAL) is no error. A folder that
// cannot be opened (one that may be written but not read) is not synced. Yields 0, or the
// errno of the failure.
int ReplaceFile(const std::string &fileName, std::string_view data);

} // namespace vcl
