// Devices and console interfaces: every role is a front device (where commands come from) and
// a back device (where target requests go), built from fixed templates into two live records.
#pragma once

#include "tcp_message.h"

#include <cstddef>
#include <cstdint>

namespace jtrace {
class Device;
}

namespace trelvo {

enum DeviceType : std::int32_t { kConsoleDevice = 0, kTcpDevice = 1, kJtraceDevice = 2 };

struct ConsIntf;

struct DevIntf {
    std::int32_t type;
    char name[80];
    bool (*init)(DevIntf* device);
    bool (*open)(DevIntf* device);
    bool (*close)(DevIntf* device);
    // Bytes of reply received, 0 on failure.
    std::uint32_t (*sendRcv)(DevIntf* device, std::uint32_t code, const void* request, std::uint32_t requestLength,
                             void* reply, std::uint32_t replyCapacity);
    int (*rcv)(DevIntf* device, TcpMsgHeader* header, char* buffer);
    int (*send)(DevIntf* device, TcpMsgHeader* header, const char* buffer);
    int (*process)(DevIntf* device, TcpMsgHeader* header, char* buffer);  // 0: quit
    std::uint16_t tcpPort;
    int hDevice;                   // console input descriptor; -1 when closed
    jtrace::Device* traceDevice;   // the trace device's open handle; null when closed
    char remoteHost[256];
    int dataSocket;
    int listenSocket;
    std::uint32_t linkLost;
    ConsIntf* owner;
    DevIntf* self;
    DevIntf* peer;
};

using MainLoop = int (*)(ConsIntf* row);  // negative: the role could not start

struct ConsIntf {
    int consType;
    std::int32_t frontType;
    std::int32_t backType;
    MainLoop mainLoop;
    DevIntf* front;
    DevIntf* back;
};

extern const DevIntf com_intf[3];
extern ConsIntf cons_intf[4];
extern ConsIntf* cons_p;
extern DevIntf FrontIntf;
extern DevIntf BackIntf;

// The always-true operation.
bool initConsoleDevice(DevIntf* device);

DevIntf* initDevIntf(ConsIntf* owner, std::int32_t deviceType, DevIntf* storage);
// 0 when the role's main loop ended; -2 no row, -3 back device, -4 front device, or the main
// loop's own negative result when the role could not start.
int initAndRunConsoleIntf_internal(int consType);
bool openDevices();

// The back device of the role in force, or null; what every target request goes to.
DevIntf* backDevice();
// One request to the back device; 0 without one.
std::uint32_t sendToBack(std::uint32_t code, const void* request, std::uint32_t requestLength, void* reply,
                         std::uint32_t replyCapacity);

}  // namespace trelvo
