// The folders under src/ and tools/ form layers that only point down: each #include must name a
// folder that the house's map (src/Layers.map) allows for the including file's folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct LayerMap {
    std::vector<std::string> order;                         // top-down, as written
    std::map<std::string, std::set<std::string>> allowed;  // folder -> folders it may include
};

// Lines "folder: allowed folders  # what it holds"; '#' starts a comment.
LayerMap ReadLayerMap(const fs::path& path) {
    LayerMap map;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find('#'));
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::istringstream folder(line.substr(0, colon)), rest(line.substr(colon + 1));
        std::string name;
        folder >> name;
        map.order.push_back(name);
        auto& allowed = map.allowed[name];
        for (std::string target; rest >> target;) allowed.insert(target);
    }
    return map;
}

bool IsSource(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".h" || ext == ".cpp" || ext == ".c";
}

// "src/core/X.cpp:12: ..." for every include the map does not allow, and for files whose folder
// is not on the map.
std::vector<std::string> CheckIncludes(const LayerMap& map, const fs::path& root) {
    static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"/]+)/[^"]+")");
    std::vector<std::string> faults;
    for (const char* top : {"src", "tools"}) {
        if (!fs::exists(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
            const fs::path relative = fs::relative(entry.path(), root);
            auto part = relative.begin();
            if (++part == relative.end() || std::next(part) == relative.end()) continue;  // not in a folder
            const std::string folder = part->string();
            const auto allowed = map.allowed.find(folder);
            if (allowed == map.allowed.end()) {
                faults.push_back(relative.string() + ": the folder " + folder + " is not on the map");
                continue;
            }
            std::ifstream in(entry.path());
            int number = 0;
            for (std::string line; std::getline(in, line);) {
                ++number;
                std::smatch match;
                if (!std::regex_search(line, match, kInclude)) continue;
                const std::string target = match[1];
                if (target == folder || allowed->second.count(target)) continue;
                faults.push_back(relative.string() + ":" + std::to_string(number) + ": includes \"" + target +
                                 "/...\", but " + folder + " may not include " + target);
            }
        }
    }
    return faults;
}

// A folder that reaches itself again through what it may include.
std::vector<std::string> FindCircles(const LayerMap& map) {
    std::vector<std::string> circles;
    for (const auto& [start, direct] : map.allowed) {
        std::set<std::string> seen;
        std::vector<std::string> pending(direct.begin(), direct.end());
        while (!pending.empty()) {
            const std::string next = pending.back();
            pending.pop_back();
            if (next == start) {
                circles.push_back(start);
                break;
            }
            if (!seen.insert(next).second) continue;
            if (auto it = map.allowed.find(next); it != map.allowed.end())
                pending.insert(pending.end(), it->second.begin(), it->second.end());
        }
    }
    return circles;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

class PlantedTree : public testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("layering-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        Write("src/Layers.map", "runner: core os  # the top\ncore: os\nos:\n");
        Write("src/os/OS_A.h", "#pragma once\n");
        Write("src/core/Core_A.cpp", "#include \"core/Core_A.h\"\n#include \"os/OS_A.h\"\n#include <vector>\n");
        Write("src/runner/Runner_A.cpp", "#include \"core/Core_A.h\"\n");
    }
    void TearDown() override { fs::remove_all(root_); }
    void Write(const std::string& name, const std::string& text) {
        fs::create_directories((root_ / name).parent_path());
        std::ofstream(root_ / name) << text;
    }
    std::vector<std::string> Check() { return CheckIncludes(ReadLayerMap(root_ / "src/Layers.map"), root_); }
    fs::path root_;
};

TEST_F(PlantedTree, IncludesThatPointDownPass) { EXPECT_EQ(Lines(Check()), ""); }

TEST_F(PlantedTree, AnUpwardIncludeIsNamedByFileAndLine) {
    Write("src/core/Core_B.cpp", "// a comment\n#include \"core/Core_A.h\"\n#include \"runner/Runner_A.h\"\n");
    EXPECT_EQ(Lines(Check()), "src/core/Core_B.cpp:3: includes \"runner/...\", but core may not include runner\n");
}

TEST_F(PlantedTree, AFolderMissingFromTheMapIsAFault) {
    Write("src/extra/Extra_A.cpp", "#include \"os/OS_A.h\"\n");
    EXPECT_EQ(Lines(Check()), "src/extra/Extra_A.cpp: the folder extra is not on the map\n");
}

TEST(LayerMap, AMapWithACircleIsFound) {
    LayerMap map;
    map.allowed = {{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}, {"d", {"c"}}};
    EXPECT_EQ(Lines(FindCircles(map)), "a\nb\nc\n");
}

// Written top-down: a folder may include only folders listed below it, so no circle is possible.
TEST(Layering, TheHouseMapListsEachFolderAboveWhatItIncludes) {
    const LayerMap map = ReadLayerMap(fs::path(QX_SOURCE_DIR) / "src/Layers.map");
    ASSERT_FALSE(map.order.empty());
    std::vector<std::string> faults;
    for (size_t i = 0; i < map.order.size(); ++i)
        for (const std::string& target : map.allowed.at(map.order[i])) {
            const auto at = std::find(map.order.begin(), map.order.end(), target);
            if (at == map.order.end() || size_t(at - map.order.begin()) <= i)
                faults.push_back(map.order[i] + " may include " + target + ", which is not below it");
        }
    EXPECT_EQ(Lines(faults), "");
    EXPECT_EQ(Lines(FindCircles(map)), "");
}

TEST(Layering, EveryIncludeOfTheTreePointsDown) {
    const LayerMap map = ReadLayerMap(fs::path(QX_SOURCE_DIR) / "src/Layers.map");
    EXPECT_EQ(Lines(CheckIncludes(map, QX_SOURCE_DIR)), "");
}

}  // namespace
