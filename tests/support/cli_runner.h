// Runs growsim-cli as a process and captures what it prints.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace growsim::testing {

struct CliResult {
    int status = -1;
    std::string out, err;
};

inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// `args` is appended to the command line as it stands (the tests quote their own paths);
// `env`, assignments such as "NAME=value", stands before the program.
inline CliResult RunCli(const std::string& args, const std::string& env = "") {
    static int counter = 0;
    auto dir = std::filesystem::temp_directory_path();
    auto tag = std::to_string(::getpid()) + "-" + std::to_string(counter++);
    auto out = dir / ("growsim-cli-" + tag + ".out"), err = dir / ("growsim-cli-" + tag + ".err");
    std::string command = env + (env.empty() ? "'" : " '") + GROWSIM_CLI_PATH + "' " + args +
                          " >'" + out.string() + "' 2>'" + err.string() + "' </dev/null";
    int raw = std::system(command.c_str());
    CliResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}

// The rows of a CSV text, each split at its commas (the tests' tables hold no quoted field).
inline std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        rows.emplace_back();
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ','))
            rows.back().push_back(field);
    }
    return rows;
}

inline std::string WriteTemp(const std::string& name, const std::string& bytes) {
    auto path = std::filesystem::temp_directory_path() /
                ("growsim-" + std::to_string(::getpid()) + "-" + name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

} // namespace growsim::testing
