/*
 * Connects the script names of the buffer functions with the code that does the work. A builtin
 * reads its arguments by position, turns a buffer index into a buffer where it needs one, calls
 * the buffer, digest, surface or async layer and converts the outcome into the script result. A
 * bad index is mostly reported and answered with a fixed value or no result, and the game goes on.
 * The table at the end ties each function to its name and argument count, so a changed argument
 * position has to match there too.
 */
#include "data/Function_Buffer.h"

#include <string>

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "data/Buffer_Async.h"
#include "data/Buffer_Digest.h"
#include "data/Buffer_Graphics.h"
#include "data/Buffer_Table.h"
#include "data/File_Report.h"

namespace {
// The largest alignment accepted, itself included: 1 and 1024 pass, 0 and 1025 are refused.
constexpr int32_t kMaxAlignment = 1024;

// The buffer an argument names, or null after "Illegal Buffer Index".
IBuffer* BufferArg(ScriptValue* args, int32_t i) {
    IBuffer* buffer = Buffer_Get(Arg_GetInt32(args, i));
    if (!buffer) File_ReportError("Illegal Buffer Index");
    return buffer;
}

// The value to store for a data type, read with the reader that type asks for.
BufferOperand OperandArg(int32_t dataType, ScriptValue* args, int32_t i) {
    // The reader matters because one reader cannot carry every value: 4294967295 does not fit a
    // signed 32-bit integer, and a double cannot hold each 64-bit integer above 2^53. A type
    // without a reader gives the default operand and leaves the argument unread.
    switch (Buffer_OperandReader(dataType)) {
        case eBufferOperand_Int32: return BufferOperand::OfInteger(Arg_GetInt32(args, i));
        case eBufferOperand_UInt32: return BufferOperand::OfInteger(Arg_GetUInt32(args, i));
        case eBufferOperand_Int64: return BufferOperand::OfInteger(Arg_GetInt64(args, i));
        case eBufferOperand_Float: return BufferOperand::OfFloat(Arg_GetFloat(args, i));
        case eBufferOperand_Double: return BufferOperand::OfReal(Arg_GetReal(args, i));
        case eBufferOperand_Bool: return BufferOperand::OfInteger(Arg_GetBool(args, i) ? 1 : 0);
        case eBufferOperand_Text: return BufferOperand::OfText(Arg_GetString(args, i));
        case eBufferOperand_None: break;
    }
    return BufferOperand();
}

void SetReadResult(ScriptValue& result, const BufferReadResult& read) {
    // A 64-bit integer keeps its own kind, since turning it into a real could lose low digits.
    // Text is taken by its stated length rather than up to a zero byte.
    switch (read.kind) {
        case BufferReadResult::Real: Result_SetReal(result, read.real); break;
        case BufferReadResult::Int64: result = ScriptValue::FromInt64(read.int64); break;
        case BufferReadResult::Text: Result_SetText(result, std::string(read.text, size_t(read.textLength))); break;
    }
}

// Gives the builtins one shared signature, so `result` and `args` in the bodies below come from
// here. The two instances and the count have no names and cannot be used in a body.
#define BUFFER_BUILTIN(name) void name(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args)

BUFFER_BUILTIN(F_BufferCreate) {
    int32_t size = Arg_GetInt32(args, 0);
    int32_t type = Arg_GetInt32(args, 1);
    int32_t alignment = Arg_GetInt32(args, 2);
    // Set before the checks, so a refused size or alignment leaves -1 as the result.
    Result_SetReal(result, -1);
    // Size 0 is refused for scripts, although NewFilledBuffer below makes its grow buffers with
    // that size.
    if (size <= 0) {
        File_ReportError("buffer_create: Illegal size");
    } else if (alignment < 1 || alignment > kMaxAlignment) {
        File_ReportError("buffer_create: Illegal alignment size");
    } else {
        int32_t index = Buffer_Create(size, type, alignment);
        // The type is not checked beforehand: an unknown one shows in that the returned index
        // names no buffer.
        if (!Buffer_Get(index)) {
            Runtime_Error("Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
                          "buffer_vbuffer");
        }
        Result_SetReal(result, index);
    }
}

BUFFER_BUILTIN(F_BufferDelete) {
    int32_t index = Arg_GetInt32(args, 0);
    IBuffer* buffer = Buffer_Get(index);
    // A buffer with a use count above 0 must stay, because something still works on it; the script
    // has to delete it again later. An index that names no buffer goes straight on to Buffer_Free
    // without a report from here.
    if (buffer && buffer->m_useCount > 0) {
        File_ReportError("Cannot delete buffer, it's in use");
    } else {
        Buffer_Free(index);
    }
}

BUFFER_BUILTIN(F_BufferWrite) {
    IBuffer* buffer = BufferArg(args, 0);
    int32_t type = Arg_GetInt32(args, 1);
    // The type has to be known before the value, as it picks the reader for argument 2. Without a
    // buffer the value is not read at all, and the result is -1.
    Result_SetReal(result, buffer ? buffer->Write(type, OperandArg(type, args, 2)) : -1);
}

BUFFER_BUILTIN(F_BufferRead) {
    IBuffer* buffer = BufferArg(args, 0);
    Result_SetReal(result, 0);
    if (!buffer) return;
    BufferReadResult read;
    // Three things must hold for the report: the read failed, it left a real, and that real is the
    // outside marker. The result is then the 0 set above, not the marker. After other failures,
    // what the read left in `read` becomes the result; a successful read that happens to equal the
    // marker is returned as it is.
    if (buffer->Read(Arg_GetInt32(args, 1), read) != BUFFER_OK && read.kind == BufferReadResult::Real &&
        read.real == BUFFER_READ_OUTSIDE) {
        File_ReportError("Attempting to read from outside the buffer, returning 0");
        return;
    }
    SetReadResult(result, read);
}

BUFFER_BUILTIN(F_BufferPeek) {
    IBuffer* buffer = BufferArg(args, 0);
    Result_SetReal(result, 0);
    if (!buffer) return;
    BufferReadResult read;
    // The status is not looked at, unlike in F_BufferRead: what Peek leaves in `read` becomes the
    // result, with no report from here.
    buffer->Peek(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), read);
    SetReadResult(result, read);
}

