// Handlers, search paths and the finding of images and PDB files.
#include "symbols/symbols.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The fixture folder comes from the build. Its x86 folder holds records.sys and records.pdb, and
// moved.sys records only the bare PDB name, so its PDB must be found by searching.
const std::string kModules = FIXTURE_DIR;
const std::string kMovedSys = kModules + "/moved/moved.sys";  // records only "moved.pdb"
const std::string kMovedPdb = kModules + "/moved/moved.pdb";

// A temporary folder removed with its contents at scope end. put copies a fixture under a new
// name, which lets tests rename images and PDB files.
struct TempDir {
    fs::path path;
    TempDir()
    {
        std::string t = (fs::temp_directory_path() / "symbols-test-XXXXXX").string();
        path = ::mkdtemp(t.data());
    }
    ~TempDir() { fs::remove_all(path); }
    std::string put(const std::string& from, const std::string& as) const
    {
        fs::copy_file(from, path / as);
        return (path / as).string();
    }
    std::string str() const { return path.string(); }
};

class ModuleFiles : public ::testing::Test {
protected:
    // Both handler ids are ended whether or not the test started them. Options go back to 0 so
    // SYMOPT_LOAD_ANYTHING cannot carry into the next test.
    void TearDown() override
    {
        symbols::cleanup(1);
        symbols::cleanup(2);
        symbols::setOptions(0);
    }
};

TEST_F(ModuleFiles, HandlerLifecycle)
{
    ASSERT_TRUE(symbols::initialize(1, kModules.c_str()));
    // A second initialize of a live handler is refused with EEXIST. Calls on handler 2, which was
    // never started, fail with EINVAL.
    EXPECT_FALSE(symbols::initialize(1, kModules.c_str()));
    EXPECT_EQ(symbols::lastError(), EEXIST);
    EXPECT_FALSE(symbols::setSearchPath(2, "x"));
    EXPECT_EQ(symbols::lastError(), EINVAL);
    EXPECT_EQ(symbols::loadModule(2, "records.sys"), 0u);
    EXPECT_EQ(symbols::lastError(), EINVAL);
    // cleanup succeeds once and fails on a handler that has already ended.
    EXPECT_TRUE(symbols::cleanup(1));
    EXPECT_FALSE(symbols::cleanup(1));
    EXPECT_TRUE(symbols::initialize(1, nullptr));  // ended handlers can start again
}

TEST_F(ModuleFiles, ImagesAreFoundOnTheSearchPath)
{
    ASSERT_TRUE(symbols::initialize(1, ""));
    // With an empty search path, nothing is found.
    EXPECT_EQ(symbols::loadModule(1, "records.sys"), 0u);
    EXPECT_EQ(symbols::lastError(), ENOENT);
    // Entries are split on ';' and trimmed, and a folder that does not exist is skipped. File
    // names match without regard to case.
    ASSERT_TRUE(symbols::setSearchPath(1, (" /nonexistent ; " + kModules + "/x86").c_str()));
    std::uint64_t base = symbols::loadModule(1, "Records.Sys");
    EXPECT_NE(base, 0u);
    // Loading it again is no error, and answers 0.
    EXPECT_EQ(symbols::loadModule(1, "RECORDS.SYS"), 0u);
    // lastError 0 is what tells this apart from a failed load, which also answers 0.
    EXPECT_EQ(symbols::lastError(), 0);
    std::uint64_t a = 0;
    EXPECT_TRUE(symbols::symbolFromName(1, "g_counter", &a));
    // Each handler has its own modules.
    ASSERT_TRUE(symbols::initialize(2, (kModules + "/x86").c_str()));
    EXPECT_FALSE(symbols::symbolFromName(2, "g_counter", &a));
    // After unloading, the base no longer names a module: type queries against it fail with
    // EINVAL, and a second unload fails.
    EXPECT_TRUE(symbols::unloadModule(1, base));
    EXPECT_FALSE(symbols::symbolFromName(1, "g_counter", &a));
    std::uint32_t tag = 0;
    EXPECT_FALSE(symbols::typeTag(1, base, 0x1000, &tag));
    EXPECT_EQ(symbols::lastError(), EINVAL);
    EXPECT_FALSE(symbols::unloadModule(1, base));
}

TEST_F(ModuleFiles, FilesThatAreNoImages)
{
    TempDir d;
    // Neither a text file nor a PDB renamed to .sys is an image, and both give ENOEXEC rather than
    // ENOENT.
    std::ofstream(d.path / "text.sys") << "not an image\n";
    d.put(kMovedPdb, "pdbonly.sys");
    ASSERT_TRUE(symbols::initialize(1, d.str().c_str()));
    for (const char* name : {"text.sys", "pdbonly.sys"}) {
        EXPECT_EQ(symbols::loadModule(1, name), 0u) << name;
        EXPECT_EQ(symbols::lastError(), ENOEXEC) << name;
    }
}

TEST_F(ModuleFiles, WhereThePdbIsLookedFor)
{
    TempDir images, pdbs;
    images.put(kMovedSys, "moved.sys");
    ASSERT_TRUE(symbols::initialize(1, images.str().c_str()));
    // Only the image's own folder is searched, and it holds no PDB yet.
    EXPECT_EQ(symbols::loadModule(1, "moved.sys"), 0u);  // the recorded name is nowhere
    EXPECT_EQ(symbols::lastError(), ENOENT);

    // Stored in upper case, showing that the PDB name also matches without regard to case.
    pdbs.put(kMovedPdb, "MOVED.PDB");
    ASSERT_TRUE(symbols::setSearchPath(1, (images.str() + ";" + pdbs.str()).c_str()));
    EXPECT_NE(symbols::loadModule(1, "moved.sys"), 0u);  // on the search path

    // Handler 2 searches only the image folder, so its load succeeds only because the PDB now sits
    // beside the image.
    ASSERT_TRUE(symbols::initialize(2, images.str().c_str()));
    images.put(kMovedPdb, "moved.pdb");
    EXPECT_NE(symbols::loadModule(2, "moved.sys"), 0u);  // beside the image
}

TEST_F(ModuleFiles, APdbOfAnotherBuildIsRefusedUnlessAnythingLoads)
{
    TempDir d;
    d.put(kMovedSys, "moved.sys");
    // records.pdb under the recorded name is found, but it comes from another build, so it is
    // refused with ENOEXEC.
    d.put(kModules + "/x86/records.pdb", "moved.pdb");
    ASSERT_TRUE(symbols::initialize(1, d.str().c_str()));
    EXPECT_EQ(symbols::loadModule(1, "moved.sys"), 0u);
    EXPECT_EQ(symbols::lastError(), ENOEXEC);
    // setOptions answers with the options now in force. With SYMOPT_LOAD_ANYTHING, the mismatched
    // PDB is accepted.
    EXPECT_EQ(symbols::setOptions(symbols::SYMOPT_LOAD_ANYTHING), symbols::SYMOPT_LOAD_ANYTHING);
    EXPECT_NE(symbols::loadModule(1, "moved.sys"), 0u);
}

}  // namespace
