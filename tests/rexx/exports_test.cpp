// The package's ABI against its one list of functions: the version script
// names exactly the functions of KAPRIL_FUNCTIONS, and the built module
// exports exactly those names.
#include "kapril_internal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

std::set<std::string> listed_functions() {
    return {std::begin(kapril_function_names), std::end(kapril_function_names)};
}

// The names between "global:" and "local:", one "name;" each.
std::set<std::string> version_script_names(const char *path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::set<std::string> names;
    std::string word;
    bool global = false;
    while (in >> word) {
        if (word == "global:")
            global = true;
        else if (word == "local:")
            global = false;
        else if (global && word.size() > 1 && word.back() == ';')
            names.insert(word.substr(0, word.size() - 1));
    }
    return names;
}

// The defined dynamic symbols, as `nm -D --defined-only` lists them.
std::set<std::string> exported_names(const char *library) {
    const std::string command = std::string("nm -D --defined-only ") + library;
    FILE *nm = popen(command.c_str(), "r");
    EXPECT_NE(nm, nullptr);
    std::set<std::string> names;
    if (nm == nullptr)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, nm) != nullptr) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name)
            names.insert(name.substr(0, name.find('@')));
    }
    EXPECT_EQ(pclose(nm), 0) << command;
    return names;
}

TEST(Exports, VersionScriptListsEveryFunctionAndNoOther) {
    EXPECT_EQ(version_script_names(KAPRIL_EXPORTS_MAP), listed_functions());
}

TEST(Exports, ModuleExportsEveryFunctionAndNoOther) {
    EXPECT_EQ(exported_names(KAPRIL_MODULE), listed_functions());
}

} // namespace
