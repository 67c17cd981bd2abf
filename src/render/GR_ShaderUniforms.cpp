// Uniform values: the register images the setters build, and the built-in uniforms.
#include <algorithm>
#include <cstring>

#include "core/Value_Convert.h"
#include "render/GR_Device.h"
#include "render/GR_Shader.h"
#include "render/GR_State.h"
#include "render/GR_View.h"

namespace {

// Turns uniform values into registers of four 32-bit words and hands them to the device for the
// active shader. A setter first resolves its handle through Target, then builds the register
// image, then passes it to Send with a count of registers, not of values. The built-in uniforms
// take the same road, reading the view, the light sources and the render-state cache, so their
// shader must already be the active one when they are uploaded.
constexpr int32_t kMatrixFloats = 16;

// Handles are checked against the active shader, not the pending one. The pointer leads into that
// shader's own table, so it must not be kept past a change of shader.
const ShaderUniform* Target(int32_t handle) {
    const Shader* s = Shader_Active();
    if (handle < 0 || !s || !s->object || handle >= int32_t(s->object->uniforms.size())) return nullptr;
    return &s->object->uniforms[size_t(handle)];
}

// Answers true even without a device or with nothing to send: a setter's false means a bad handle
// and nothing else.
bool Send(int32_t handle, const std::vector<uint32_t>& registers, int32_t count) {
    IGfxDevice* device = GR_Device();
    if (device && count > 0) device->SetProgramUniform(handle, registers.data(), count);
    return true;
}

// Copies the bit pattern instead of converting the number: 1.0f becomes 0x3F800000.
uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Transposes `count` square blocks of `size` registers each, in place.
void TransposeBlocks(std::vector<uint32_t>& registers, int32_t size, int32_t count) {
    // A row takes four words whatever the size, so the second 3 x 3 block starts at word 12.
    for (int32_t block = 0; block < count; ++block) {
        uint32_t* base = registers.data() + size_t(block) * size_t(size) * 4;
        // Visits just the cells above the diagonal; going over the full square would swap each
        // pair twice and undo the work.
        for (int32_t r = 0; r < size; ++r)
            for (int32_t c = r + 1; c < size; ++c) std::swap(base[r * 4 + c], base[c * 4 + r]);
    }
}

bool Transposes(const GfxUniformDesc& d) {
    const Shader* s = Shader_Active();
    return s && s->type == 1 && d.rows == d.columns && d.rows >= 2;
}

// The single-value setters: the values in the first register, the rest 0.
template <class Convert>
bool SetSingle(int32_t handle, int32_t count, const double values[4], Convert convert) {
    // Past this check one register is sent even when count is 0, and it then holds zeros.
    if (!Target(handle)) return false;
    std::vector<uint32_t> registers(4, 0);
    for (int32_t i = 0; i < std::clamp(count, 0, 4); ++i) registers[size_t(i)] = convert(values[i]);
    return Send(handle, registers, 1);
}

bool SetArray(int32_t handle, int32_t count, const uint32_t* values) {
    const ShaderUniform* e = Target(handle);
    if (!e) return false;
    std::vector<uint32_t> registers;
    // PackArray fills `registers` while Send's arguments are evaluated; Send takes the vector by
    // reference and reads its data afterwards.
    return Send(handle, registers, GR_Shader_PackArray(e->desc, Transposes(e->desc), values, count, registers));
}

}  // namespace

int32_t GR_Shader_PackArray(const GfxUniformDesc& e, bool transpose, const uint32_t* values, int32_t count,
                            std::vector<uint32_t>& registers) {
    registers.clear();
    if (count <= 0 || !values || e.registerCount <= 0) return 0;
    // Whole four-value vectors already have the register layout and are copied straight. Ten
    // values for such a uniform take the general path instead and give three registers, the last
    // one half zeros.
    if (e.columns == 4 && e.rows == 1 && count % 4 == 0) {
        const int32_t n = std::min(count / 4, e.registerCount);
        registers.assign(values, values + size_t(n) * 4);
        return n;
    }
    const int32_t columns = std::max(e.columns, 1), rows = std::max(e.rows, 1);
    const int32_t perElement = columns * rows;
    // Values past the uniform's registers are never sent, so they are not packed either.
    const int32_t fittingElements = (e.registerCount + rows - 1) / rows;
    // With 3 x 3 matrices and 5 registers, two elements fit, so count is held to 18 values. Those
    // make 2 elements and 6 registers; the sixth is cut off at the end.
    count = std::min(count, fittingElements * perElement);
    const int32_t elements = (count + perElement - 1) / perElement;
    const int32_t total = rows * elements;
    // Sized in whole elements, so a matrix given in part is filled up with zeros and the
    // transposition stays inside the buffer.
    registers.assign(size_t(total) * 4, 0);
    // With 3 columns, value 4 goes to register 1, second word, which is word 5.
    for (int32_t i = 0; i < count; ++i) registers[size_t(i / columns) * 4 + size_t(i % columns)] = values[i];
    if (transpose && rows == columns && rows >= 2) TransposeBlocks(registers, rows, elements);
    // Trimmed after transposing, since a block must be complete while its rows and columns are
    // swapped.
    const int32_t n = std::min(total, e.registerCount);
    registers.resize(size_t(n) * 4);
    return n;
}

