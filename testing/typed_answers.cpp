/*
 * Makes TypedAnswers callables that answer IG_IS_PTR64, IG_GET_TYPE_SIZE and IG_DUMP_SYMBOL_INFO
 * through the console host's JtIoctl, with the host's back device swapped for one whose memory
 * reads come from fakeHost(). makeTypedAnswers empties the host's symbol cache, loads each module
 * once up front and again on every call. withoutField, withoutType and failingField wrap an
 * answers callable, answering chosen requests with kFieldReadFailed or 0 and passing the rest on.
 */
#include "typed_answers.h"

#include "fake_host.h"

#include "callbacks.h"
#include "devices.h"
#include "trace_device.h"

#include "extapi/extapi.h"
#include "jtrace/device.h"
#include "target/symbol_eval.h"
#include "util/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace testkit {
namespace {

struct Module {
    std::string folder;
    std::string name;  // upper case

    bool load() const
    {
        std::uint32_t status = 0;
        // Success is a non-negative result from JtGetSymbolValue_cache, called with the upper-case
        // module name and an empty symbol; status is not examined.
        return trelvo::JtGetSymbolValue_cache(name.c_str(), "", folder.c_str(), &status) >= 0;
    }
};

// The trace device with the fake host's memory in place of the target image: memory reads are
// answered from it (all or nothing, as the device reads), every other request by the device's
// own serve side.
std::uint32_t kitSendRcv(trelvo::DevIntf* device, std::uint32_t code, const void* request,
                         std::uint32_t requestLength, void* reply, std::uint32_t replyCapacity)
{
    if (code != jtrace::IOCTL_JTRACE_READ_MEMORY)
        return trelvo::sendRcvJtraceDevice(device, code, request, requestLength, reply, replyCapacity);
    jtrace::JtraceMemRequest r{};
    // A request shorter than JtraceMemRequest, or a length beyond the reply buffer, answers 0
    // bytes; so does any failing read, since SparseMemory::read is all or nothing.
    if (requestLength < sizeof r) return 0;
    std::memcpy(&r, request, sizeof r);
    if (r.length > replyCapacity) return 0;
    const FakeHost& host = fakeHost();
    // The physical flag in space selects the fake host's physical memory in place of its virtual
    // memory.
    const SparseMemory& space = (r.space & trelvo::kSpacePhysical) ? host.physical : host.memory;
    return space.read(r.address, reply, r.length) ? r.length : 0;
}

// That device as the back device of the console host while one request is answered.
class KitBackDevice {
public:
    // Saves cons_p and points it at a one-row console whose back device is device_; the destructor
    // puts the saved pointer back, so the swap lasts as long as the object. Copying is deleted so
    // one saved pointer is restored only once.
    KitBackDevice() : saved_(trelvo::cons_p)
    {
        std::strcpy(device_.name, "Typed kit");
        device_.type = trelvo::kJtraceDevice;
        device_.sendRcv = kitSendRcv;
        device_.hDevice = -1;
        row_.back = &device_;
        trelvo::cons_p = &row_;
        // The host asks its own Ioctl slot for the pointer size.
        if (!trelvo::ExtensionApis.Ioctl) trelvo::ExtensionApis.Ioctl = trelvo::JtIoctl;
    }
    ~KitBackDevice() { trelvo::cons_p = saved_; }
    KitBackDevice(const KitBackDevice&) = delete;
    KitBackDevice& operator=(const KitBackDevice&) = delete;

private:
    trelvo::DevIntf device_{};
    trelvo::ConsIntf row_{};
    trelvo::ConsIntf* saved_;
};

}  // namespace

TypedAnswers makeTypedAnswers(const std::string& moduleFolder, const std::string& module)
{
    return makeTypedAnswers(std::vector<std::string>{moduleFolder + "/" + module});
}

