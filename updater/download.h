#pragma once
// Download of the second-stage program and the update file named by the control file,
// each checked against its MD5 digest and size.
#include "analysis_driver/string_list.h"
#include "updater/config.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace pavick {

// The local file name for a name from the control file: its last "/" or "\" component.
// None when that is empty or "." or any component is "..".
std::optional<std::string> local_name(const char* name);

// The address without a user name or password, for messages.
std::string url_for_display(const char* url);

// Downloads into `dir` and checks both files; the second stage becomes executable only
// after its check. 0, or 3 after printing why not.
int download_update(updater_config& control, const char* base_url, const char* dir, const char* architecture,
                    int timeout, hessel::string_list& delete_list);

// 1 when digest and size are the expected ones, else 0 after printing what differs.
int check_hash(const unsigned char* data, size_t size, const char* name, int expected_size,
               const char* expected_digest);

// The whole file, or the message why not.
std::optional<std::string> file_read(const char* path, std::vector<unsigned char>& data);

}  // namespace pavick
