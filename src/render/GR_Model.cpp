// The model table, commands and compiling a model into a recorder.
#include "render/GR_Model.h"

#include <cmath>
#include <memory>
#include <vector>

#include "core/Value_Convert.h"
#include "render/GR_ModelTable.h"
#include "render/GR_Prim3D.h"
#include "render/GR_Primitive.h"
#include "render/GR_Recorder.h"

namespace {

// Keeps 3D models as lists of stored commands and turns them into recordings on demand. Drawing
// looks for a recorder made with the same texture; if there is none, the commands are replayed
// through the GR_3D calls while a new recorder is current, so ending primitives land in it instead
// of the batch. Later draws with that texture reuse the recorder, recoloured when the draw colour
// differs. An index is a position in this table, and a destroyed model leaves a null entry behind
// so that the other indices keep their meaning.
std::vector<std::unique_ptr<Model3D>> g_models;

// Whether running a command of this kind gives vertices the draw colour.
bool TakesDrawColour(int32_t kind) {
    return kind == MODEL_VERTEX || kind == MODEL_VERTEX_TEXTURE || kind == MODEL_VERTEX_NORMAL ||
           kind == MODEL_VERTEX_NORMAL_TEXTURE || (kind >= MODEL_BLOCK && kind <= MODEL_FLOOR);
}

// Slots are read by the layouts in ModelCommandKind. Colours must go through Int: the bits of the
// integer 255 read as a float would be a number close to 0.
void RunVertex(const ModelCommand& c) {
    auto f = [&c](int32_t n) { return c.Float(n); };
    switch (c.kind) {
        case MODEL_VERTEX: GR_3D_Vertex(f(1), f(2), f(3)); break;
        case MODEL_VERTEX_COLOUR: GR_3D_VertexColour(f(1), f(2), f(3), c.Int(4), f(5)); break;
        case MODEL_VERTEX_TEXTURE: GR_3D_VertexTexture(f(1), f(2), f(3), f(4), f(5)); break;
        case MODEL_VERTEX_TEXTURE_COLOUR: GR_3D_VertexTextureColour(f(1), f(2), f(3), f(4), f(5), c.Int(6), f(7)); break;
        case MODEL_VERTEX_NORMAL: GR_3D_VertexNormal(f(1), f(2), f(3), f(4), f(5), f(6)); break;
        case MODEL_VERTEX_NORMAL_COLOUR:
            GR_3D_VertexNormalColour(f(1), f(2), f(3), f(4), f(5), f(6), c.Int(7), f(8));
            break;
        case MODEL_VERTEX_NORMAL_TEXTURE: GR_3D_VertexNormalTexture(f(1), f(2), f(3), f(4), f(5), f(6), f(7), f(8)); break;
        case MODEL_VERTEX_NORMAL_TEXTURE_COLOUR:
            GR_3D_VertexNormalTextureColour(f(1), f(2), f(3), f(4), f(5), f(6), f(7), f(8), c.Int(9), f(10));
            break;
        // Run sends negative kinds here too, which a loaded file can contain; they draw nothing.
        default: break;
    }
}

void RunShape(const ModelCommand& c, int64_t texture) {
    const GR_3D_Box box{c.Float(1), c.Float(2), c.Float(3), c.Float(4), c.Float(5), c.Float(6)};
    const float h = c.Float(7), v = c.Float(8);
    switch (c.kind) {
        case MODEL_BLOCK: GR_3D_DrawBlock(box, texture, h, v); break;
        case MODEL_CYLINDER: GR_3D_DrawCylinder(box, texture, h, v, c.Int(9) != 0, c.Int(10)); break;
        case MODEL_CONE: GR_3D_DrawCone(box, texture, h, v, c.Int(9) != 0, c.Int(10)); break;
        case MODEL_ELLIPSOID: GR_3D_DrawEllipsoid(box, texture, h, v, c.Int(9)); break;
        case MODEL_WALL: GR_3D_DrawWall(box, texture, h, v); break;
        case MODEL_FLOOR: GR_3D_DrawFloor(box, texture, h, v); break;
        default: break;
    }
}

void Run(const ModelCommand& c, int64_t texture) {
    // The primitive kind sits in a float slot, unlike colours and steps, so it is rounded to the
    // nearest integer. The texture comes from the draw call, not from the command, which lets one
    // command list serve many textures.
    if (c.kind == MODEL_BEGIN)
        GR_3D_PrimitiveBegin(Value_RealToInt32(std::nearbyint(double(c.Float(1)))), texture);
    else if (c.kind == MODEL_END)
        GR_3D_PrimitiveEnd();
    else if (c.kind < MODEL_BLOCK)
        RunVertex(c);
    else
        RunShape(c, texture);
}

// A new recorder at the tail, filled by running every command through the 3D list.
GraphicsRecorder& Compile(Model3D& model, int64_t texture) {
    model.recorders.push_back(std::make_unique<GraphicsRecorder>());
    GraphicsRecorder& recorder = *model.recorders.back();
    // Masked exactly as the vertex list masks the draw colour, so this value equals the colour
    // written into the plain vertices.
    recorder.recordedColour = GR_Draw_GetVertexColour() & ~1u;
    recorder.textureKey = texture;
    // From here GR_3D_PrimitiveEnd records rather than draws, so this must come before the first
    // command runs.
    GR_Recorder_SetCurrent(&recorder);
    bool drawColour = false;
    for (const ModelCommand& command : model.commands) {
        Run(command, texture);
        drawColour = drawColour || TakesDrawColour(command.kind);
    }
    // Without this, primitives drawn afterwards would still go into this model's recorder.
    GR_Recorder_SetCurrent(nullptr);
    if (!drawColour) recorder.recordedColour = 0;
    return recorder;
}

}  // namespace

