// The header's bit 15 switches the object model on when the builtin families register; this
// game's flags (0x838) leave it off, and the table is registered either way.
#include "common/Test_DataImageSupport.h"
#include "core/Code_Builtins.h"
#include "core/Object_Base.h"
#include "script/JS_CompilerSupport.h"
#include "script/JS_Standard.h"

namespace {

class ModelSwitchTest : public qxtest::DataImageTest {
protected:
    void TearDown() override {
        Code_Function_Free();
        JS_ResetState();
        ObjectBase_ResetState();
        DataImageTest::TearDown();
    }
};

TEST_F(ModelSwitchTest, HeaderBit15SwitchesTheModel) {
    const struct {
        uint32_t infoFlags;
        bool on;
    } cases[] = {{0x838, false}, {0x8000, true}, {0x8838, true}};
    for (const auto& c : cases) {
        qxwriter::HeaderInfo header = qxtest::GameLikeHeader();
        header.infoFlags = c.infoFlags;
        qxwriter::ImageWriter writer;
        qxwriter::AddHeaderChunk(writer, header);
        writer.AddStringChunk();
        const std::vector<uint8_t> bytes = writer.Build();
        ASSERT_TRUE(LoadEmbedded(bytes));
        ASSERT_TRUE(Runner_ScanGameHeader());
        Code_Function_Free();
        JS_RegisterCompilerSupport();
        EXPECT_EQ(ObjectModel_IsOn(), c.on) << std::hex << c.infoFlags;
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_Find("@@typeof@@", id)) << std::hex << c.infoFlags;
        // Objects made now carry property tables only while the model is on.
        QxObjectBase* object = QxObjectBase_Create(2, VALUE_UNSET, false);
        EXPECT_EQ(object->m_pProperties != nullptr, c.on);
    }
}

}  // namespace
