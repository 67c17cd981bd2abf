// The arguments of an audio or sound builtin as its routine reads them: the call's own, then
// undefined ones for those it left out, so that no reader looks past what the call passed.
#pragma once
#include <algorithm>
#include <cstdint>

#include "audio/Audio_Emitter.h"
#include "core/Code_Args.h"
#include "core/Value_Script.h"

class AudioArgs {
public:
    AudioArgs(int32_t argc, const ScriptValue* args) {
        const int32_t passed = std::clamp(argc, 0, kMost);
        std::copy(args, args + passed, m_values);
        std::fill(m_values + passed, m_values + kMost, ScriptValue::OfKind(VALUE_UNDEFINED));
    }
    int32_t Int(int32_t i) const { return Arg_GetInt32(m_values, i); }
    double Double(int32_t i) const { return Arg_GetReal(m_values, i); }
    bool Bool(int32_t i) const { return Arg_GetBool(m_values, i); }
    float Real(int32_t i) const { return float(Arg_GetReal(m_values, i)); }
    float Float(int32_t i) const { return Arg_GetFloat(m_values, i); }
    const char* String(int32_t i) const { return Arg_GetString(m_values, i); }
    AudioVector Vector(int32_t first) const { return {Real(first), Real(first + 1), Real(first + 2)}; }

private:
    static constexpr int32_t kMost = 9;  // audio_play_sound_at
    ScriptValue m_values[kMost];
};