BUFFER_BUILTIN(F_BufferPoke) {
    IBuffer* buffer = BufferArg(args, 0);
    int32_t type = Arg_GetInt32(args, 2);
    // The offset is argument 1 and the type argument 2, while the value comes last because its
    // reader depends on the type.
    if (buffer) buffer->Poke(Arg_GetInt32(args, 1), type, OperandArg(type, args, 3));
}

BUFFER_BUILTIN(F_BufferSeek) {
    IBuffer* buffer = BufferArg(args, 0);
    // The result is what Seek returns, or -1 for a bad index.
    Result_SetReal(result, buffer ? buffer->Seek(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)) : -1);
}

BUFFER_BUILTIN(F_BufferTell) {
    IBuffer* buffer = BufferArg(args, 0);
    Result_SetReal(result, buffer ? buffer->m_cursor : -1);
}

BUFFER_BUILTIN(F_BufferGetSize) {
    IBuffer* buffer = BufferArg(args, 0);
    Result_SetReal(result, buffer ? buffer->m_size : -1);
}

BUFFER_BUILTIN(F_BufferResize) {
    // A negative size changes nothing, so the buffer stays as it was.
    if (IBuffer* buffer = BufferArg(args, 0)) buffer->Resize(Arg_GetInt32(args, 1));
}

// Asks the table directly instead of through BufferArg, since a missing buffer is an ordinary
// answer here and not an error.
BUFFER_BUILTIN(F_BufferExists) { result = ScriptValue::FromBool(Buffer_Get(Arg_GetInt32(args, 0)) != nullptr); }

BUFFER_BUILTIN(F_BufferSizeof) { Result_SetReal(result, Buffer_TypeSize(Arg_GetInt32(args, 0))); }

BUFFER_BUILTIN(F_BufferGetAddress) {
    IBuffer* buffer = Buffer_Get(Arg_GetInt32(args, 0));
    // Has its own message with the builtin's name, and answers with a null pointer.
    if (!buffer) File_ReportError("buffer_get_address: Illegal Buffer Index");
    result = ScriptValue::FromPointer(buffer ? buffer->GetData() : nullptr);
}

BUFFER_BUILTIN(F_BufferSave) {
    IBuffer* buffer = BufferArg(args, 0);
    // Saves from offset 0 over the full m_size, not just up to the cursor. The result is 0 with or
    // without a buffer, so a script cannot tell a failed save by it.
    if (buffer) buffer->Save(Arg_GetString(args, 1), 0, buffer->m_size);
    Result_SetReal(result, 0);
}