bool GR_Shader_SetUniformF(int32_t handle, int32_t count, const double values[4]) {
    return SetSingle(handle, count, values, [](double v) { return Bits(Value_RealToFloat(v)); });
}

bool GR_Shader_SetUniformI(int32_t handle, int32_t count, const double values[4]) {
    return SetSingle(handle, count, values, [](double v) { return uint32_t(Value_RealToInt32(v)); });
}

bool GR_Shader_SetUniformB(int32_t handle, int32_t count, const double values[4]) {
    const ShaderUniform* e = Target(handle);
    if (!e) return false;
    // A boolean takes a register of its own, with the value in the first word, so the register
    // count limits how many are sent.
    const int32_t n = std::min(std::clamp(count, 0, 4), e->desc.registerCount);
    std::vector<uint32_t> registers(size_t(std::max(n, 1)) * 4, 0);
    for (int32_t i = 0; i < n; ++i) registers[size_t(i) * 4] = uint32_t(Value_RealToInt32(values[i]));
    return Send(handle, registers, n);
}

bool GR_Shader_SetUniformFArray(int32_t handle, int32_t count, const float* values) {
    std::vector<uint32_t> bits(size_t(std::max(count, 0)));
    // A null array leaves the zeros in place and these are sent, while the integer setter passes
    // null on and sends nothing.
    if (values) std::memcpy(bits.data(), values, bits.size() * 4);
    return SetArray(handle, count, bits.data());
}

bool GR_Shader_SetUniformIArray(int32_t handle, int32_t count, const int32_t* values) {
    return SetArray(handle, count, reinterpret_cast<const uint32_t*>(values));
}

bool GR_Shader_SetUniformMatrices(int32_t handle, int32_t count, const float* matrices) {
    const ShaderUniform* e = Target(handle);
    if (!e) return false;
    count = std::clamp(count, 0, (e->desc.registerCount + 3) / 4);
    // The handle was good, so having nothing to send still counts as success.
    if (!matrices || count == 0) return true;
    std::vector<uint32_t> registers(size_t(count) * kMatrixFloats);
    std::memcpy(registers.data(), matrices, registers.size() * 4);
    // Target succeeded above, so there is an active shader to ask for its type.
    if (e->desc.rows == 4 && e->desc.columns == 4 && Shader_Active()->type == 1) TransposeBlocks(registers, 4, count);
    return Send(handle, registers, count * 4);
}

void GR_Shader_UploadMatrices(const Shader& s) {
    if (s.matrices < 0) return;
    const GR_ViewState& v = g_GRView;
    // The shader finds its matrices by this order: view, projection, world, world-view,
    // world-view-projection. A uniform declared with fewer registers gets the first ones.
    const GR_Matrix* sources[5] = {&v.matrices[GR_MATRIX_VIEW], &v.deviceProjection, &v.matrices[GR_MATRIX_WORLD],
                                   &v.worldView, &v.worldViewProjection};
    float all[5 * kMatrixFloats];
    for (int32_t i = 0; i < 5; ++i) std::copy(sources[i]->m, sources[i]->m + kMatrixFloats, all + i * kMatrixFloats);
    GR_Shader_SetUniformMatrices(s.matrices, 5, all);
}

void GR_Shader_UploadBuiltins(const Shader& s) {
    const GR_ShaderLightSources& lights = g_GRShaderLights;
    GR_Shader_UploadMatrices(s);
    if (s.ambientColour >= 0) {
        float ambient[4];
        // Takes the bytes from the lowest up, red first, and maps 0..255 to 0..1.
        for (int32_t i = 0; i < 4; ++i) ambient[i] = float(lights.ambient >> (8 * i) & 0xFF) / 255.0f;
        GR_Shader_SetUniformFArray(s.ambientColour, 4, ambient);
    }
    if (s.lightsDirection >= 0) GR_Shader_SetUniformFArray(s.lightsDirection, 32, &lights.direction[0][0]);
    if (s.lightsColour >= 0) {
        float colours[8][4];
        for (int32_t light = 0; light < 8; ++light)
            for (int32_t i = 0; i < 4; ++i) colours[light][i] = lights.colour[light][i] * lights.enabled[light];
        GR_Shader_SetUniformFArray(s.lightsColour, 32, &colours[0][0]);
    }
    if (s.lightsPosRange >= 0) GR_Shader_SetUniformFArray(s.lightsPosRange, 32, &lights.posRange[0][0]);
    if (s.lightingEnabled >= 0) {
        // Reads the cached value, which may not have been flushed to the device yet.
        const double on[4] = {g_GPUState.GetRenderState(GPU_RS_LIGHTING) != 0 ? 1.0 : 0.0, 0, 0, 0};
        GR_Shader_SetUniformB(s.lightingEnabled, 1, on);
    }
}
