// The handler table and the public calls; each call takes the layer's lock.
#include "symbols/symbols.h"

#include "symbols/file_search.h"
#include "symbols/module.h"

#include <cerrno>
#include <map>
#include <mutex>

namespace symbols {
namespace {

// Owns its modules through unique_ptr, so erasing a handler in cleanup destroys every module it
// loaded.
struct Handler {
    std::string searchPath;
    std::vector<std::unique_ptr<Module>> modules;
};

// This one mutex guards handlers and currentOptions. errorCode needs no lock because each thread
// has its own copy.
std::mutex mutex;
std::map<std::uint32_t, Handler> handlers;
std::uint32_t currentOptions = 0;
// Thread-local so that a call in one thread cannot overwrite the code lastError() returns in
// another.
thread_local int errorCode = 0;

// Records e as the thread's last error and turns it into the call's bool result: 0 gives true.
bool done(int e)
{
    errorCode = e;
    return e == 0;
}

Handler* findHandler(std::uint32_t handler)
{
    auto it = handlers.find(handler);
    return it == handlers.end() ? nullptr : &it->second;
}

// A linear search by base. Bases are unique within a handler because loadModule refuses a second
// image at a base already present.
Module* findModule(Handler& h, std::uint64_t imageBase)
{
    for (auto& m : h.modules)
        if (m->imageBase() == imageBase) return m.get();
    return nullptr;
}

// Runs query on the module of imageBase in the handler.
template <typename Query>
bool onModule(std::uint32_t handler, std::uint64_t imageBase, Query query)
{
    std::lock_guard<std::mutex> lock(mutex);
    Handler* h = findHandler(handler);
    Module* m = h ? findModule(*h, imageBase) : nullptr;
    // An unknown handler and an unknown base both give EINVAL. Otherwise the query's int return
    // becomes the errno.
    if (!m) return done(EINVAL);
    return done(query(*m));
}

}  // namespace

int lastError() { return errorCode; }

bool initialize(std::uint32_t handler, const char* searchPath)
{
    std::lock_guard<std::mutex> lock(mutex);
    // try_emplace leaves an existing handler untouched, so a second initialize with the same
    // number fails with EEXIST and keeps its modules and path.
    auto [it, added] = handlers.try_emplace(handler);
    if (!added) return done(EEXIST);
    it->second.searchPath = searchPath ? searchPath : ".";
    return done(0);
}

bool cleanup(std::uint32_t handler)
{
    std::lock_guard<std::mutex> lock(mutex);
    // erase returns the count removed, so 0 means the handler was unknown.
    return done(handlers.erase(handler) ? 0 : EINVAL);
}

std::uint32_t setOptions(std::uint32_t options)
{
    std::lock_guard<std::mutex> lock(mutex);
    currentOptions = options;
    // Cannot fail, so the error is cleared directly. The options are read by Module::load, which
    // means they apply to modules loaded afterwards.
    errorCode = 0;
    return currentOptions;
}

std::uint32_t options()
{
    std::lock_guard<std::mutex> lock(mutex);
    return currentOptions;
}

bool setSearchPath(std::uint32_t handler, const char* searchPath)
{
    std::lock_guard<std::mutex> lock(mutex);
    Handler* h = findHandler(handler);
    if (!h) return done(EINVAL);
    h->searchPath = searchPath ? searchPath : ".";
    return done(0);
}

std::uint64_t loadModule(std::uint32_t handler, const char* imageName)
{
    std::lock_guard<std::mutex> lock(mutex);
    Handler* h = findHandler(handler);
    if (!h || !imageName) {
        done(EINVAL);
        return 0;
    }
    // An empty result means no folder on the search path held the image.
    std::string file = findOnPath(h->searchPath, imageName);
    if (file.empty()) {
        done(ENOENT);
        return 0;
    }
    // A file already loaded by this handler, matched by the path findOnPath returned, gives 0 with
    // error 0. Callers tell this apart from failure by lastError().
    for (auto& m : h->modules)
        if (m->imagePath() == file) {
            done(0);
            return 0;
        }
    int e = 0;
    auto module = Module::load(file, h->searchPath, currentOptions, &e);
    if (!module) {
        done(e);
        return 0;
    }
    // The base is known only after parsing the image, so the duplicate check comes after the load.
    // The freshly loaded module is then discarded.
    if (findModule(*h, module->imageBase())) {
        done(EEXIST);  // another image at the same base
        return 0;
    }
    std::uint64_t base = module->imageBase();
    h->modules.push_back(std::move(module));
    done(0);
    return base;
}

bool unloadModule(std::uint32_t handler, std::uint64_t imageBase)
{
    std::lock_guard<std::mutex> lock(mutex);
    Handler* h = findHandler(handler);
    if (!h) return done(EINVAL);
    // Erasing destroys the module, and only the first module at that base is removed.
    for (auto it = h->modules.begin(); it != h->modules.end(); ++it)
        if ((*it)->imageBase() == imageBase) {
            h->modules.erase(it);
            return done(0);
        }
    return done(EINVAL);
}

bool symbolFromName(std::uint32_t handler, const char* name, std::uint64_t* address)
{
    std::lock_guard<std::mutex> lock(mutex);
    Handler* h = findHandler(handler);
    if (!h || !name) return done(EINVAL);
    // Modules are tried in load order. The first whose symbol lookup returns 0 supplies the
    // address.
    for (auto& m : h->modules)
        if (m->symbol(name, address) == 0) return done(0);
    return done(ENOENT);
}

namespace {

// Runs lookup on the module of imageBase, or on every module until one knows the name.
template <typename Lookup>
bool byName(std::uint32_t handler, std::uint64_t imageBase, const char* name, Lookup lookup)
{
    std::lock_guard<std::mutex> lock(mutex);
    Handler* h = findHandler(handler);
    if (!h || !name) return done(EINVAL);
    // e starts at EINVAL, so a handler with no modules, or none at imageBase, reports EINVAL.
    // Otherwise the last module tried supplies the error: for example, ENOENT from every module
    // gives ENOENT.
    int e = EINVAL;
    for (auto& m : h->modules) {
        // An imageBase of 0 matches every module.
        if (imageBase != 0 && m->imageBase() != imageBase) continue;
        e = lookup(*m);
        if (e == 0) break;
    }
    return done(e);
}

}  // namespace

bool typeFromName(std::uint32_t handler, std::uint64_t imageBase, const char* name, TypeFound* found)
{
    return byName(handler, imageBase, name, [&](Module& m) { return m.typeByName(name, found); });
}

bool typeOrDataFromName(std::uint32_t handler, std::uint64_t imageBase, const char* name, TypeFound* found)
{
    return byName(handler, imageBase, name, [&](Module& m) { return m.typeOrDataByName(name, found); });
}

bool typeTag(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::uint32_t* tag)
{
    return onModule(handler, imageBase, [&](Module& m) { return m.tag(id, tag); });
}

bool typeName(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::string* name)
{
    return onModule(handler, imageBase, [&](Module& m) { return m.name(id, name); });
}

bool typeLength(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::uint64_t* length)
{
    return onModule(handler, imageBase, [&](Module& m) { return m.length(id, length); });
}

bool typeTypeId(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::uint32_t* typeId)
{
    return onModule(handler, imageBase, [&](Module& m) { return m.typeId(id, typeId); });
}

bool typeBasicType(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::uint32_t* basicType)
{
    return onModule(handler, imageBase, [&](Module& m) { return m.basicType(id, basicType); });
}

bool typeIndexTypeId(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::uint32_t* indexTypeId)
{
    return onModule(handler, imageBase, [&](Module& m) { return m.indexTypeId(id, indexTypeId); });
}

bool typeChildCount(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::uint32_t* count)
{
    return onModule(handler, imageBase, [&](Module& m) {
        const std::vector<std::uint32_t>* c = nullptr;
        int e = m.children(id, &c);
        // children hands back a pointer into the module's own vector. The count is therefore read
        // inside the lambda while the lock is still held.
        if (!e) *count = static_cast<std::uint32_t>(c->size());
        return e;
    });
}

bool typeChildren(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::vector<std::uint32_t>* children)
{
    return onModule(handler, imageBase, [&](Module& m) {
        const std::vector<std::uint32_t>* c = nullptr;
        int e = m.children(id, &c);
        // The vector is copied out before the lock is released, so the caller never holds a
        // pointer into the module.
        if (!e) *children = *c;
        return e;
    });
}

bool typeDataKind(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::uint32_t* dataKind)
{
    return onModule(handler, imageBase, [&](Module& m) { return m.dataKind(id, dataKind); });
}

bool typeOffset(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::uint32_t* offset)
{
    return onModule(handler, imageBase, [&](Module& m) { return m.offset(id, offset); });
}

bool typeValue(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::int64_t* value)
{
    return onModule(handler, imageBase, [&](Module& m) { return m.value(id, value); });
}

bool typeBitPosition(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::uint32_t* position)
{
    return onModule(handler, imageBase, [&](Module& m) { return m.bitPosition(id, position); });
}

bool typeAddress(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::uint64_t* address)
{
    return onModule(handler, imageBase, [&](Module& m) { return m.address(id, address); });
}

bool typeUdtKind(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::uint32_t* udtKind)
{
    return onModule(handler, imageBase, [&](Module& m) { return m.udtKind(id, udtKind); });
}

}  // namespace symbols
