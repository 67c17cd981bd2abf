// The folders under src/ and tools/ form layers that only point down: each #include must name a
// folder that the house's map (src/Layers.map) allows for the including file's folder, and each
// name a built object uses must be defined in its own folder or one the map allows, so that a
// declaration placed below its definition cannot hide a call that points up.
#include <cxxabi.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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

// ---- what the built objects use ----

struct ObjectSymbols {
    std::string source;  // "src/core/Math_Trig.cpp"
    std::string folder;  // "core"
    std::set<std::string> defined, used;
};

// CMake keeps each object at <build>/CMakeFiles/<target>.dir/<its source's path>.o, the path
// sometimes written from "./".
std::string SourceOfObject(const std::string& object) {
    const size_t files = object.rfind("CMakeFiles/");
    const size_t below = files == std::string::npos ? std::string::npos : object.find(".dir/", files);
    if (below == std::string::npos) return object;
    std::string source = object.substr(below + 5);
    while (source.starts_with("./")) source.erase(0, 2);
    if (source.size() > 2 && source.ends_with(".o")) source.resize(source.size() - 2);
    return source;
}

std::string FolderOf(const std::string& source) {
    const size_t top = source.find('/');
    const size_t end = top == std::string::npos ? top : source.find('/', top + 1);
    return end == std::string::npos ? std::string() : source.substr(top + 1, end - top - 1);
}

// Lines of `nm -P -A`: "object: name type [value size]". Upper-case types (and 'u') define a
// global name, 'U' and the weak 'w' and 'v' use one; local names are left out.
std::vector<ObjectSymbols> ReadSymbols(std::istream& in) {
    std::vector<ObjectSymbols> objects;
    std::map<std::string, size_t> index;
    for (std::string line; std::getline(in, line);) {
        const size_t colon = line.rfind(": ");
        if (colon == std::string::npos) continue;
        std::istringstream fields(line.substr(colon + 2));
        std::string name, type;
        if (!(fields >> name >> type) || type.size() != 1) continue;
        const std::string object = line.substr(0, colon);
        auto [at, added] = index.try_emplace(object, objects.size());
        if (added) {
            const std::string source = SourceOfObject(object);
            objects.push_back({source, FolderOf(source), {}, {}});
        }
        ObjectSymbols& symbols = objects[at->second];
        const char t = type[0];
        if (t == 'U' || t == 'w' || t == 'v')
            symbols.used.insert(name);
        else if (t == 'u' || (t >= 'A' && t <= 'Z'))
            symbols.defined.insert(name);
    }
    return objects;
}

std::string Demangled(const std::string& name) {
    int status = 0;
    char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    std::string readable = status == 0 && text ? text : name;
    std::free(text);
    return readable;
}

// "src/core/X.cpp: uses Y(), defined in runner" for every name an object uses that is defined
// only in folders its own may not reach. Names no object defines come from libraries.
std::vector<std::string> CheckUses(const LayerMap& map, const std::vector<ObjectSymbols>& objects) {
    std::map<std::string, std::set<std::string>> definedIn;
    for (const ObjectSymbols& object : objects)
        for (const std::string& name : object.defined) definedIn[name].insert(object.folder);
    std::vector<std::string> faults;
    for (const ObjectSymbols& object : objects) {
        const auto allowed = map.allowed.find(object.folder);
        if (allowed == map.allowed.end()) {
            faults.push_back(object.source + ": the folder " + object.folder + " is not on the map");
            continue;
        }
        for (const std::string& name : object.used) {
            const auto folders = definedIn.find(name);
            if (folders == definedIn.end() || folders->second.count(object.folder)) continue;
            if (std::any_of(folders->second.begin(), folders->second.end(),
                            [&](const std::string& folder) { return allowed->second.count(folder) > 0; }))
                continue;
            std::string where;
            for (const std::string& folder : folders->second) where += (where.empty() ? "" : ", ") + folder;
            faults.push_back(object.source + ": uses " + Demangled(name) + ", defined in " + where);
        }
    }
    return faults;
}

