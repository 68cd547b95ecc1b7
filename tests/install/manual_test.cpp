// The manual page must describe the engine that is built: its options with
// their types, ranges and defaults as "uci" lists them, and its version.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

using Lines = std::vector<std::string>;

Lines read_manual() {
    std::ifstream file(VELMORA_MANUAL);
    Lines lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

// "option name Hash type spin default 100 min 1 max 1024" becomes the two
// lines its manual entry opens with: ".B Hash" and "spin, 1 to 1024, default 100.".
Lines manual_entry_for(const std::string& option_line) {
    const std::string name_key = "option name ", type_key = " type ";
    const size_t type_at = option_line.find(type_key);
    const std::string name = option_line.substr(name_key.size(), type_at - name_key.size());
    std::istringstream words(option_line.substr(type_at + type_key.size()));
    std::string type, word, value, low, high;
    words >> type;
    while (words >> word) {
        if (word == "default") words >> value;
        if (word == "min") words >> low;
        if (word == "max") words >> high;
    }
    if (type == "button") return {".B " + name, "button."};
    std::string summary = type + ", ";
    if (!low.empty()) summary += low + " to " + high + ", ";
    return {".B " + name, summary + "default " + value + "."};
}

}  // namespace

TEST(Manual, OptionsSectionListsEveryUciOptionWithItsRangeAndDefault) {
    EngineRun run = engine_run("uci\n");
    ASSERT_EQ(run.status, 0);
    Lines expected;
    for (const std::string& line : run.out) {
        if (line.rfind("option name ", 0) != 0) continue;
        for (const std::string& entry_line : manual_entry_for(line)) expected.push_back(entry_line);
    }
    ASSERT_FALSE(expected.empty());

    // Each entry in the OPTIONS section is ".TP", the bold name, then the summary line.
    const Lines manual = read_manual();
    ASSERT_FALSE(manual.empty()) << "cannot read " << VELMORA_MANUAL;
    Lines documented;
    bool in_options = false;
    for (size_t i = 0; i < manual.size(); ++i) {
        if (manual[i].rfind(".SH", 0) == 0) in_options = manual[i] == ".SH OPTIONS";
        if (!in_options || manual[i] != ".TP" || i + 2 >= manual.size()) continue;
        documented.push_back(manual[i + 1]);
        documented.push_back(manual[i + 2]);
    }
    EXPECT_EQ(documented, expected);
}

TEST(Manual, TitleCarriesTheVersionTheEnginePrints) {
    EngineRun run = engine_run("", {"--version"});
    ASSERT_EQ(run.out.size(), 1u);
    const Lines manual = read_manual();
    ASSERT_FALSE(manual.empty()) << "cannot read " << VELMORA_MANUAL;
    // .TH VELMORA 6 date "source" "volume": the source is the name and version.
    EXPECT_NE(manual[0].find("\"" + run.out[0] + "\""), std::string::npos) << manual[0];
}
