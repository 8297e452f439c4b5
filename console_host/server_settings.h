// Where the server listens, which observers it serves and how many at once: registry values
// under the program's key. The server hands out kernel memory, so it defaults to this machine
// only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace trelvo {

// A dotted IPv4 address; "0.0.0.0" listens on every address of the machine.
constexpr const char* kListenAddressValue = "ListenAddress";
constexpr const char* kDefaultListenAddress = "127.0.0.1";
// Addresses ("10.1.2.3") and networks ("10.1.0.0/16"), separated by commas or blanks.
constexpr const char* kAllowedPeersValue = "AllowedPeers";
constexpr const char* kDefaultAllowedPeers = "127.0.0.0/8";

// Clients served at once; one more is refused and logged.
constexpr const char* kMaxClientsValue = "MaxClients";
constexpr unsigned kDefaultMaxClients = 64;
constexpr unsigned kMostMaxClients = 4096;

struct PeerRange {
    std::uint32_t network;  // host byte order
    std::uint32_t mask;
};

struct ServerSettings {
    std::uint32_t listenAddress = 0;  // host byte order
    std::vector<PeerRange> allowed;
    unsigned maxClients = kDefaultMaxClients;
};

// Loaded when the server binds its listening socket.
extern ServerSettings serverSettings;

// The values, or their defaults when missing; false with a message naming a value that does
// not hold what it should.
bool loadServerSettings(ServerSettings* settings);
bool parseAddress(const std::string& text, std::uint32_t* address);
// False with the first entry that is neither an address nor a network in *bad; an empty list
// is bad too (it would refuse everybody).
bool parsePeerList(const std::string& text, std::vector<PeerRange>* ranges, std::string* bad);
bool peerAllowed(const ServerSettings& settings, std::uint32_t address);

}  // namespace trelvo
