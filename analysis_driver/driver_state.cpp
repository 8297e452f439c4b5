/*
 * Holds the one driver_state instance and lookups into its settings and lists. globals_init resets
 * it and starts the subsystems that depend on it; globals_free closes its streams, frees those
 * subsystems and resets it again.
 */
#include "analysis_driver/driver_state.h"

#include "analysis_driver/variables.h"
#include "platform/download/download.h"

#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace hessel {

driver_state driver;

const std::string* setting(std::string_view name)
{
    auto it = driver.settings.find(name);
    return it == driver.settings.end() ? nullptr : &it->second;
}

const char* setting_text(std::string_view name)
{
    const std::string* v = setting(name);
    return v ? v->c_str() : "";
}

string_list& driver_list(std::string_view name)
{
    auto it = driver.lists.find(name);
    // A missing list is created empty on first use, so the reference is always valid and later
    // calls see the same list.
    if (it == driver.lists.end())
        it = driver.lists.emplace(std::string(name), string_list{}).first;
    return it->second;
}

void globals_init()
{
    driver = driver_state{};
    h_init(driver.switch_table, 5);
    h_init(driver.combine_done, 23);
    h_init(driver.perform_done, 23);
    download::set_ca_file("");
    // Adding the process id makes two drivers started in the same second get different seeds.
    srand(static_cast<unsigned>(time(nullptr)) + static_cast<unsigned>(getpid()));
    regex_init();
    var_init();
}

void globals_free()
{
    if (driver.debug_stream)
        fclose(driver.debug_stream);
    if (driver.report_stream)
        fclose(driver.report_stream);
    dircheck_free();
    interpreter_free();
    regex_free();
    var_free();
    driver = driver_state{};
}

}  // namespace hessel
