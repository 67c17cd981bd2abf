// Arbitrary bytes as an audio group's file beside the program: read, checked and attached to the
// group's sounds, whose loader thread then prepares them, and unloaded again. Besides not crashing,
// every load must end Loaded and every unload Unloaded, with no sound left pointing into the file.
#include <AL/alut.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "Fuzz_Support.h"
#include "audio/Audio_Engine.h"
#include "core/Console.h"
#include "data/LoadSave_Paths.h"
#include "writer/Writer_Audio.h"

namespace {

constexpr int32_t kGroup = 1;

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Four sounds of group 1 on entries 0 to 3, and one of group 0 that no group file may touch.
void MakeSounds() {
    g_Audio.newAudio = true;
    AudioGroup_Create(2);
    for (int32_t i = 0; i < 5; ++i) {
        auto sound = std::make_unique<AudioSound>();
        sound->group = i < 4 ? kGroup : 0;
        sound->audioIndex = i < 4 ? i : 0;
        g_Audio.sounds.push_back(std::move(sound));
        g_Audio.soundNames.emplace_back("s" + std::to_string(i));
    }
    AudioGroup_AssignSounds();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Console_SetEcho(false);
    setenv("ALSOFT_DRIVERS", "null", 1);
    if (!alutInit(nullptr, nullptr)) std::abort();
    LoadSave_SetBundleDirectory(fuzzsupport::SaveArea());
    MakeSounds();
    const std::vector<uint8_t> wav = qxwriter::WavImage({0, 1000, -1000, 32767}, 22050, 1);
    fuzzsupport::Plant(argc, argv,
                       {{"two-sounds.dat", Text(qxwriter::AudioGroupFile({wav, wav}))},
                        {"gap.dat", Text(qxwriter::AudioGroupFile({std::nullopt, wav, std::nullopt, wav}))}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > INT32_MAX) return 0;
    if (!fuzzsupport::WriteFile(fuzzsupport::SaveArea() + "/audiogroup1.dat", data, size)) std::abort();
    AudioGroup& group = *g_Audio.groups[kGroup];
    if (AudioGroup_StartLoad(kGroup)) {
        while (group.loaderRunning) std::this_thread::yield();
        AudioGroup_Update();
        if (!AudioGroup_IsLoaded(kGroup) || !AudioGroup_Unload(kGroup)) std::abort();
        AudioGroup_Update();
    }
    if (group.state != AUDIO_GROUP_UNLOADED || group.fileData) std::abort();
    for (const auto& sound : g_Audio.sounds)
        if (sound->group == kGroup && (sound->data || sound->HasBuffer())) std::abort();
    return 0;
}
