/*
 * Builds the expected queue-table text: the column header and the row of each request that
 * placeChain lays out.
 */
#include "cmdb_fixture.h"

#include <cstdio>
#include <iterator>

namespace cmdbtest {

const char* const kColumns =
    "cm_p       | state  | lun  | fru | Age (Sec) | subrqc | fail | chain    | ext_id   | sender \n";

std::string row(std::uint32_t n, std::uint32_t i) {
    // Names for states 0x0100..0x0104; any later chain position gets "?".
    static const char* const kBindStates[] = {"BIND_START", "BIND_START_WAIT_PEER", "BIND_START_PEER_ACK",
                                              "BIND_DEFINES_FAILED", "BIND_DEFINES_SUCCESS"};
    char text[200];
    std::snprintf(text, sizeof text,
                  "0x%8x | 0x%4x |    0 |   0 |  200.0    |     0  |    0 |0x       0|0x       0|0x       0| %s\r\n",
                  request(n), 0x0100 + i, i < std::size(kBindStates) ? kBindStates[i] : "?");
    return text;
}

}  // namespace cmdbtest
