// A test that reads dictionaries from a scratch directory of its own, with
// no data directory, so that only the files put there are found; every
// dictionary and the working dictionary are gone before and after.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e_util.h"
#include "platform/pc.h"
#include "spelling/dictionary.h"
#include "spelling/work_dict.h"

class SpellingScratch : public ::testing::Test {
protected:
    E2eDir dir;
    std::string saved_cwd;
    void SetUp() override {
        saved_cwd = dos_get_cwd();
        setenv("SKRIBAN_DATA", "", 1);
        ASSERT_EQ(dos_chdir(dir.path.c_str()), 0);
        dictionary_unload_all();
        work_dictionary_reset();
    }
    void TearDown() override {
        dictionary_unload_all();
        work_dictionary_reset();
        dos_chdir(saved_cwd.c_str());
        unsetenv("SKRIBAN_DATA");
    }
};
