// The network builtins: argument reading and checking only; the socket table does the work
// (Net_Api).
#include <cstdio>

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "data/Buffer_Table.h"
#include "net/Net_Api.h"
#include "net/Net_Services.h"
#include "net/Net_Table.h"

namespace {

using Args = ScriptValue*;

void F_CreateSocket(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    Result_SetReal(result, Network_CreateSocket(Arg_GetInt32(args, 0)));
}

void F_CreateSocketExt(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    Result_SetReal(result, Network_CreateSocketExt(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)));
}

// Raw tells network_create_server_raw from network_create_server and is only passed on. The result
// is set to -1 before the checks, so a client limit out of range reports its error and returns -1
// without a server being asked for.
template <bool Raw>
void F_CreateServer(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    Result_SetReal(result, -1);
    const int32_t maximum = Arg_GetInt32(args, 2);
    if (maximum > kServerClientCeiling) {
        char text[96];
        std::snprintf(text, sizeof text, "Maximum number of clients for server must be less than %d on this platform",
                      kServerClientCeiling);
        Error_ReportRuntime(text, false);
    } else if (maximum < 1) {
        Error_ReportRuntime("Maximum number of clients for server cannot be less than 1", false);
    } else {
        Result_SetReal(result, Network_CreateServer(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), maximum, Raw));
    }
}

// The checks run from count to kinds to socket, and the first that fails reports its error and
// leaves the result at 0. The arguments are not looked at until the count is known to be 3. The
// first and third must be VALUE_REAL, so a value of an integer kind is refused here.
void F_Connect(ScriptValue& result, CInstance*, CInstance*, int32_t argc, Args args) {
    Result_SetReal(result, 0);
    if (argc != 3) {
        Error_ReportRuntime("Illegal argument count", false);
    } else if (args[0].Kind() != VALUE_REAL || args[1].Kind() != VALUE_STRING || args[2].Kind() != VALUE_REAL) {
        Error_ReportRuntime("Illegal argument type", false);
    } else if (!Network_HasSocket(Arg_GetInt32(args, 0))) {
        Error_ReportRuntime("Illegal socket index", false);
    } else {
        Result_SetReal(result, Network_Connect(Arg_GetInt32(args, 0), Arg_GetString(args, 1), Arg_GetInt32(args, 2), true));
    }
}

// Leaves out the count and kind tests of F_Connect and checks only the socket index; the other
// arguments go through the argument readers as they come. The final false, against true in
// F_Connect, is what selects the raw form.
void F_ConnectRaw(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    Result_SetReal(result, 0);
    const int32_t index = Arg_GetInt32(args, 0);
    if (!Network_HasSocket(index))
        Error_ReportRuntime("Illegal socket index", false);
    else
        Result_SetReal(result, Network_Connect(index, Arg_GetString(args, 1), Arg_GetInt32(args, 2), false));
}

// Framed is true for network_send_packet and false for network_send_raw. The indices are not
// checked here, so the script receives whatever Network_SendPacket returns for them.
template <bool Framed>
void F_SendPacket(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    Result_SetReal(result, Network_SendPacket(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Framed));
}

// The buffer is looked up only to see that it exists, and its index is what is passed on. An index
// that names no buffer reports an error and returns -1 with nothing sent.
void F_SendBroadcast(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    Result_SetReal(result, -1);
    const int32_t buffer = Arg_GetInt32(args, 2);
    if (!Buffer_Get(buffer))
        Error_ReportRuntime("Illegal Buffer ID", false);
    else
        Result_SetReal(result, Network_SendBroadcast(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), buffer, Arg_GetInt32(args, 3)));
}

// Works as F_SendPacket does, with Framed choosing between the two UDP names, and has no buffer
// test of the kind F_SendBroadcast makes.
template <bool Framed>
void F_SendUdp(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    Result_SetReal(result, Network_SendUdp(Arg_GetInt32(args, 0), Arg_GetString(args, 1), Arg_GetInt32(args, 2),
                                           Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), Framed));
}

void F_Resolve(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    Result_SetText(result, Network_Resolve(Arg_GetString(args, 0)));
}

// Sets no result: the script gets whatever the caller put there before the call.
void F_Destroy(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    Network_DestroySocket(Arg_GetInt32(args, 0));
}

void F_SetTimeout(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    Result_SetReal(result, Network_SetTimeout(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)));
}

// The second argument is read twice, as a number and as a bool, and both readings go to
// Network_SetConfig. A false return is reported as an unknown parameter and turns the result from
// 0 into -1.
void F_SetConfig(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    Result_SetReal(result, 0);
    if (!Network_SetConfig(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetBool(args, 1))) {
        Error_ReportRuntime("network_set_config : unknown parameter", false);
        Result_SetReal(result, -1);
    }
}

// The first number in each row covers the highest argument its handler reads, as with 5 for
// F_SendUdp, which reads args[0] to args[4]. Except for F_Connect the handlers do not look at the
// count they receive, so a handler that reads one more argument needs its row raised too.
const BuiltinRegistration kNetworkBuiltins[] = {
    {"network_create_socket", F_CreateSocket, 1, 0},
    {"network_create_socket_ext", F_CreateSocketExt, 2, 0},
    {"network_create_server", F_CreateServer<false>, 3, 0},
    {"network_create_server_raw", F_CreateServer<true>, 3, 0},
    {"network_connect", F_Connect, 3, 0},
    {"network_connect_raw", F_ConnectRaw, 3, 0},
    {"network_send_packet", F_SendPacket<true>, 3, 0},
    {"network_send_raw", F_SendPacket<false>, 3, 0},
    {"network_send_broadcast", F_SendBroadcast, 4, 0},
    {"network_send_udp", F_SendUdp<true>, 5, 0},
    {"network_send_udp_raw", F_SendUdp<false>, 5, 0},
    {"network_resolve", F_Resolve, 1, 0},
    {"network_destroy", F_Destroy, 1, 0},
    {"network_set_timeout", F_SetTimeout, 3, 0},
    {"network_set_config", F_SetConfig, 2, 0},
};

}  // namespace

// The shutdown comes before the registration, so a repeated call closes down the earlier
// networking state before the names are added again.
void InitNetworkingFunctions() {
    Network_Shutdown();
    Code_Function_AddAll(kNetworkBuiltins);
}