BUFFER_BUILTIN(F_BufferSaveExt) {
    if (IBuffer* buffer = BufferArg(args, 0)) buffer->Save(Arg_GetString(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3));
}

// A new grow buffer filled by `fill`; its index, or -1 (and no buffer left behind) when the fill
// fails.
template <typename Fill>
int32_t NewFilledBuffer(Fill fill) {
    // Size 0 is enough to start with, as a grow buffer takes its room while it is filled.
    int32_t index = Buffer_Create(0, buffer_grow, 1);
    if (fill(*Buffer_Get(index))) return index;
    // Freed before the report, so the failed buffer no longer takes an index when the script goes
    // on.
    Buffer_Free(index);
    File_ReportError("Cannot load buffer file");
    return -1;
}

BUFFER_BUILTIN(F_BufferLoad) {
    const char* name = Arg_GetString(args, 0);
    // The lambda holds just the pointer to the name, which is enough because it runs before this
    // statement ends.
    Result_SetReal(result, NewFilledBuffer([name](IBuffer& b) { return b.Load(name, 0, -1, 0); }));
}

BUFFER_BUILTIN(F_BufferLoadExt) {
    // The same load as F_BufferLoadPartial, with 0 and -1 fixed as the second and third values;
    // the script's last argument is passed on as the fourth.
    if (IBuffer* buffer = BufferArg(args, 0)) buffer->Load(Arg_GetString(args, 1), 0, -1, Arg_GetInt32(args, 2));
}

BUFFER_BUILTIN(F_BufferLoadPartial) {
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer) {
        buffer->Load(Arg_GetString(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4));
    }
}

// The one line for a range refused as longer than one call may walk.
void ReportTooLong(const char* builtin, int32_t size) {
    dbg_printf("%s: %d bytes are more than one call may walk; nothing done\n", builtin, int(size));
}

BUFFER_BUILTIN(F_BufferCopy) {
    int32_t sourceIndex = Arg_GetInt32(args, 0);
    int32_t destinationIndex = Arg_GetInt32(args, 3);
    IBuffer* source = Buffer_Get(sourceIndex);
    IBuffer* destination = Buffer_Get(destinationIndex);
    Result_SetReal(result, 0);
    // Both buffers are looked up before either is used, and one report serves for both. The same
    // index twice is refused next, so Copy is not called with one buffer as source and
    // destination.
    if (!source || !destination) {
        File_ReportError("Illegal Source Buffer Index");
    } else if (sourceIndex == destinationIndex) {
        File_ReportError("Source and Destination buffers can't be the same");
    } else {
        // Read once up front, because the report below names it too.
        const int32_t size = Arg_GetInt32(args, 2);
        // A range that is too long is the one outcome told to the script's author here; other
        // results of Copy pass without a line. The script result stays 0 in each case.
        if (source->Copy(Arg_GetInt32(args, 1), size, destination, Arg_GetInt32(args, 4)) == BUFFER_COPY_TOO_LONG) {
            ReportTooLong("buffer_copy", size);
        }
    }
}

BUFFER_BUILTIN(F_BufferFill) {
    IBuffer* buffer = BufferArg(args, 0);
    if (!buffer) return;
    const int32_t type = Arg_GetInt32(args, 2);
    const int32_t size = Arg_GetInt32(args, 4);
    // The script gives offset, type, value, size, but Fill takes offset, size, type, value, hence
    // the crossed argument numbers.
    if (buffer->Fill(Arg_GetInt32(args, 1), size, type, OperandArg(type, args, 3), true) == BufferWalk::TooLong) {
        ReportTooLong("buffer_fill", size);
    }
}

using BufferDigest = BufferWalk (*)(const IBuffer&, int32_t, int32_t, std::string&);

// Shared body of the digest builtins: `digest` does the walk and fills the text, `builtin` is the
// name for the console line. The result is set when the walk is done; after a bad index or a
// refused range it is left untouched.
void SetDigest(ScriptValue& result, ScriptValue* args, BufferDigest digest, const char* builtin) {
    IBuffer* buffer = BufferArg(args, 0);
    if (!buffer) return;
    const int32_t size = Arg_GetInt32(args, 2);
    std::string text;
    const BufferWalk walk = digest(*buffer, Arg_GetInt32(args, 1), size, text);
    if (walk == BufferWalk::Done) Result_SetText(result, text);
    if (walk == BufferWalk::TooLong) ReportTooLong(builtin, size);
}

