/* The demo storage processor's array driver: the globals that the console host and the
 * 64-bit-target extension look up. Compiled for the target at build time; its initialised
 * data, mapped at the driver's load base, is the demo target's memory. */
typedef unsigned long long ULONG_PTR;

typedef struct _FRU {
    unsigned int fru_number;
    unsigned int state;
} FRU;

typedef struct _ADM_DATA {
    unsigned int signature;
    unsigned int revision;
    void *glut_tabl;
    void *raid_group_tabl;
    FRU *fru_tabl;
} ADM_DATA;

FRU fru_table[4] = {{0, 1}, {1, 1}, {2, 1}, {3, 5}};
ADM_DATA adm_data = {0x41444D31u, 7, 0, 0, fru_table};
ADM_DATA *adm_data_ptr = &adm_data;

unsigned int Monitor_Yields[2] = {1024, 3};
unsigned int ntfePanic = 0;
ULONG_PTR pointer_width_probe = 0;

/* The cache window: driver virtual 0x10000000-0x103FFFFF is physical 0x40000000 on. */
unsigned int CacheMemVA = 0x10000000u;
unsigned int CacheMemVAEnd = 0x103FFFFFu;
unsigned int user_context_memory_offset = 0x30000000u;