// The sign is tested before the cast, since a negative index would turn into a huge size_t. Freed
// entries hold null and so give the same answer as an index out of range.
Model3D* Model3D_Get(int32_t index) {
    return index >= 0 && size_t(index) < g_models.size() ? g_models[size_t(index)].get() : nullptr;
}

// Decides how a slot is encoded by Model3D_MakeCommand, so it must agree with the slots RunVertex
// and RunShape read through Int.
bool Model3D_IsIntegerSlot(int32_t kind, int32_t n) {
    switch (kind) {
        case MODEL_VERTEX_COLOUR: return n == 4;
        case MODEL_VERTEX_TEXTURE_COLOUR: return n == 6;
        case MODEL_VERTEX_NORMAL_COLOUR: return n == 7;
        case MODEL_VERTEX_NORMAL_TEXTURE_COLOUR: return n == 9;
        case MODEL_CYLINDER:
        case MODEL_CONE: return n == 9 || n == 10;
        case MODEL_ELLIPSOID: return n == 9;
        default: return false;
    }
}

ModelCommand Model3D_MakeCommand(int32_t kind, const double values[MODEL_SLOTS]) {
    ModelCommand c;
    c.kind = kind;
    for (int32_t n = 1; n <= MODEL_SLOTS; ++n) {
        const double value = values[n - 1];
        if (!Model3D_IsIntegerSlot(kind, n)) {
            // Stores the float's bits, not its value: 1.0 becomes 0x3F800000, which Float(n) turns
            // back into 1.0.
            c.slots[n - 1] = std::bit_cast<uint32_t>(Value_RealToFloat(value));
            continue;
        }
        c.slots[n - 1] = uint32_t(Value_RealToInt32(value));
    }
    return c;
}

int32_t Model3D_Create() {
    for (size_t i = 0; i < g_models.size(); ++i) {
        // With models 0, 1 and 2 and model 1 destroyed, the next create answers 1 again, so an old
        // index may come to name a new model.
        if (g_models[i]) continue;
        g_models[i] = std::make_unique<Model3D>();
        return int32_t(i);
    }
    g_models.push_back(std::make_unique<Model3D>());
    return int32_t(g_models.size() - 1);
}

void Model3D_Destroy(int32_t index) {
    // The entry is emptied rather than erased, because erasing would shift every later index. The
    // model's recorders go with it.
    if (Model3D_Get(index)) g_models[size_t(index)].reset();
}

void Model3D_Clear(int32_t index) {
    if (Model3D* model = Model3D_Get(index)) *model = Model3D{};
}

void Model3D_AddCommand(int32_t index, const ModelCommand& command) {
    if (Model3D* model = Model3D_Get(index)) model->commands.push_back(command);
}

void Model3D_Draw(int32_t index, float x, float y, float z, int64_t texture) {
    Model3D* model = Model3D_Get(index);
    if (!model) return;
    GraphicsRecorder* found = nullptr;
    // The key is the texture argument as passed. Position is not part of it, so one recording
    // serves every place the model is drawn at.
    for (const auto& recorder : model->recorders) {
        if (recorder->textureKey != texture) continue;
        found = recorder.get();
        break;
    }
    if (!found) {
        found = &Compile(*model, texture);
    } else {
        // The recorded vertices hold the draw colour of an earlier call. A recorder compiled just
        // now already has the current one and skips this step.
        const uint32_t colour = GR_Draw_GetVertexColour() & ~1u;
        if (found->recordedColour != colour) found->Recolour(colour);
    }
    found->Draw(x, y, z);
}

int32_t Model3D_CommandCount(int32_t index) {
    const Model3D* model = Model3D_Get(index);
    return model ? int32_t(model->commands.size()) : 0;
}

// The pointer goes into the command vector, so adding a command or clearing the model can
// invalidate it.
const ModelCommand* Model3D_Command(int32_t index, int32_t at) {
    const Model3D* model = Model3D_Get(index);
    return model && at >= 0 && size_t(at) < model->commands.size() ? &model->commands[size_t(at)] : nullptr;
}

int32_t Model3D_RecorderCount(int32_t index) {
    const Model3D* model = Model3D_Get(index);
    return model ? int32_t(model->recorders.size()) : 0;
}

GraphicsRecorder* Model3D_Recorder(int32_t index, int32_t at) {
    const Model3D* model = Model3D_Get(index);
    return model && at >= 0 && size_t(at) < model->recorders.size() ? model->recorders[size_t(at)].get() : nullptr;
}

void Model3D_ResetState() {
    // The current recorder may belong to a model, so it is unset before the models that own the
    // recorders are destroyed.
    GR_Recorder_SetCurrent(nullptr);
    g_models.clear();
}
