// Shared pieces of the jtimage commands.
#pragma once

#include "jtrace/image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace jtimage {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // the image could not be built, opened or read
constexpr int kExitUsage = 2;   // bad command line

// A decimal or 0x-prefixed hexadecimal number, all of the text.
bool parseNumber(const std::string& text, std::uint64_t* value);
// "virtual", "physical" or "io".
bool parseSpace(const std::string& text, std::uint32_t* space);
bool isHelp(const std::string& arg);
// Prints "jtimage <command>: text" and the hint to --help on standard error; returns kExitUsage.
int usageError(const char* command, const std::string& text);

// Prints "jtimage <command>: text" on standard error; returns kExitFailed.
int failure(const char* command, const std::string& text);
// The image, or null after the reason was printed.
std::unique_ptr<jtrace::Image> openImage(const char* command, const std::string& path);

// The arguments of a command that takes no options. Returns kGoOn with them in *args, or
// the status to end with after --help was printed or an unknown option reported.
constexpr int kGoOn = -1;
int plainArguments(int argc, char** argv, const char* command, const char* help, std::vector<std::string>* args);

int createCommand(int argc, char** argv);
int listCommand(int argc, char** argv);
int readCommand(int argc, char** argv);

}  // namespace jtimage