BUFFER_BUILTIN(F_BufferMd5) { SetDigest(result, args, Buffer_MD5, "buffer_md5"); }

BUFFER_BUILTIN(F_BufferSha1) { SetDigest(result, args, Buffer_SHA1, "buffer_sha1"); }

BUFFER_BUILTIN(F_BufferBase64Encode) {
    if (IBuffer* buffer = BufferArg(args, 0)) {
        // Offset and size go on unchecked from here; the encoder deals with the range.
        Result_SetText(result, Buffer_Base64Encode(*buffer, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)));
    }
}

BUFFER_BUILTIN(F_BufferBase64Decode) {
    const char* text = Arg_GetString(args, 0);
    // A failed decode gives the same "Cannot load buffer file" report and -1 as a failed load, as
    // both go through NewFilledBuffer.
    Result_SetReal(result, NewFilledBuffer([text](IBuffer& b) { return Buffer_Base64Decode(b, text, 0, -1); }));
}

BUFFER_BUILTIN(F_BufferBase64DecodeExt) {
    // Decodes into a buffer the script already has, with argument 2 passed on where
    // F_BufferBase64Decode passes 0. The return value is dropped, so a failure is not reported
    // here.
    if (IBuffer* buffer = BufferArg(args, 0)) Buffer_Base64Decode(*buffer, Arg_GetString(args, 1), Arg_GetInt32(args, 2), -1);
}

// The buffer and surface of the surface builtins, or null after "Error in <name>(): ...".
IBuffer* SurfaceTarget(ScriptValue* args, const char* name) {
    IBuffer* buffer = Buffer_Get(Arg_GetInt32(args, 0));
    // The surface is looked at after the buffer is found, so with both wrong the buffer is the one
    // reported. A missing surface gives, for example, "Error in buffer_get_surface(): surface does
    // not exist".
    const char* problem = !buffer ? "Illegal Buffer Index"
                          : !Buffer_SurfaceExists(Arg_GetInt32(args, 1)) ? "surface does not exist"
                                                                          : nullptr;
    if (!problem) return buffer;
    // The joined text is a temporary that lives until the call returns, so its c_str() must not be
    // kept longer.
    File_ReportError((std::string("Error in ") + name + "(): " + problem).c_str());
    return nullptr;
}

BUFFER_BUILTIN(F_BufferGetSurface) {
    if (IBuffer* buffer = SurfaceTarget(args, "buffer_get_surface")) {
        // The positions jump from 1 to 3: argument 2 is not read, but it still counts in the 5 of
        // the table. The same goes for F_BufferSetSurface.
        Buffer_GetSurface(*buffer, Arg_GetInt32(args, 1), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4));
    }
}

BUFFER_BUILTIN(F_BufferSetSurface) {
    if (IBuffer* buffer = SurfaceTarget(args, "buffer_set_surface")) {
        Buffer_SetSurface(*buffer, Arg_GetInt32(args, 1), Arg_GetInt32(args, 3));
    }
}

BUFFER_BUILTIN(F_BufferCreateFromVertexBuffer) {
    // The value returned is passed to the script unchanged, with no check or report in between.
    Result_SetReal(result, Buffer_CreateFromVertexBuffer(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)));
}

BUFFER_BUILTIN(F_BufferCreateFromVertexBufferExt) {
    Result_SetReal(result, Buffer_CreateFromVertexBufferExt(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1),
                                                            Arg_GetInt32(args, 2), Arg_GetInt32(args, 3),
                                                            Arg_GetInt32(args, 4)));
}

BUFFER_BUILTIN(F_BufferCopyFromVertexBuffer) {
    // Sets no result, unlike the two builtins above that create a buffer.
    Buffer_CopyFromVertexBuffer(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2),
                                Arg_GetInt32(args, 3), Arg_GetInt32(args, 4));
}