// The symbol tables of the objects, read by nm through a pipe; an argument vector, no shell.
std::string RunNm(const std::vector<std::string>& objects) {
    std::vector<std::string> arguments = {QX_NM, "-P", "-A"};
    arguments.insert(arguments.end(), objects.begin(), objects.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t child = -1;
    const bool started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string text;
    char block[65536];
    for (ssize_t n; started && (n = read(pipeEnds[0], block, sizeof block)) > 0;) text.append(block, size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    if (started) waitpid(child, &status, 0);
    return started && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : std::string();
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

// Three objects of a planted build: core calls down to os and into the C library; its call of
// runner's function and read of runner's record point up. A name that an allowed folder defines
// as well (an inline function emitted by both) is fine.
TEST(ObjectUses, ANameDefinedOnlyAboveIsNamedByItsSourceFile) {
    std::istringstream nm(
        "/b/CMakeFiles/engine.dir/./src/core/Core_A.cpp.o: .LC0 r 0 4\n"
        "/b/CMakeFiles/engine.dir/src/core/Core_A.cpp.o: _Z6Core_Av T 0 10\n"
        "/b/CMakeFiles/engine.dir/src/core/Core_A.cpp.o: _Z4OS_Av U\n"
        "/b/CMakeFiles/engine.dir/src/core/Core_A.cpp.o: memcpy U\n"
        "/b/CMakeFiles/engine.dir/src/core/Core_A.cpp.o: _Z8Runner_Av U\n"
        "/b/CMakeFiles/engine.dir/src/core/Core_A.cpp.o: g_RunnerRecord U\n"
        "/b/CMakeFiles/engine.dir/src/core/Core_A.cpp.o: _Z6Sharedv U\n"
        "/b/CMakeFiles/engine.dir/src/os/OS_A.cpp.o: _Z4OS_Av T 0 10\n"
        "/b/CMakeFiles/engine.dir/src/os/OS_A.cpp.o: _Z6Sharedv W 0 4\n"
        "/b/CMakeFiles/runner.dir/src/runner/Runner_A.cpp.o: _Z8Runner_Av T 0 5\n"
        "/b/CMakeFiles/runner.dir/src/runner/Runner_A.cpp.o: _Z6Sharedv W 0 4\n"
        "/b/CMakeFiles/runner.dir/src/runner/Runner_A.cpp.o: g_RunnerRecord B 0 8\n"
        "/b/CMakeFiles/runner.dir/src/runner/Runner_A.cpp.o: _Z6Core_Av U\n");
    LayerMap map;
    map.allowed = {{"runner", {"core", "os"}}, {"core", {"os"}}, {"os", {}}};
    EXPECT_EQ(Lines(CheckUses(map, ReadSymbols(nm))),
              "src/core/Core_A.cpp: uses Runner_A(), defined in runner\n"
              "src/core/Core_A.cpp: uses g_RunnerRecord, defined in runner\n");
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

// Every object of the programs and libraries, as the build lists them.
TEST(Layering, EveryNameTheBuiltObjectsUseIsDefinedAtOrBelowTheirFolder) {
    std::ifstream list(QX_LAYER_OBJECTS);
    std::vector<std::string> objects;
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) objects.push_back(line);
    ASSERT_GT(objects.size(), 100u) << QX_LAYER_OBJECTS;
    std::istringstream nm(RunNm(objects));
    const std::vector<ObjectSymbols> symbols = ReadSymbols(nm);
    ASSERT_EQ(symbols.size(), objects.size()) << "nm could not read every object";
    const LayerMap map = ReadLayerMap(fs::path(QX_SOURCE_DIR) / "src/Layers.map");
    EXPECT_EQ(Lines(CheckUses(map, symbols)), "");
}

}  // namespace
