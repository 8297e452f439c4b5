#pragma once
// Copy, move and remove of files, directory trees and pattern matches. Symbolic links
// are never followed out of a tree: a link counts as OTHER and is not descended into, and
// a path through a link below the incident or cache directory is refused (tree_paths.h).
#include "analysis_driver/string_list.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace hessel {

enum file_type : int { TYPE_FILE = 1, TYPE_DIRECTORY = 3, TYPE_OTHER = 5, TYPE_MISSING = 6, TYPE_ERROR = 7 };
enum file_operation : int { OP_CP = 1, OP_MV = 2, OP_RM = 3 };

int get_filetype(const char* path);          // by lstat: a symbolic link is TYPE_OTHER
int make_dir(const char* path);              // 0 when it is (or now is) a directory
int make_parents(const char* path);          // every directory before the last "/"
int do_mkdir(const char* path, int quiet);   // the parents and the directory itself
int copyfile(const char* source, const char* target, mode_t mode, int quiet);
int file_op(int op, const char* path, const char* target, int quiet);
int dir_op(int op, const char* path, const char* target, int quiet);
// Several matches onto a missing target (or any match, with `folder_target`) make the
// target a folder first, so that no file overwrites another. A folder that cannot be made
// is reported whatever `quiet` says, and then nothing is copied or moved.
void do_file_op(int op, const char* pattern, const char* target, int quiet,
                const std::vector<bool>* literal = nullptr, bool folder_target = false);
void move_into(const char* pattern, const char* prefix, const std::vector<bool>* literal = nullptr);
void do_chdir(const char* path);
int remove_dir(const char* path, int quiet);
int enumerate_dir(const char* dir, string_list* list);   // names in name order, without "." and ".."
std::optional<std::string> get_basename(const char* path);
int check_dirname(const char* name);         // 0 when the name holds < > ' or "

}  // namespace hessel
