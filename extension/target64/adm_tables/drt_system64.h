// The system configuration of a 64-bit target as drt and !syscong show it: ADM_DATA's sys_config
// (SYSCONFIG) and sp_info read by name and decoded at fixed byte positions, and the driver's
// single words and quad words read by symbol.
#pragma once

#include <array>
#include <cstdint>

namespace brendl::t64 {

// The system configuration image: the first 523 bytes of sys_config, one copy that drt's section
// and !syscong both refill before they read it.
inline constexpr std::uint32_t kSysconfigImageSize = 523;
extern std::array<std::uint8_t, kSysconfigImageSize> drt_sysconfig_image;

// Where the image's fields lie.
namespace sysconfig64 {
inline constexpr std::uint32_t rev_num = 0, system_id_number = 4, write_cache_size = 20, SPA_read_cache_size = 24,
                               SPB_read_cache_size = 28, cache_page_size = 32, hi_watermark = 36, lo_watermark = 40,
                               system_config = 44, system_type = 48, config_options = 52, misc_flags_A = 56,
                               misc_flags_B = 60, addressing_model = 64, unsol_resend_period_A = 68,
                               unsol_resend_period_B = 70, bbu_min = 72, bbu_hour = 73, bbu_day = 74,
                               bbu_correct_day = 75, host_interface_flags = 76, dravel_characteristics_flags = 80,
                               FE_fairness_algorithm = 84, SFE_fairness_algorithm = 85, raid_optimization_type = 86,
                               dravel_performance_flags = 88, edi_bits = 92, safe_rev_no = 96,
                               automode_configuration = 100, cm_L2_cache_size = 104, chrbEnablerInstalled = 515,
                               conversion_commit_check_disabled = 519;
inline constexpr std::uint32_t kSystemIdLength = 16;
}  // namespace sysconfig64

// Refills the image from ADM_DATA's sys_config at adm (read by name, a larger record cut to the
// image). False after "Err reading %s field:%s at %p\n"; the image is then all 0.
bool drt_read_sysconfig_image(std::uint64_t adm);

// The symbol text "VERIDADOR!" + name, resolved; 4 (8) bytes at its address + offset printed with
// format (one conversion; the quad word passed as one 64-bit value). A name that does not resolve
// prints "Could not get address of symbol '%s'.\n"; a failed read prints nothing.
void drt_print_global_word(const char* name, std::uint32_t offset, const char* format);
void drt_print_global_qword(const char* name, std::uint32_t offset, const char* format);

// drt's system configuration section: the image and the storage processor's record with the
// cache, vault and configuration-manager state words and their names.
void drt_print_sysconfig();

// !syscong: the image alone, no names.
void syscong_print();

}  // namespace brendl::t64
