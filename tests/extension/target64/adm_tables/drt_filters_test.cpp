// The filter caches of the 64-bit-target drt: the reset over the run-time FRU count, what the
// unit and FRU views record, every cross-table test, and numbers beyond the caches.
#include "drt_target.h"

#include <array>

namespace drt_filters_test {
namespace {

using namespace drttest;
using namespace brendl::t64;

class DrtFilters : public DrtTest {
protected:
    // FRU f with the given first group and LUNs in the first slots, the rest -1.
    static void recordFru(std::int32_t f, std::int32_t group, std::initializer_list<std::int32_t> luns)
    {
        std::array<std::int32_t, kDrtFruSlots> row;
        row.fill(-1);
        std::size_t i = 0;
        for (std::int32_t lun : luns)
            row[i++] = lun;
        drt_record_fru(f, group, row);
    }
};

TEST_F(DrtFilters, TheResetCoversEveryUnitAndTheFrusBelowTheRunTimeCount)
{
    for (std::uint32_t count : {0u, 8u, 960u, 5000u}) {
        SCOPED_TRACE(count);
        setFruCount(count);
        for (std::int32_t f = 0; f < kDrtFrus; ++f) {
            drt_fru_rg_map[f] = 5;
            drt_fru_printed[f] = 1;
            drt_fru_lun_list[f][0] = 9;
            drt_fru_lun_list[f][kDrtFruSlots - 1] = 9;
        }
        drt_lu_rg_map[0] = 4;
        drt_lu_rg_map[kDrtLuns - 1] = 4;
        drt_reset_caches();
        EXPECT_EQ(drt_lu_rg_map[0], -1);
        EXPECT_EQ(drt_lu_rg_map[kDrtLuns - 1], -1);
        const std::int32_t covered = count > 960 ? 960 : static_cast<std::int32_t>(count);
        for (std::int32_t f : {0, 7, 8, 959}) {
            const bool reset = f < covered;
            EXPECT_EQ(drt_fru_rg_map[f], reset ? -1 : 5) << f;
            EXPECT_EQ(drt_fru_printed[f], reset ? 0 : 1) << f;
            EXPECT_EQ(drt_fru_lun_list[f][0], reset ? -1 : 9) << f;
            EXPECT_EQ(drt_fru_lun_list[f][kDrtFruSlots - 1], reset ? -1 : 9) << f;
        }
    }
    EXPECT_EQ(host.output, "") << "the reset prints nothing";
}

TEST_F(DrtFilters, RecordingsStayInsideTheCaches)
{
    drt_record_lu(7, 3);
    drt_record_lu(kDrtLuns, 3);  // -l 4100: read and printed, never recorded
    drt_record_lu(-1, 3);
    recordFru(2, 6, {12, -1, 40});
    recordFru(kDrtFrus, 6, {12});  // -f 960
    drt_mark_fru_printed(2);
    drt_mark_fru_printed(kDrtFrus);
    EXPECT_EQ(drt_lu_group(7), 3);
    EXPECT_EQ(drt_lu_group(kDrtLuns), -1);
    EXPECT_EQ(drt_lu_group(8), -1) << "only the unit visited is recorded";
    EXPECT_EQ(drt_fru_group(2), 6);
    EXPECT_EQ(drt_fru_group(kDrtFrus), -1);
    EXPECT_EQ(drt_fru_lun_list[2][2], 40) << "the row keeps the slot order, -1 slots included";
    EXPECT_EQ(drt_fru_lun_list[2][1], -1);
    EXPECT_TRUE(drt_fru_was_printed(2));
    EXPECT_FALSE(drt_fru_was_printed(kDrtFrus));
    EXPECT_FALSE(drt_fru_holds_lun(kDrtFrus, 12)) << "an FRU beyond the caches counts as unrecorded";
    EXPECT_FALSE(drt_fru_sig_selected(kDrtFrus, -1, -1, 1)) << "-f 960 shows no signature";
    EXPECT_FALSE(drt_group_selected(3, kDrtLuns)) << "-l 4100 matches no group";
}

TEST_F(DrtFilters, FruHoldsLunScansTheWholeRow)
{
    std::array<std::int32_t, kDrtFruSlots> row;
    row.fill(-1);
    row[kDrtFruSlots - 1] = 33;
    row[5] = 0;
    drt_record_fru(4, 1, row);
    const struct {
        std::int32_t fru, lun;
        bool holds;
    } cases[] = {
        {4, 33, true},   // the last slot
        {4, 0, true},
        {4, 34, false},
        {4, -1, false},  // a slot holding -1 is no unit
        {5, 33, false},  // reset row
        {-1, 33, false},
        {9999, 33, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(drt_fru_holds_lun(c.fru, c.lun), c.holds) << c.fru << " " << c.lun;
}

TEST_F(DrtFilters, RaidGroupTestUsesTheUnitsRecordedGroup)
{
    drt_record_lu(7, 3);
    drt_record_lu(9, -1);
    const struct {
        std::int32_t group, lun;
        bool shown;
    } cases[] = {
        {3, -1, true}, {4, -1, true}, {3, 7, true}, {4, 7, false},
        {0, 9, false},     // a unit without a group matches no group
        {0, 8, false},     // an unread unit neither
        {3, kDrtLuns, false}, {3, 99999, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(drt_group_selected(c.group, c.lun), c.shown) << c.group << " " << c.lun;
}

TEST_F(DrtFilters, SignatureAndPerDiskTests)
{
    recordFru(0, 3, {12, 7});   // groups 3 then 7: only the first is kept
    recordFru(1, -1, {12});     // no group
    recordFru(2, 3, {5});
    drt_mark_fru_printed(0);
    drt_mark_fru_printed(1);
    const struct {
        std::int32_t fru, lun, group, all;
        bool sig, dev;
    } cases[] = {
        {0, -1, -1, 0, true, true},
        {0, -1, 3, 0, true, true},
        {0, -1, 7, 0, false, false},     // matched through its first group only
        {0, 12, -1, 0, true, true},
        {0, 5, -1, 0, false, false},
        {1, -1, -1, 0, false, true},     // no group: never a signature, the device still shows
        {1, -1, -1, 1, false, true},
        {1, -1, 3, 1, false, false},
        {1, 12, -1, 0, false, true},
        {1, 5, -1, 1, false, false},
        {2, -1, -1, 0, false, false},    // not selected by the FRU view
        {2, -1, -1, 1, true, true},      // -A lifts only that test
        {2, 12, -1, 1, false, false},
        {2, -1, 7, 1, false, false},
        {3, -1, -1, 1, false, true},     // reset entry: group -1
        {3, -1, 0, 1, false, false},
        {kDrtFrus, -1, -1, 1, false, true},
        {kDrtFrus, 12, -1, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fru << " " << c.lun << " " << c.group << " " << c.all);
        EXPECT_EQ(drt_fru_sig_selected(c.fru, c.lun, c.group, c.all), c.sig);
        EXPECT_EQ(drt_dd_dev_selected(c.fru, c.lun, c.group, c.all), c.dev);
    }
}

TEST_F(DrtFilters, ASecondCommandSeesNothingOfTheFirst)
{
    drt_record_lu(7, 3);
    recordFru(2, 3, {7});
    drt_mark_fru_printed(2);
    drt_adm_data();
    drt_target.units = {kUnits, 664};
    drt_reset_caches();
    EXPECT_FALSE(drt_group_selected(3, 7));
    EXPECT_FALSE(drt_fru_holds_lun(2, 7));
    EXPECT_FALSE(drt_fru_sig_selected(2, -1, -1, 1));
    EXPECT_FALSE(drt_fru_was_printed(2));
    EXPECT_EQ(drt_adm_data_addr, 0u) << "the ADM_DATA address is looked up again";
    EXPECT_EQ(drt_target.units.table, 0u);
    EXPECT_EQ(drt_target.units.stride, 0u);
}

}  // namespace
}  // namespace drt_filters_test