TypedAnswers makeTypedAnswers(const std::vector<std::string>& images)
{
    std::vector<Module> modules;
    for (const std::string& image : images) {
        // The folder is what precedes the last slash ("." without one), and the name is the file
        // name up to its first dot, upper-cased in place. For example, "fix/x64/veridador.sys"
        // gives "fix/x64" and "VERIDADOR".
        std::size_t slash = image.find_last_of('/');
        std::string file = image.substr(slash + 1);
        Module m{slash == std::string::npos ? "." : image.substr(0, slash), file.substr(0, file.find('.'))};
        trelvo::upperStr(m.name.data(), m.name.c_str());
        modules.push_back(m);
    }
    // The cache is emptied before loading, so modules from earlier lookups are dropped. A module
    // that fails to load fails the test, but the answers are still returned.
    trelvo::JtGetSymbolValue_cleanup();
    for (const Module& m : modules)
        if (!m.load()) ADD_FAILURE() << "no module " << m.name << " in " << m.folder;
    return [modules](std::uint16_t request, void* data, std::uint32_t size) -> std::uint32_t {
        // Each call loads the modules again because they may have left the cache since the last
        // call; the result is ignored here.
        for (const Module& m : modules) m.load();
        switch (request) {
        case extapi::IG_IS_PTR64:
        case extapi::IG_GET_TYPE_SIZE:
        case extapi::IG_DUMP_SYMBOL_INFO: {
            // The kit's back device is in place only for this one JtIoctl call; any other request
            // answers 0.
            KitBackDevice back;
            return trelvo::JtIoctl(request, data, size);
        }
        default: return 0;
        }
    };
}

namespace {

// answers, except that the one-field IG_DUMP_SYMBOL_INFO requests that fails accepts fail with
// kFieldReadFailed.
TypedAnswers failingWhen(TypedAnswers answers, std::function<bool(const extapi::SymDumpParam&)> fails)
{
    return [answers = std::move(answers), fails = std::move(fails)](std::uint16_t request, void* data,
                                                                    std::uint32_t size) -> std::uint32_t {
        const auto* param = static_cast<const extapi::SymDumpParam*>(data);
        // Only requests with exactly one named field reach fails, so multi-field requests and
        // those whose one field has no name pass on unchanged; a null data pointer also passes on.
        if (request == extapi::IG_DUMP_SYMBOL_INFO && param && param->nFields == 1 && param->Fields[0].fName &&
            fails(*param))
            return kFieldReadFailed;
        return answers(request, data, size);
    };
}

}  // namespace

TypedAnswers withoutField(TypedAnswers answers, std::string field)
{
    // Only the field name is compared, so that field fails in every type and for every option.
    return failingWhen(std::move(answers), [field = std::move(field)](const extapi::SymDumpParam& param) {
        return field == param.Fields[0].fName;
    });
}

TypedAnswers withoutType(TypedAnswers answers, std::string type)
{
    return [answers = std::move(answers), type = std::move(type)](std::uint16_t request, void* data,
                                                                  std::uint32_t size) -> std::uint32_t {
        const auto* param = static_cast<const extapi::SymDumpParam*>(data);
        // A matching type name makes IG_GET_TYPE_SIZE answer 0 and IG_DUMP_SYMBOL_INFO fail; every
        // other request, and every other name, passes on.
        if (param && param->sName && param->sName == type) {
            if (request == extapi::IG_GET_TYPE_SIZE)
                return 0;
            if (request == extapi::IG_DUMP_SYMBOL_INFO)
                return kFieldReadFailed;
        }
        return answers(request, data, size);
    };
}

TypedAnswers failingField(TypedAnswers answers, const std::string& type, const std::string& field,
                          std::uint32_t options)
{
    return failingWhen(std::move(answers), [type, field, options](const extapi::SymDumpParam& param) {
        // Type name, field name and field options must all match exactly, so the same field read
        // with other options, or in another type, is still answered.
        return param.sName && param.sName == type && field == param.Fields[0].fName &&
               param.Fields[0].fOptions == options;
    });
}

}  // namespace testkit
