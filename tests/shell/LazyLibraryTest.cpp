// The library opener behind the forwarding files: the sonames are tried in order, and a
// library or function that is missing ends the program with a message naming it.
#include "LazyLibrary.h"

#include <zip.h>

#include <gtest/gtest.h>

using velmor::LazyLibrary;

namespace {

using VersionFunction = const char *(*)();

class LazyLibraryDeathTest : public ::testing::Test
{
protected:
    // The test program has Qt's threads; a forked child must start afresh.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

} // namespace

TEST(LazyLibrary, OpensTheNextSonameWhenOneIsMissing)
{
    const LazyLibrary library({"libvelmor-missing.so.1", "libzip.so.4"});
    const auto version = library.function<VersionFunction>("zip_libzip_version");
    EXPECT_STREQ(version(), LIBZIP_VERSION);
}

TEST_F(LazyLibraryDeathTest, NoSonameLoadingNamesThemAll)
{
    EXPECT_DEATH(LazyLibrary({"libvelmor-missing.so.1", "libvelmor-missing.so.2"}),
                 "libvelmor-missing.so.1 or libvelmor-missing.so.2 could not be loaded");
}

TEST_F(LazyLibraryDeathTest, MissingFunctionNamesLibraryAndFunction)
{
    const LazyLibrary library({"libzip.so.4"});
    EXPECT_DEATH(library.function<VersionFunction>("zip_velmor_missing"), "libzip.so.4 has no zip_velmor_missing");
}
