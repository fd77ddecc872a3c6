// A folder of its own for each test of a fixture, made empty before the test and gone after
// it, with the examples a test asks for copied in: what the runner's tests write and read.
#pragma once

#include "cli_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <unistd.h>

namespace growsim::testing {

class TFolderTest : public ::testing::Test {
protected:
    // `kind` names the fixture in the folder's name; `examples` are copied in from examples/.
    void MakeFolder(const std::string& kind, std::initializer_list<const char*> examples = {}) {
        namespace fs = std::filesystem;
        dir_ = fs::temp_directory_path() /
               ("growsim-" + kind + "-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (const char* name : examples)
            fs::copy_file(fs::path(GROWSIM_SOURCE_DIR) / "examples" / name, dir_ / name);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // The path quoted for the shell, as RunCli takes it.
    std::string Q(const std::string& name) const { return "'" + Path(name) + "'"; }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const { return ReadAll(dir_ / name); }

    std::filesystem::path dir_;
};

} // namespace growsim::testing
