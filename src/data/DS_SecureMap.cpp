/*
 * Turns a ds map into text bound to a machine identifier and back again, for files and for
 * buffers. Saving goes through DS_SecureData, which joins header and encoded JSON; loading goes
 * through DS_SecureMapFromData, which compares the header before it decodes anything. The header
 * is worked out anew on each call from the shared g_machineIdSource, so a source must be installed
 * before maps are saved or loaded under it.
 */
#include "data/DS_SecureMap.h"

#include <string_view>

#include "core/Base64.h"
#include "core/Digest_Text.h"
#include "core/MemoryManager.h"
#include "data/Buffer_Table.h"
#include "data/File_Report.h"
#include "data/Json_Convert.h"
#include "data/LoadSave_Files.h"
#include "os/OS_System.h"

namespace {
DS_MachineIdSource g_machineIdSource = nullptr;

// The system's machine id as it is, what maps were stored under before the platform installed
// its own identifier.
std::string SystemMachineId() {
    std::string id = OS_MachineId();
    return id.empty() ? "NOT SUPPORTED" : id;
}

// A SHA-1 digest is 40 hexadecimal digits, so two make the 80 characters that DS_SecureMapFromData
// cuts off. Both labels are part of the stored format: changing a letter makes maps already stored
// fail the comparison.
std::string HeaderFor(const std::string& id) {
    const std::string first = "secure ds map, part 1: " + id;
    const std::string second = "secure ds map, part 2: " + id;
    return Sha1_HexOfBytes(first.data(), first.size()) + Sha1_HexOfBytes(second.data(), second.size());
}

// This machine's header, or (with an identifier installed) the one it stored maps under before.
bool IsOwnHeader(std::string_view stored) {
    if (stored == DS_SecureHeader()) return true;
    // Without a source the first comparison has already used the system's id, so only an installed
    // source calls for this one.
    return g_machineIdSource && stored == HeaderFor(SystemMachineId());
}
}  // namespace

void DS_SetMachineIdSource(DS_MachineIdSource source) { g_machineIdSource = source; }

std::string DS_SecureHeader() { return HeaderFor(g_machineIdSource ? g_machineIdSource() : SystemMachineId()); }

std::string DS_SecureData(int32_t mapIndex) {
    std::string json;
    if (!Json_EncodeMap(mapIndex, json)) json = "{ }";
    // The terminating zero byte is part of what is encoded.
    return DS_SecureHeader() + Base64_Encode(json.c_str(), json.size() + 1);
}

int32_t DS_SecureMapFromData(const uint8_t* data, int32_t length) {
    if (!data || length < DS_SECURE_HEADER_LENGTH) return -1;
    std::string_view stored(reinterpret_cast<const char*>(data), size_t(length));
    if (!IsOwnHeader(stored.substr(0, DS_SECURE_HEADER_LENGTH))) return -1;
    std::string json = Base64_Decode(stored.substr(DS_SECURE_HEADER_LENGTH));
    // Going through c_str() ends the text at the first zero byte, which drops the terminator that
    // DS_SecureData encoded.
    return Json_DecodeToMap(std::string_view(json.c_str()), -1);
}

bool DS_SecureSave(int32_t mapIndex, const char* name) {
    std::string data = DS_SecureData(mapIndex);
    // The writer takes a 32-bit length, so larger data is refused before the cast could change it.
    return data.size() <= size_t(INT32_MAX) &&
           LoadSave_WriteFile(name, data.data(), int32_t(data.size()), eFileAccess_Private);
}

int32_t DS_SecureLoad(const char* name) {
    int32_t size = 0;
    uint8_t* bytes = LoadSave_ReadSaveFile(name, &size);
    if (!bytes) return -1;
    int32_t map = DS_SecureMapFromData(bytes, size);
    MemoryManager_Free(bytes);
    return map;
}

int32_t DS_SecureSaveBuffer(int32_t mapIndex, int32_t buffer) {
    IBuffer* target = Buffer_Get(buffer);
    if (!target) {
        File_ReportError("Illegal Buffer Index");
        return -1;
    }
    std::string data = DS_SecureData(mapIndex);
    return target->Write(buffer_text, BufferOperand::OfText(data.c_str()));
}

int32_t DS_SecureLoadBuffer(int32_t buffer) {
    IBuffer* source = Buffer_Get(buffer);
    if (!source) return -1;
    int64_t rest = int64_t(source->m_size) - source->m_cursor;
    // With m_size 1000 and m_cursor 950 only 50 bytes are left, too few for the header, so nothing
    // is allocated or read.
    if (rest < DS_SECURE_HEADER_LENGTH) return -1;
    std::string stored(size_t(rest), '\0');
    stored.resize(size_t(source->ReadData(stored.data(), 1, int32_t(rest))));
    return DS_SecureMapFromData(reinterpret_cast<const uint8_t*>(stored.data()), int32_t(stored.size()));
}