BUFFER_BUILTIN(F_BufferSaveAsync) {
    // The buffer goes on as an index and is not looked up here, so a bad index is for
    // BufferAsync_Save to deal with.
    Result_SetReal(result, BufferAsync_Save(Arg_GetInt32(args, 0), Arg_GetString(args, 1), Arg_GetInt32(args, 2),
                                            Arg_GetInt32(args, 3)));
}

BUFFER_BUILTIN(F_BufferLoadAsync) {
    Result_SetReal(result, BufferAsync_Load(Arg_GetInt32(args, 0), Arg_GetString(args, 1), Arg_GetInt32(args, 2),
                                            Arg_GetInt32(args, 3)));
}

BUFFER_BUILTIN(F_BufferAsyncGroupBegin) { BufferAsync_GroupBegin(Arg_GetString(args, 0)); }

BUFFER_BUILTIN(F_BufferAsyncGroupEnd) { Result_SetReal(result, BufferAsync_GroupEnd()); }

BUFFER_BUILTIN(F_BufferAsyncGroupOption) {
    const char* option = Arg_GetString(args, 0);
    const char* text = nullptr;
    int32_t number = 0;
    // The option's kind decides how argument 1 is read. The slot not used keeps its null or 0; an
    // unknown option is still passed on, with both at these values and argument 1 unread.
    switch (BufferAsync_OptionKind(option)) {
        case eAsyncOption_Text: text = Arg_GetString(args, 1); break;
        case eAsyncOption_Bool: number = Arg_GetBool(args, 1) ? 1 : 0; break;
        case eAsyncOption_Int: number = Arg_GetInt32(args, 1); break;
        case eAsyncOption_Unknown: break;
    }
    Result_SetReal(result, BufferAsync_GroupOption(option, text, number));
}

#undef BUFFER_BUILTIN

// The number is the argument count of the builtin. It has to stay above the highest position the
// function reads: buffer_poke reads positions 0 to 3 and so has 4.
constexpr BuiltinRegistration kBuffers[] = {
    {"buffer_create", F_BufferCreate, 3},
    {"buffer_delete", F_BufferDelete, 1},
    {"buffer_write", F_BufferWrite, 3},
    {"buffer_read", F_BufferRead, 2},
    {"buffer_peek", F_BufferPeek, 3},
    {"buffer_poke", F_BufferPoke, 4},
    {"buffer_seek", F_BufferSeek, 3},
    {"buffer_tell", F_BufferTell, 1},
    {"buffer_get_size", F_BufferGetSize, 1},
    {"buffer_resize", F_BufferResize, 2},
    {"buffer_exists", F_BufferExists, 1},
    {"buffer_sizeof", F_BufferSizeof, 1},
    {"buffer_get_address", F_BufferGetAddress, 1},
    {"buffer_save", F_BufferSave, 2},
    {"buffer_save_ext", F_BufferSaveExt, 4},
    {"buffer_load", F_BufferLoad, 1},
    {"buffer_load_ext", F_BufferLoadExt, 3},
    {"buffer_load_partial", F_BufferLoadPartial, 5},
    {"buffer_copy", F_BufferCopy, 5},
    {"buffer_fill", F_BufferFill, 5},
    {"buffer_md5", F_BufferMd5, 3},
    {"buffer_sha1", F_BufferSha1, 3},
    {"buffer_base64_encode", F_BufferBase64Encode, 3},
    {"buffer_base64_decode", F_BufferBase64Decode, 1},
    {"buffer_base64_decode_ext", F_BufferBase64DecodeExt, 3},
    {"buffer_get_surface", F_BufferGetSurface, 5},
    {"buffer_set_surface", F_BufferSetSurface, 5},
    {"buffer_create_from_vertex_buffer", F_BufferCreateFromVertexBuffer, 3},
    {"buffer_create_from_vertex_buffer_ext", F_BufferCreateFromVertexBufferExt, 5},
    {"buffer_copy_from_vertex_buffer", F_BufferCopyFromVertexBuffer, 5},
    {"buffer_save_async", F_BufferSaveAsync, 4},
    {"buffer_load_async", F_BufferLoadAsync, 4},
    {"buffer_async_group_begin", F_BufferAsyncGroupBegin, 1},
    {"buffer_async_group_end", F_BufferAsyncGroupEnd, 0},
    {"buffer_async_group_option", F_BufferAsyncGroupOption, 2},
};
}  // namespace

void Buffer_RegisterFunctions() { Code_Function_AddAll(kBuffers); }
