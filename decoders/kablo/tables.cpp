/*
 * Holds the data file's named tables in one array indexed by TableId, so the order of its rows
 * must match that enum. Code lists map numbers to texts, and name maps map names to values. Every
 * lookup scans the rows in order and returns the first match. An out-of-range TableId reads an
 * empty static list.
 */
#include "tables.h"

#include "text.h"

#include <cstring>
#include <strings.h>

namespace kablo {

// The extra final row with a null name ends the scans in cfgmap_find and tables_clear.
configmap configmaps[T_TABLE_COUNT + 1] = {
    {"reportalias", KIND_NAME_MAP, {}, {}},
    {"reportname", KIND_CODE_LIST, {}, {}},
    {"flag", KIND_CODE_LIST, {}, {}},
    {"marker", KIND_CODE_LIST, {}, {}},
    {"hashtable", KIND_CODE_LIST, {}, {}},
    {"reporthead", KIND_CODE_LIST, {}, {}},
    {"disk_raidtype", KIND_CODE_LIST, {}, {}},
    {"rg_raidtype", KIND_CODE_LIST, {}, {}},
    {"luntype", KIND_CODE_LIST, {}, {}},
    {"lunstate", KIND_CODE_LIST, {}, {}},
    {"diskstate", KIND_CODE_LIST, {}, {}},
    {"cachestate", KIND_CODE_LIST, {}, {}},
    {"powerstate", KIND_CODE_LIST, {}, {}},
    {"module_substate", KIND_CODE_LIST, {}, {}},
    {"flexport_role", KIND_CODE_LIST, {}, {}},
    {"flexport_usage", KIND_CODE_LIST, {}, {}},
    {"flexport_state", KIND_CODE_LIST, {}, {}},
    {"flexport_substate", KIND_CODE_LIST, {}, {}},
    {"iom_state", KIND_CODE_LIST, {}, {}},
    {"iom_substate", KIND_CODE_LIST, {}, {}},
    {"iom_powerstate", KIND_CODE_LIST, {}, {}},
    {"link", KIND_CODE_LIST, {}, {}},
    {"enclosuretype", KIND_CODE_LIST, {}, {}},
    {"spid", KIND_CODE_LIST, {}, {}},
    {"longspid", KIND_CODE_LIST, {}, {}},
    {"efdcache_state", KIND_CODE_LIST, {}, {}},
    {"efdcache_mode", KIND_CODE_LIST, {}, {}},
    {"efdcache_raidtype", KIND_CODE_LIST, {}, {}},
    {"efd_pool_state", KIND_CODE_LIST, {}, {}},
    {"dedup_pool_state", KIND_CODE_LIST, {}, {}},
    {"dedup_lun_state", KIND_CODE_LIST, {}, {}},
    {"dedup_lun_status", KIND_CODE_LIST, {}, {}},
    {"dedup_throttle", KIND_CODE_LIST, {}, {}},
    {"dayname", KIND_CODE_LIST, {}, {}},
    {nullptr, 0, {}, {}},
};

namespace {

// Words are compared without regard to case. Any other word counts as false.
const struct {
    const char* word;
    int truth;
} boolean_values[] = {
    {"true", 1}, {"yes", 1}, {"enabled", 1}, {"1", 1},
    {"false", 0}, {"no", 0}, {"disabled", 0}, {"0", 0},
};

bool valid(TableId t) { return t >= 0 && t < T_TABLE_COUNT; }

}  // namespace

configmap* cfgmap_find(const char* name)
{
    // Caches the last map found, so repeated lookups of the same name skip the scan. A name that
    // is not found leaves the cache unchanged.
    static configmap* last = nullptr;
    if (!name)
        return nullptr;
    if (last && std::strcmp(last->name, name) == 0)
        return last;
    for (configmap* m = configmaps; m->name; ++m) {
        if (std::strcmp(m->name, name) == 0)
            return last = m;
    }
    return nullptr;
}

const std::vector<CodeRow>& code_list(TableId table)
{
    static const std::vector<CodeRow> none;
    return valid(table) ? configmaps[table].codes : none;
}

const std::vector<MapRow>& name_map(TableId table)
{
    static const std::vector<MapRow> none;
    return valid(table) ? configmaps[table].map : none;
}

void tables_clear()
{
    for (configmap* m = configmaps; m->name; ++m) {
        m->codes.clear();
        m->map.clear();
    }
}

// Returns -1 for a null text or when no row has that text.
int32_t txtlist_find_name(TableId table, const char* text)
{
    if (!text)
        return -1;
    for (const CodeRow& r : code_list(table)) {
        if (r.text == text)
            return r.number;
    }
    return -1;
}

// The returned pointer is the row's own string, valid until the table changes.
const char* txtlist_find_value(TableId table, int32_t number)
{
    for (const CodeRow& r : code_list(table)) {
        if (r.number == number)
            return r.text.c_str();
    }
    return nullptr;
}

const char* txtmap_find_name(TableId table, const char* name)
{
    if (!name)
        return nullptr;
    for (const MapRow& r : name_map(table)) {
        if (r.name == name)
            return r.value.c_str();
    }
    return nullptr;
}

const char* get_tag_default(const char* text, TableId table, const char* dflt)
{
    if (!text || !*text)
        return dflt;
    // The text must start with a digit, after one optional '-'; anything else gives dflt. For
    // example, "7" gives the text of row 7, or dflt when no row has 7.
    const char* digits = text[0] == '-' ? text + 1 : text;
    if (*digits < '0' || *digits > '9')
        return dflt;
    const char* found = txtlist_find_value(table, atox(digits, 10));
    return found ? found : dflt;
}

const char* get_dtag(const char* text, TableId table)
{
    // When the code cannot be decoded, or decodes to an empty text, the input text comes back
    // unchanged.
    const char* found = get_tag_default(text, table, "");
    return found && *found ? found : text;
}

int decode_boolean(const char* text)
{
    // A null text or an unknown word gives 0.
    if (!text)
        return 0;
    for (const auto& b : boolean_values) {
        if (strcasecmp(b.word, text) == 0)
            return b.truth;
    }
    return 0;
}

}  // namespace kablo
