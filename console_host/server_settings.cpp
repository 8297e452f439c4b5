/*
 * Loads the server's listen address, allowed peers and client limit from the registry into a
 * ServerSettings, using the defaults when a value cannot be read. Addresses are parsed with
 * inet_pton and kept in host byte order. Each allowed entry becomes a network and mask, so
 * peerAllowed is a mask-and-compare over the list that accepts on the first match.
 */
#include "server_settings.h"

#include "diagnostics.h"
#include "startup.h"

#include <arpa/inet.h>
#include <cstdlib>

namespace trelvo {

ServerSettings serverSettings;

namespace {

std::string registryText(const char* valueName, const char* fallback)
{
    char text[512];
    // Gives the registry text when the read succeeds, else the fallback; values longer than the
    // 512-byte buffer are not expected here.
    return readTrelvoRegKeyVal(valueName, text, sizeof text) ? text : fallback;
}

bool parseRange(const std::string& entry, PeerRange* range)
{
    std::size_t slash = entry.find('/');
    std::uint32_t address = 0;
    // With no slash, substr(0, npos) takes the whole entry as the address.
    if (!parseAddress(entry.substr(0, slash), &address)) return false;
    unsigned bits = 32;
    if (slash != std::string::npos) {
        std::string length = entry.substr(slash + 1);
        if (length.empty() || length.size() > 2 || length.find_first_not_of("0123456789") != std::string::npos)
            return false;
        bits = static_cast<unsigned>(std::strtoul(length.c_str(), nullptr, 10));
        if (bits > 32) return false;
    }
    // /0 is handled apart because shifting a 32-bit value by 32 is undefined; a mask of 0 matches
    // every address.
    range->mask = bits == 0 ? 0 : ~std::uint32_t(0) << (32 - bits);
    range->network = address & range->mask;
    return true;
}

}  // namespace

bool parseAddress(const std::string& text, std::uint32_t* address)
{
    in_addr a{};
    if (inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
    *address = ntohl(a.s_addr);
    return true;
}

bool parsePeerList(const std::string& text, std::vector<PeerRange>* ranges, std::string* bad)
{
    ranges->clear();
    const char* separators = ", \t";
    // Runs of commas, spaces and tabs are skipped, so "a,, b" gives exactly two entries.
    std::size_t at = text.find_first_not_of(separators);
    while (at != std::string::npos) {
        std::size_t end = text.find_first_of(separators, at);
        std::string entry = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        PeerRange range{};
        if (!parseRange(entry, &range)) {
            *bad = entry;
            return false;
        }
        ranges->push_back(range);
        at = end == std::string::npos ? end : text.find_first_not_of(separators, end);
    }
    // Text made only of separators, or empty text, yields no ranges, and the whole text is
    // reported as bad.
    if (ranges->empty()) *bad = text;
    return !ranges->empty();
}

bool loadServerSettings(ServerSettings* settings)
{
    std::string listen = registryText(kListenAddressValue, kDefaultListenAddress);
    if (!parseAddress(listen, &settings->listenAddress)) {
        jtPrintf(0, "Trelvo -- %s is not an IPv4 address: '%s'\n", kListenAddressValue, listen.c_str());
        return false;
    }
    std::string peers = registryText(kAllowedPeersValue, kDefaultAllowedPeers);
    std::string bad;
    if (!parsePeerList(peers, &settings->allowed, &bad)) {
        jtPrintf(0, "Trelvo -- %s holds no address or network: '%s'\n", kAllowedPeersValue, bad.c_str());
        return false;
    }
    // The default goes through the same text checks as a registry value. All digits and a range of
    // 1 to kMostMaxClients are required, so "0", "-1" and "5000" are all rejected; an overlong
    // number makes strtoul return ULONG_MAX, which also fails.
    std::string most = registryText(kMaxClientsValue, std::to_string(kDefaultMaxClients).c_str());
    unsigned long clients = std::strtoul(most.c_str(), nullptr, 10);
    if (most.empty() || most.find_first_not_of("0123456789") != std::string::npos || clients == 0 ||
        clients > kMostMaxClients) {
        jtPrintf(0, "Trelvo -- %s is not a number of clients from 1 to %u: '%s'\n", kMaxClientsValue,
                 kMostMaxClients, most.c_str());
        return false;
    }
    settings->maxClients = static_cast<unsigned>(clients);
    return true;
}

bool peerAllowed(const ServerSettings& settings, std::uint32_t address)
{
    // An empty list allows nobody; parsePeerList never returns success with an empty list.
    for (const PeerRange& r : settings.allowed)
        if ((address & r.mask) == r.network) return true;
    return false;
}

}  // namespace trelvo
