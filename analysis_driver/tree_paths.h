#pragma once
// Paths below the incident or cache directory, the trees a run works on. A collection may
// hold symbolic links; no operation of the driver goes through one of them to a place
// outside the tree. Paths outside both trees (the installation's) are not looked at, and
// neither is anything before a run has an incident directory.
namespace hessel {

// 0 when no part of the path below its tree is a symbolic link; -1 after the error line
// "'<path>' goes through the symbolic link '<part>': refused." With `whole` false the last
// part is left to the caller (it is opened without following links or removed itself).
int check_tree_path(const char* path, bool whole);

}  // namespace hessel
