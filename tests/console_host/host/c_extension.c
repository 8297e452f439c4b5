/* An extension written in plain C and built without unwind tables, as extensions of other
   makers are: nothing may be thrown through its frames. Its commands ask for a symbol that
   does not exist and call the callbacks the host does not serve, then go on printing. */
#include <stddef.h>
#include <stdint.h>

#define EXPORT __attribute__((visibility("default")))

/* The 64-bit-address callback table, slot by slot. */
struct Apis64 {
    uint32_t size;
    void (*Output)(const char* format, ...);
    uint64_t (*GetExpression)(const char* expression);
    void (*GetSymbol)(uint64_t address, char* buffer, uint64_t* displacement);
    uint64_t (*Disasm)(uint64_t* address, char* buffer, int showEffectiveAddress);
    uint32_t (*CheckControlC)(void);
    uint32_t (*ReadProcessMemory)(uint64_t address, void* buffer, uint32_t size, uint32_t* bytesRead);
    uint32_t (*WriteProcessMemory)(uint64_t address, const void* buffer, uint32_t size, uint32_t* bytesWritten);
    uint32_t (*GetThreadContext)(uint32_t processor, void* context, uint32_t size);
    uint32_t (*SetThreadContext)(uint32_t processor, void* context, uint32_t size);
    uint32_t (*Ioctl)(uint16_t request, void* data, uint32_t size);
    uint32_t (*StackTrace)(uint64_t frameAddress, uint64_t stackAddress, uint64_t programCounter, void* frames,
                           uint32_t frameCount);
};

struct ExtApiVersion {
    uint16_t MajorVersion, MinorVersion, Revision, Reserved;
};

static struct Apis64 table;
static struct ExtApiVersion version = {1, 0, 6, 0};

EXPORT void WinDbgExtensionDllInit(struct Apis64* apis, uint16_t major, uint16_t minor)
{
    (void)major;
    (void)minor;
    table = *apis;
}

EXPORT struct ExtApiVersion* ExtensionApiVersion(void) { return &version; }

EXPORT void lookup(void* process, void* thread, uint64_t pc, uint32_t processor, const char* args)
{
    (void)process, (void)thread, (void)pc, (void)processor;
    uint64_t unknown = table.GetExpression(args[0] ? args : "VERIDADOR!no_such_symbol");
    uint64_t again = table.GetExpression("VERIDADOR!no_such_symbol");
    uint64_t known = table.GetExpression("VERIDADOR!Monitor_Yields");
    table.Output("unknown %I64x, again %I64x, known %s\n", unknown, again, known ? "found" : "missing");
}

EXPORT void unsupported(void* process, void* thread, uint64_t pc, uint32_t processor, const char* args)
{
    (void)process, (void)thread, (void)pc, (void)processor, (void)args;
    uint64_t address = 0;
    char text[64];
    uint8_t data[64] = {0};
    uint64_t disasm = table.Disasm(&address, text, 0);
    uint32_t get = table.GetThreadContext(0, data, sizeof data);
    uint32_t set = table.SetThreadContext(0, data, sizeof data);
    uint32_t stack = table.StackTrace(0, 0, 0, data, 1);
    uint32_t context = table.Ioctl(1, data, sizeof data);
    uint32_t unknown = table.Ioctl(99, data, sizeof data);
    table.Output("answers %I64u %u %u %u %u %u\n", disasm, get, set, stack, context, unknown);
}
