// ds maps in secure files and buffers: bound to the machine, written for the user only.
#include <sys/stat.h>

#include "data/Buffer_Table.h"
#include "data/DS_Map.h"
#include "data/DS_Pool.h"
#include "data/DS_SecureMap.h"
#include "data/Test_FunctionSupport.h"

namespace {
// Saves ds maps to secure files and buffers and loads them back while the machine identifier
// changes in between. MachineOne and MachineTwo are fixed identifier sources, so a test decides
// which 80-character header DS_SecureHeader gives. A load yields the index of a map or -1, and
// HoldsSample compares that map with what SampleMap put in. The installed source is shared state:
// the fixture sets MachineOne before each test and removes it afterwards.
std::string MachineOne() { return "machine-one"; }
std::string MachineTwo() { return "machine-two"; }

class SecureMap : public BuiltinTest {
protected:
    void SetUp() override {
        BuiltinTest::SetUp();
        DS_ResetState();
        Buffer_Reset();
        DS_SetMachineIdSource(MachineOne);
        DS_SecureMap_RegisterFunctions();
    }
    void TearDown() override {
        // Without this the source would stay installed for whatever test runs next.
        DS_SetMachineIdSource(nullptr);
        Buffer_Reset();
        DS_ResetState();
        BuiltinTest::TearDown();
    }
    // A map {"name": "Ann", "score": 12.5}.
    static int32_t SampleMap() {
        int32_t m = DS_CreateMap();
        DS_MapInsertString(m, "name", "Ann");
        DS_MapInsertReal(m, "score", 12.5);
        return m;
    }
    static bool HoldsSample(int32_t m) {
        CDS_Map* map = DS_GetMap(m);
        // The size is checked too, so a map with members beyond the two does not pass.
        if (!map || map->Size() != 2) return false;
        ScopedValue name, score;
        name->InitString("name");
        score->InitString("score");
        const DS_MapEntry* n = map->Find(*name);
        const DS_MapEntry* s = map->Find(*score);
        return n && s && std::string(n->value.GetText()) == "Ann" && s->value.real == 12.5;
    }
};

TEST_F(SecureMap, FilesLoadBackOnTheSameMachineOnly) {
    int32_t m = SampleMap();
    EXPECT_EQ(CallReal("ds_map_secure_save", {m, "saves\\secure.dat"}), 0);
    const std::string path = save_ + "/saves/secure.dat";
    const std::string stored = qxtest::ReadFile(path);
    ASSERT_GT(stored.size(), 80u);
    EXPECT_EQ(stored.substr(0, 80), DS_SecureHeader());
    EXPECT_EQ(stored.substr(0, 80).find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(stored.find("Ann"), std::string::npos) << "the map is not stored in the clear";
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    double loaded = CallReal("ds_map_secure_load", {"saves/secure.dat"});
    // The saved map is still alive, so the loaded one must have an index of its own.
    EXPECT_NE(loaded, m);
    EXPECT_TRUE(HoldsSample(int32_t(loaded)));

    DS_SetMachineIdSource(MachineTwo);
    EXPECT_NE(DS_SecureHeader(), stored.substr(0, 80));
    EXPECT_EQ(CallReal("ds_map_secure_load", {"saves/secure.dat"}), -1);
    // Back to the machine that wrote the file, so that the failures below come from the damage and
    // not from the identifier.
    DS_SetMachineIdSource(MachineOne);

    // An edited header, a short file, a damaged body and a missing file all give -1.
    std::string edited = stored;
    // Always changes the character yet keeps it a hex digit, so the header still looks well formed
    // and only its value is wrong.
    edited[5] = edited[5] == 'a' ? 'b' : 'a';
    Put(save_ + "/edited.dat", edited);
    Put(save_ + "/short.dat", stored.substr(0, 79));
    // 90 bytes keep the whole 80-character header and 10 bytes of the body, so the header matches
    // and the body has to be what fails; 79 bytes above fall one short of the header.
    Put(save_ + "/damaged.dat", stored.substr(0, 90));
    for (const char* name : {"edited.dat", "short.dat", "damaged.dat", "missing.dat"}) {
        EXPECT_EQ(CallReal("ds_map_secure_load", {name}), -1) << name;
    }
    EXPECT_EQ(Reported(), "");
}

// What this machine stored before an identifier was installed (the system's machine id alone)
// still loads; what it stores now takes the installed identifier's header.
TEST_F(SecureMap, MapsStoredUnderTheSystemsIdentifierStillLoad) {
    DS_SetMachineIdSource(nullptr);
    const int32_t m = SampleMap();
    EXPECT_EQ(CallReal("ds_map_secure_save", {m, "old.dat"}), 0);
    const std::string old = qxtest::ReadFile(save_ + "/old.dat");
    DS_SetMachineIdSource(MachineOne);
    // Proves that the old file carries another header, so the load below cannot succeed by a plain
    // match with the current one.
    EXPECT_NE(old.substr(0, 80), DS_SecureHeader());
    EXPECT_TRUE(HoldsSample(int32_t(CallReal("ds_map_secure_load", {"old.dat"}))));
    EXPECT_EQ(CallReal("ds_map_secure_save", {m, "new.dat"}), 0);
    EXPECT_EQ(qxtest::ReadFile(save_ + "/new.dat").substr(0, 80), DS_SecureHeader());
}

TEST_F(SecureMap, AnIndexThatNamesNoMapStoresAnEmptyMap) {
    EXPECT_EQ(CallReal("ds_map_secure_save", {42, "none.dat"}), 0);
    double loaded = CallReal("ds_map_secure_load", {"none.dat"});
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(DS_GetMap(int32_t(loaded))->Size(), 0);
}

TEST_F(SecureMap, BuffersHoldTheSameDataAtTheirCursor) {
    int32_t m = SampleMap();
    int32_t b = Buffer_Create(1, buffer_grow, 1);
    EXPECT_EQ(CallReal("ds_map_secure_save_buffer", {m, b}), 0);
    IBuffer* buffer = Buffer_Get(b);
    // The data pointer is fetched after the save, since a buffer created with one byte has to grow
    // to hold the header.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer->GetData()), 80), DS_SecureHeader());

    buffer->Seek(0, 1);
    EXPECT_EQ(CallReal("ds_map_secure_load_buffer", {b}), -1) << "the cursor must stand at the stored data";
    // The save left the cursor elsewhere and the failed load started at byte 1, so go back to the
    // start where the header begins.
    buffer->Seek(0, 0);
    EXPECT_TRUE(HoldsSample(int32_t(CallReal("ds_map_secure_load_buffer", {b}))));

    EXPECT_EQ(CallReal("ds_map_secure_load_buffer", {9}), -1);
    EXPECT_EQ(Reported(), "") << "a missing buffer gives -1 without a message";
    // Saving to a missing buffer does report, unlike loading from one; the count of 1 belongs to
    // this call, as nothing was reported before it.
    EXPECT_EQ(CallReal("ds_map_secure_save_buffer", {m, 9}), -1);
    EXPECT_EQ(CountReported("Illegal Buffer Index"), 1);
}
}  // namespace
