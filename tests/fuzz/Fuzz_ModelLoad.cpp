// Arbitrary text as a 3D model file. Whatever the loader takes is compiled into a recorder (no
// device: the 3D list, the shapes and the recorder's expansions run, nothing is drawn) and saved
// again; a saved text, loaded and saved twice more, settles: the second and third texts agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Fuzz_Support.h"
#include "render/GR_Model.h"

namespace {

std::string RoundTrip(int32_t model, const std::string& text) {
    if (!Model3D_LoadFromBytes(model, reinterpret_cast<const uint8_t*>(text.data()), text.size())) std::abort();
    return Model3D_SaveToText(model);
}

// Seeds: one model of every command kind, with odd values in its integer fields.
fuzzsupport::Seeds MakeSeeds() {
    const int32_t model = Model3D_Create();
    for (int32_t kind = 0; kind <= MODEL_FLOOR; ++kind) {
        const double values[MODEL_SLOTS] = {kind == MODEL_BEGIN ? 5.0 : -1.5, 2, 3, 40, 50, 60, 1, 2, 1, 24};
        Model3D_AddCommand(model, Model3D_MakeCommand(kind, values));
    }
    fuzzsupport::Seeds seeds = {{"all.d3d", Model3D_SaveToText(model)},
                                {"short.d3d", "100\r\n3\r\n0 6\r\n2 1 2\r\n1"}};
    Model3D_ResetState();
    return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::Plant(argc, argv, MakeSeeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Model3D_ResetState();
    const int32_t model = Model3D_Create();
    if (!Model3D_LoadFromBytes(model, data, size)) {
        if (Model3D_CommandCount(model) != 0) std::abort();
        return 0;
    }
    Model3D_Draw(model, 1, 2, 3, -1);
    const std::string first = Model3D_SaveToText(model);
    const std::string second = RoundTrip(model, first);
    if (RoundTrip(model, second) != second) std::abort();
    return 0;
}
