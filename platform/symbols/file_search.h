// Finding module and symbol files the way the platform's loader did: folders of a search
// path separated by ";", file names compared without regard to letter case.
#pragma once

#include <string>
#include <vector>

namespace symbols {

std::vector<std::string> splitSearchPath(const std::string& searchPath);
// The file's path in folder, or empty. An exact match wins; otherwise the first name in
// byte order that matches without regard to case.
std::string findInFolder(const std::string& folder, const std::string& name);
// A name with a "/" is taken as it stands; otherwise the first folder of the path that holds it.
std::string findOnPath(const std::string& searchPath, const std::string& name);
// The last component of a path written with "/" or "\".
std::string baseName(const std::string& path);
std::string folderOf(const std::string& path);

}  // namespace symbols
