// The read commands over a real loopback connection: a debugger reads the frame state and an
// array it saw there, and its handles go with it when it leaves; a batch of a ds write, a ds dump,
// a buffer page and the frame state comes back whole, as the link answers it.
#include <sys/socket.h>

#include <cstring>
#include <functional>

#include "core/Debug_Console.h"
#include "core/Object_Base.h"
#include "data/DS_List.h"
#include "data/DS_Pool.h"
#include "net/Debug_Link.h"
#include "net/Debug_Values.h"
#include "net/Test_DebugReadDataSupport.h"
#include "net/Test_DebugReadStateSupport.h"
#include "net/Test_NetSupport.h"

namespace {

using nettest::SleepMs;

class DebugReadStateLink : public nettest::NetTest {
protected:
    void TearDown() override {
        Debug_ResetLink();
        Debug_Options() = {};
        NetTest::TearDown();
    }
    void Tick(const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            Debug_Tick();
            SleepMs(1);
        }
        EXPECT_TRUE(done());
    }
    // A debugger past the handshake.
    nettest::Peer Connect() {
        Debug_Options().serverPort = 0;
        Debug_InitRemoteInterface();
        nettest::Peer p = nettest::ConnectTo(Debug_ServerPort());
        Tick([&] { return OS_SocketPending(p.Get()) >= kGreetingSize; });
        p.Receive();
        p.Send(nettest::ClientReply());
        Tick([] { return Debug_IsConnected(); });
        p.Receive();
        return p;
    }
    // The reply to a request, read whole.
    std::string Exchange(const nettest::Peer& p, uint32_t command, const std::string& payload) {
        p.Send(debugtest::Words({0xBE11C0DEu, 44, uint32_t(16 + payload.size()), command}) + payload);
        std::string reply;
        Tick([&] {
            reply += p.Receive(0);
            uint32_t length = 0;
            if (reply.size() >= 8) std::memcpy(&length, reply.data() + 4, 4);
            return reply.size() >= 8 && reply.size() >= length;
        });
        return reply;
    }
};

TEST_F(DebugReadStateLink, AnArraySeenInTheGlobalsIsReadByItsHandleUntilTheDebuggerLeaves) {
    GlobalVariableObject = QxObjectBase_Create(2, VALUE_UNSET, true);
    ScriptValue* global = GlobalVariableObject->GetSlot(0);
    *global = ScriptValue::OfKind(VALUE_ARRAY);
    global->arr = ScriptArray_Create(global);
    global->arr->SetElement(ScriptValue::FromReal(8), 0);
    ScriptArray* array = global->arr;
    nettest::Peer debugger = Connect();

    // Running: the globals come first, after the command word and the paused flag.
    const std::string state = Exchange(debugger, 11, debugtest::Words({1u << 3}));
    ASSERT_GE(state.size(), 12u + 4 + 4 + 4 + 4 + 8);
    uint64_t handle = 0;
    std::memcpy(&handle, state.data() + 28, 8);
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(array->refCount, 2);

    const std::string rows = Exchange(debugger, 12, debugtest::Words({1}) + debugtest::U64(handle) + debugtest::Words({0}));
    // n, the handle, 1 row from row 0, then that row of one real 8.
    EXPECT_EQ(rows.substr(12), debugtest::Words({1}) + debugtest::U64(handle) + debugtest::Words({1, 0, 1, 1, 0}) +
                                   std::string("\0\0\0\0\0\0\x20\x40", 8));

    debugger.Close();
    Tick([] { return !Debug_IsConnected(); });
    EXPECT_EQ(Debug_HandleCount(), 0);
    EXPECT_EQ(array->refCount, 1) << "the handle let go of the array";
    EXPECT_EQ(Debug_FindArray(handle), nullptr);
}

TEST_F(DebugReadStateLink, ABatchOfDataReadsAndAWriteComesBackWholeOverTheConnection) {
    using debugtest::Words;
    auto* list = new CDS_List;
    list->Add(ScriptValue::FromReal(4));
    list->Add(ScriptValue::FromReal(5));
    const uint32_t index = uint32_t(g_DS.lists.Put(list));
    const uint32_t buffer = uint32_t(BufferOf("page"));
    const std::string payload = Words({4, 17, 0, index, 1, 0, 1}) + debugtest::Text("set") +  // write
                                Words({13, 1, 0, index, 0}) +                                 // dump
                                Words({16, 1, buffer, 0}) +                                   // page
                                Words({11, 1u << 3});                                         // globals
    nettest::Peer debugger = Connect();
    const std::string reply = Exchange(debugger, 19, payload);

    debugtest::ReplyReader r(reply);
    EXPECT_EQ(r.U32(), kDebugPacketMagic);
    EXPECT_EQ(r.U32(), reply.size());
    EXPECT_EQ(r.U32(), 19u);
    EXPECT_EQ(r.U32(), 4u);
    EXPECT_EQ(r.U32(), 17u);
    EXPECT_EQ(r.U32(), 1u) << "written";
    EXPECT_EQ(r.U32(), 13u);
    EXPECT_EQ(r.U32(), 1u);
    r.Skip(12);
    EXPECT_EQ(r.U32(), 2u);
    ASSERT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.Value(), "real 4");
    EXPECT_EQ(r.Value(), "string set");
    EXPECT_EQ(r.U32(), 16u);
    // The rest as the link answers the same batch handed to it directly.
    EXPECT_EQ(reply.substr(12), debugtest::Serve(19, payload));
}

}  // namespace
