// Model files: a text of lines, "100" (the format version), the command count, then one line per
// command: its kind and ten values. Read and written in the "C" locale the process keeps.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/Stream_Memory.h"
#include "data/LoadSave_Files.h"
#include "render/GR_ModelTable.h"

namespace {

constexpr int32_t kVersion = 100;

// The lines of a file's bytes: empty lines are skipped, and a line ends at a line feed, a
// carriage return, a zero byte or the end of the data.
class LineReader {
public:
    LineReader(const uint8_t* data, size_t size) : m_data(reinterpret_cast<const char*>(data)), m_size(size) {}

    bool Next(std::string& line) {
        while (m_at < m_size && IsEnd(m_data[m_at])) ++m_at;
        if (m_at >= m_size) return false;
        const size_t start = m_at;
        while (m_at < m_size && !IsEnd(m_data[m_at])) ++m_at;
        line.assign(m_data + start, m_at - start);
        return true;
    }

private:
    static bool IsEnd(char c) { return c == '\n' || c == '\r' || c == '\0'; }
    const char* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// A decimal integer after white space, as the C library reads "%d" (held to the int64 range);
// `end` is left where the number stopped, or at `text` when there was none.
int64_t ReadInteger(const char* text, const char*& end) {
    char* stop = nullptr;
    const long long value = std::strtoll(text, &stop, 10);
    end = stop;
    return value;
}

// A command line read as "%d %f %f %f %f %f %f %f %f %f %f": reading stops at the first value
// that is not there, and what was not read stays 0.
ModelCommand ReadCommand(const std::string& line) {
    const char* at = line.c_str();
    const char* end = at;
    const int64_t kind = ReadInteger(at, end);
    double values[MODEL_SLOTS] = {};
    if (end == at) return Model3D_MakeCommand(0, values);
    const int32_t kindValue = kind < INT32_MIN ? INT32_MIN : kind > INT32_MAX ? INT32_MAX : int32_t(kind);
    for (int32_t n = 0; n < MODEL_SLOTS; ++n) {
        at = end;
        char* stop = nullptr;
        const float value = std::strtof(at, &stop);
        if (stop == at) break;
        values[n] = value;
        end = stop;
    }
    return Model3D_MakeCommand(kindValue, values);
}

void AppendLine(std::string& text, const ModelCommand& c) {
    char field[64];
    std::snprintf(field, sizeof field, "%d", c.kind);
    text += field;
    for (int32_t n = 1; n <= MODEL_SLOTS; ++n) {
        const double value = Model3D_IsIntegerSlot(c.kind, n) ? double(c.Int(n)) : double(c.Float(n));
        std::snprintf(field, sizeof field, " %10.4f", value);
        text += field;
    }
    text += '\n';
}

}  // namespace

std::string Model3D_SaveToText(int32_t index) {
    const Model3D* model = Model3D_Get(index);
    if (!model) return "";
    std::string text = std::to_string(kVersion) + "\n" + std::to_string(model->commands.size()) + "\n";
    for (const ModelCommand& command : model->commands) AppendLine(text, command);
    return text;
}

bool Model3D_Save(int32_t index, const char* path) {
    if (!Model3D_Get(index)) return false;
    const std::string text = Model3D_SaveToText(index);
    if (text.size() > size_t(INT32_MAX)) return false;  // more than the file layer writes at once
    return LoadSave_WriteFile(path, text.data(), int32_t(text.size()));
}

bool Model3D_LoadFromBytes(int32_t index, const uint8_t* data, size_t size) {
    Model3D* model = Model3D_Get(index);
    if (!model) return false;
    *model = Model3D{};
    LineReader lines(data, size);
    std::string line;
    if (!lines.Next(line) || line != "100") return false;
    const char* end = nullptr;
    const int64_t count = lines.Next(line) ? ReadInteger(line.c_str(), end) : 0;
    if (count < 0 || count > MODEL_MAX_COMMANDS) return false;
    while (int64_t(model->commands.size()) < count && lines.Next(line)) model->commands.push_back(ReadCommand(line));
    return true;
}

bool Model3D_Load(int32_t index, const char* path) {
    if (!Model3D_Get(index)) return false;
    Model3D_Clear(index);
    CStream stream;
    stream.LoadFromFile(path, 0);
    if (stream.GetSize() <= 0) return false;
    return Model3D_LoadFromBytes(index, stream.GetData(), size_t(stream.GetSize()));
}
