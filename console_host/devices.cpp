/*
 * Builds the two live device records of a role and runs it. initAndRunConsoleIntf_internal loads
 * the symbol table for every role but 1 and picks the cons_intf row whose consType matches. It
 * lets only role 0 open the trace device writable, then copies the back and then the front
 * template into BackIntf and FrontIntf. It links the two records as peers and starts the role's
 * main loop. The main loop calls openDevices, which opens back before front; sendToBack later
 * routes each target request to the back record.
 */
#include "devices.h"

#include "callbacks.h"
#include "console_device.h"
#include "diagnostics.h"
#include "host_build.h"
#include "output.h"
#include "queue_mode.h"
#include "server.h"
#include "tcp_device.h"
#include "trace_device.h"
#include "target/symbol_eval.h"

#include <cstdio>

namespace trelvo {

// Templates, copied whole into a live record; an absent operation is never called.
const DevIntf com_intf[3] = {
    {kConsoleDevice, "Console", initConsoleDevice, openConsoleDevice, initConsoleDevice, nullptr, rcvConsole,
     nullptr, processRcvdBufferConsole, 0, -1, nullptr, "", -1, -1, 0, nullptr, nullptr, nullptr},
    {kJtraceDevice, "Jtrace", initConsoleDevice, openJtraceDevice, closeJtraceDevice, sendRcvJtraceDevice, nullptr,
     nullptr, nullptr, 0, -1, nullptr, "", -1, -1, 0, nullptr, nullptr, nullptr},
    {kTcpDevice, "TCP", initTcp, openTcp, closeTcp, sendRcvTcp, rcvTcp, sendTcp, nullptr, 0, -1, nullptr, "", -1, -1,
     0, nullptr, nullptr, nullptr},
};

// Indexed by consType: the front device gives commands and the back serves target requests; roles
// 0 and 3 differ only in their main loop.
ConsIntf cons_intf[4] = {
    {0, kConsoleDevice, kJtraceDevice, consMainLoop, nullptr, nullptr},
    {1, kConsoleDevice, kTcpDevice, consMainLoop, nullptr, nullptr},
    {2, kTcpDevice, kJtraceDevice, redirectMainLoop, nullptr, nullptr},
    {3, kConsoleDevice, kJtraceDevice, consMainLoopQueue, nullptr, nullptr},
};

// Null until a role is chosen; backDevice and the diagnostics routing test it.
ConsIntf* cons_p = nullptr;
DevIntf FrontIntf;
DevIntf BackIntf;

bool initConsoleDevice(DevIntf*) { return true; }

DevIntf* initDevIntf(ConsIntf* owner, std::int32_t deviceType, DevIntf* storage)
{
    const DevIntf* pattern = nullptr;
    const DevIntf* templates = hostBuild().deviceTemplates ? hostBuild().deviceTemplates : com_intf;
    // No early exit, so when two templates share a type the last one is used; a build's own table
    // is also read as three entries.
    for (int i = 0; i < 3; ++i)
        if (templates[i].type == deviceType) pattern = &templates[i];
    if (!pattern) return nullptr;
    *storage = *pattern;
    // The copy's handles are reset and its owner and self links set before init runs on it.
    storage->hDevice = -1;
    storage->traceDevice = nullptr;
    storage->owner = owner;
    storage->self = storage;
    jtPrintf(kDebugInit, "Initializing %s Device...\n", storage->name);
    if (!storage->init(storage)) return nullptr;
    jtPrintf(kDebugInit, "%s Device Init succeeded.\n", storage->name);
    return storage;
}

int initAndRunConsoleIntf_internal(int consType)
{
    if (consType == 0 || consType == 3) jtPrintf(kDebugInit, "Initializing Symbol Table...\n");
    // Role 1 forwards to a TCP back device and skips the symbol table; for the others a failure
    // gives -5.
    if (consType != 1) {
        if (!JtGetSymbolValue_drivers()) {
            // With the reason: the image named, and what is wrong with it.
            jtPrintf(0, "Trelvo -- Error in initializing symbol table\n\t%s\n", JtDriverListError().c_str());
            return -5;
        }
        if (consType != 2) jtPrintf(kDebugInit, "Symbol Table initialized\n");
    }

    ConsIntf* row = nullptr;
    for (ConsIntf& r : cons_intf)
        if (r.consType == consType) row = &r;
    if (!row) {
        std::printf("Trelvo -- logic error consType (%d) not matched\n", consType);
        return -2;
    }
    cons_p = row;
    // Only the local role may write to the target.
    jtraceOpenWritable = consType == 0;
    row->back = initDevIntf(row, row->backType, &BackIntf);
    if (!row->back) return -3;
    row->front = initDevIntf(row, row->frontType, &FrontIntf);
    if (!row->front) return -4;
    row->front->peer = row->back;
    row->back->peer = row->front;

    JtWinDbgExtensionDllInit();
    // Role 2 runs the build's server loop when one is given; positive loop results are reported as
    // 0.
    MainLoop loop = consType == 2 && hostBuild().serverLoop ? hostBuild().serverLoop : row->mainLoop;
    int result = loop(row);
    return result < 0 ? result : 0;
}

bool openDevices()
{
    jtPrintf(kDebugInit, "OpenDevices - 1");
    if (!cons_p->back->open(cons_p->back)) return false;
    if (!cons_p->front->open(cons_p->front)) return false;
    jtPrintf(kDebugInit, "OpenDevices - %d", 2);
    return true;
}

DevIntf* backDevice() { return cons_p ? cons_p->back : nullptr; }

std::uint32_t sendToBack(std::uint32_t code, const void* request, std::uint32_t requestLength, void* reply,
                         std::uint32_t replyCapacity)
{
    // Pending console output may be flushed before each request; the result is also 0 when the
    // back device has no sendRcv.
    flushConsoleIfDue();
    DevIntf* back = backDevice();
    if (!back || !back->sendRcv) return 0;
    return back->sendRcv(back, code, request, requestLength, reply, replyCapacity);
}

}  // namespace trelvo
