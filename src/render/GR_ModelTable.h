// The model record behind the model table's indices, for the model's own files.
#pragma once
#include <memory>
#include <vector>

#include "render/GR_Model.h"
#include "render/GR_Recorder.h"

struct Model3D {
    std::vector<ModelCommand> commands;
    // One per texture the model was drawn with, in the order they were made.
    std::vector<std::unique_ptr<GraphicsRecorder>> recorders;
};

// The live model at an index; null for anything else.
Model3D* Model3D_Get(int32_t index);
