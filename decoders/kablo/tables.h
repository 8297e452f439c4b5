// The data file's code tables: registry, rows and lookups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kablo {

// Registry order; every table is filled from the data-file rows that start with its name.
enum TableId : int {
    T_REPORTALIAS,
    T_REPORTNAME,
    T_FLAG,
    T_MARKER,
    T_HASHTABLE,
    T_REPORTHEAD,
    T_DISK_RAIDTYPE,
    T_RG_RAIDTYPE,
    T_LUNTYPE,
    T_LUNSTATE,
    T_DISKSTATE,
    T_CACHESTATE,
    T_POWERSTATE,
    T_MODULE_SUBSTATE,
    T_FLEXPORT_ROLE,
    T_FLEXPORT_USAGE,
    T_FLEXPORT_STATE,
    T_FLEXPORT_SUBSTATE,
    T_IOM_STATE,
    T_IOM_SUBSTATE,
    T_IOM_POWERSTATE,
    T_LINK,
    T_ENCLOSURETYPE,
    T_SPID,
    T_LONGSPID,
    T_EFDCACHE_STATE,
    T_EFDCACHE_MODE,
    T_EFDCACHE_RAIDTYPE,
    T_EFD_POOL_STATE,
    T_DEDUP_POOL_STATE,
    T_DEDUP_LUN_STATE,
    T_DEDUP_LUN_STATUS,
    T_DEDUP_THROTTLE,
    T_DAYNAME,
    T_TABLE_COUNT
};

constexpr int KIND_CODE_LIST = 1;
constexpr int KIND_NAME_MAP = 2;

struct CodeRow {
    std::string text;
    int32_t number = 0;
};

struct MapRow {
    std::string name;
    std::string value;
};

struct configmap {
    const char* name;
    int kind;
    std::vector<CodeRow> codes;  // code lists
    std::vector<MapRow> map;     // name maps
};

extern configmap configmaps[T_TABLE_COUNT + 1];  // ends with an entry without name

configmap* cfgmap_find(const char* name);
const std::vector<CodeRow>& code_list(TableId table);
const std::vector<MapRow>& name_map(TableId table);
// Empties every table (the rows of a new data file come next).
void tables_clear();

int32_t txtlist_find_name(TableId table, const char* text);
const char* txtlist_find_value(TableId table, int32_t number);
const char* txtmap_find_name(TableId table, const char* name);
const char* get_tag_default(const char* text, TableId table, const char* dflt);
const char* get_dtag(const char* text, TableId table);
int decode_boolean(const char* text);

}  // namespace kablo
