// Byte positions of the messaging records that the 64-bit-target views read whole: the four
// single-record views and the counter block. These records hold 32-bit words on every target.
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl::t64::cmi {

constexpr std::uint32_t kMdbSize = 88;
constexpr std::uint32_t kCmbSize = 124;
constexpr std::uint32_t kRbSize = 24;
constexpr std::uint32_t kCmbCtlSize = 24;

// CMI_MDB
constexpr Field kMdbPrev = u32(0), kMdbNext = u32(4), kMdbReqId = u32(8), kMdbSeqNo = u32(12),
                kMdbMbSeqNum = u32(16), kMdbFlags = u32(20), kMdbBytes = u32(24), kMdbStatus = u32(76),
                kMdbChannel = u32(80), kMdbContext = u32(84);
// The two scatter-gather elements shown: address, then count.
constexpr Table kMdbSg = {28, 16, 2};
constexpr Field kSgAddress = u32(0), kSgCount = u32(4);

// CMI_CMB
constexpr Field kCmbPrev = u32(0), kCmbNext = u32(4), kCmbReqId = u32(8), kCmbFlags = u32(12),
                kCmbMsgSgl = u32(16), kCmbCacheSgl = u32(20), kCmbCmType = u32(100), kCmbBmNum = u32(104),
                kCmbCurMsgSglId = u32(108), kCmbCurCacheSglId = u32(112), kCmbError = u32(116),
                kCmbChannel = u8(120);

// CMI_RB
constexpr Field kRbNext = u32(0), kRbOpcode = u32(4), kRbXferCnt = u32(8), kRbSgPtr = u32(12),
                kRbBuffId = u32(16), kRbCmReqId = u32(20);

// CMI_CMB_CTL
constexpr Field kCtlPrev = u32(0), kCtlNext = u32(4), kCtlCmb = u32(8), kCtlMsgSglId = u32(12),
                kCtlCacheSglId = u32(16), kCtlSeqno = u32(20);

// The counter block: twelve arrays of one 32-bit counter per channel.
constexpr std::uint32_t kStatsSize = 192;
constexpr std::uint32_t kStatsChannels = 4;
constexpr Table counter(std::uint32_t c) { return {16 * c, 4, kStatsChannels}; }
constexpr Table kSends = counter(0), kSendErrors = counter(1), kSendAcks = counter(2), kAckErrors = counter(3),
                kReceived = counter(4), kReceivedCm = counter(5), kReceivedCache = counter(6),
                kDropped = counter(7), kCloses = counter(8), kCloseAcks = counter(9), kContactsLost = counter(10),
                kCmbAborts = counter(11);

}  // namespace brendl::t64::cmi
