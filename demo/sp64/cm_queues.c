/* The configuration manager's request records and queues of the demo driver, as the request
   views' fixture declares them. Its drive table, array database and run-time configuration are
   the status module's (array database), so its own are kept under other names here. */
#define _FRU CMQ_FRU_
#define FRU CMQ_FRU
#define _ADM_DATA CMQ_ADM_DATA_
#define ADM_DATA CMQ_ADM_DATA
#define _CORE_CONFIG_RUNTIME CMQ_CORE_CONFIG_RUNTIME_
#define CORE_CONFIG_RUNTIME CMQ_CORE_CONFIG_RUNTIME
#define adm_data cmq_adm_data
#define adm_data_ptr cmq_adm_data_ptr
#define fru_table cmq_fru_table
#define CoreConfigRuntime_Global cmq_CoreConfigRuntime_Global
#include "../../tests/extension/target64/fixtures/cm_requests.c"
