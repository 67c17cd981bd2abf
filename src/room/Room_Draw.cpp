// Drawing the current room: the frame's passes, one view's drawing, the depth merge of instances
// and tiles, view following, and the GUI projection.
#include "room/Room_Draw.h"

#include <algorithm>
#include <cmath>

#include "assets/Background_Table.h"
#include "assets/Function_Draw.h"
#include "assets/Particle_Main.h"
#include "assets/Skeleton_Instance.h"
#include "assets/Sprite_Table.h"
#include "core/Error_Runtime.h"
#include "core/Game_Globals.h"
#include "core/Profiler_Core.h"
#include "core/Value_Convert.h"
#include "input/IO_Main.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_IdMap.h"
#include "instance/Object_Resource.h"
#include "render/GR_AppSurface.h"
#include "render/GR_Batch.h"
#include "render/GR_Clear.h"
#include "render/GR_Device.h"
#include "render/GR_Primitive.h"
#include "render/GR_RoomHooks.h"
#include "render/GR_State.h"
#include "render/GR_Surface.h"
#include "render/GR_Transform.h"
#include "render/GR_ViewMapping.h"
#include "render/GR_Window.h"
#include "room/Layer_Draw.h"
#include "room/Layer_ParticleHooks.h"
#include "room/Room_Camera.h"
#include "room/Room_Run.h"

namespace {

// Room_FindFollowed takes numbers from here up as instance ids and smaller ones as object indices.
constexpr int32_t kInstanceIdMin = 100000;
// Instances, tiles and particle systems are capped at 11000, which keeps them in front of the
// backgrounds at 12000. The cap is one-sided: nothing holds them behind the foregrounds at -12000.
constexpr float kLegacyDepthLimit = 11000;
constexpr float kBackgroundDepth = 12000, kForegroundDepth = -12000, kAfterForegroundDepth = -13000;
constexpr float kCursorDepth = 16000;
constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFF;

ViewDrawState g_view;
GUIState g_gui;
RoomDrawServices g_services;

struct PortScales {
    float x, y;
};
PortScales SavePortScales() { return {g_view.portScaleX, g_view.portScaleY}; }
// The scales live in two places, the view state and the application surface layout. Changing them
// through this function keeps the two equal.
void SetPortScales(PortScales scales) {
    g_view.portScaleX = scales.x;
    g_view.portScaleY = scales.y;
    g_GRAppSurfaceLayout.portScaleX = scales.x;
    g_GRAppSurfaceLayout.portScaleY = scales.y;
}

struct WindowSize {
    int32_t width = 0, height = 0;
};
WindowSize BackBuffer() {
    WindowSize size;
    GR_GetBackbufferSize(size.width, size.height);
    return size;
}

constexpr WalkRule kDeepestFirst{.backward = true, .successorAfterVisit = true};

// The object test matters beyond visibility: HasEvent and Draw_Instance follow `m_pObject` without
// checking it again.
bool Drawable(const CInstance* instance) {
    return !instance->marked && !instance->deactivated && instance->visible && instance->m_pObject;
}

// The rectangle is written directly, so the view has to be marked dirty by hand.
void SetVisibleArea(const GR_IntRect& rect) {
    g_GRView.viewRect = rect;
    GR_View_MarkDirty();
}

bool AnyObjectHasEvent(int32_t type, int32_t subtype) {
    bool any = false;
    // The walk over the objects runs to its end, but after the first hit the event lookup is
    // skipped.
    Object_ForEach([&](CObject* object) { any = any || object->HasEventInherited(type, subtype); });
    return any;
}

bool HasEvent(const CInstance* instance, int32_t type, int32_t subtype) {
    return Drawable(instance) && instance->m_pObject->HasEventInherited(type, subtype);
}

// In a room with layers the walk goes over the instances bound to the layers, deepest layer
// first, inside each layer's shader and scripts.
template <typename Visit>
void ForEachLayerInstanceWithEvent(CRoom& room, int32_t type, int32_t subtype, Visit visit) {
    Layer_WalkForDrawing(
        room, type, subtype, [](CLayer&) {},
        [&](CLayer&, CLayerElement& element) {
            // Elements of other kinds are passed over, and so is an instance element that is not
            // bound, whose instance pointer is null.
            if (element.kind != LAYERELEMENT_INSTANCE) return;
            CInstance* instance = static_cast<CLayerInstanceElement&>(element).instance;
            if (instance && HasEvent(instance, type, subtype)) visit(instance);
        });
}

// Walks the drawable instances deepest first (the active list from its tail), each with the event.
// Asking the objects first spares a walk over every instance for the draw events no object has,
// which in most games is all but one of them.
template <typename Visit>
void ForEachDrawableWithEvent(int32_t type, int32_t subtype, Visit visit) {
    CRoom* room = Room_Current();
    if (!room) return;
    // The layer walk is chosen before the objects are asked, so in a room with layers it takes
    // place even for an event that no object has.
    if (room->layers.list.count > 0) return ForEachLayerInstanceWithEvent(*room, type, subtype, visit);
    if (!AnyObjectHasEvent(type, subtype)) return;
    Instance_ForEach(
        room->active,
        [&](CInstance* instance) {
            if (HasEvent(instance, type, subtype)) visit(instance);
        },
        kDeepestFirst);
}

void ClearWithWindowColour() { GR_Draw_Clear(g_GRWindow.colour); }

// ---- the legacy walks ----

void SetLegacyDepth(float depth) { GR_3D_SetDepth(std::min(depth, kLegacyDepthLimit)); }

// The room's background slots of one kind (backgrounds or foregrounds), tiled over the view.
void DrawBackgroundSlots(const CRoom& room, const GR_IntRect& rect, bool foregrounds) {
    // Slots are drawn in array order, so a later slot covers an earlier one of the same kind.
    for (const RoomBackground& slot : room.backgrounds) {
        if (!slot.visible || slot.foreground != foregrounds) continue;
        if (const CBackground* background = Background_Get(slot.index))
            background->DrawTiled(slot.x, slot.y, slot.xscale, slot.yscale, slot.htiled, slot.vtiled, float(rect.left),
                                  float(rect.top), float(rect.right - rect.left), float(rect.bottom - rect.top),
                                  int32_t(slot.blend), slot.alpha);
    }
}

// A tile whose rectangle misses the visible area is not drawn.
void DrawTile(const RoomTile& tile, const GR_IntRect& rect) {
    const CBackground* background = Background_Get(tile.background);
    if (!background) return;
    // A negative scale puts the far corner before the near one, hence the minimum and maximum. A
    // tile at x = 100, 32 wide with xscale -1, spans 68 to 100. The comparisons are strict, so a
    // tile that just touches the area's edge is still drawn.
    const float x2 = tile.x + float(tile.width) * tile.xscale, y2 = tile.y + float(tile.height) * tile.yscale;
    const float minX = std::min(tile.x, x2), maxX = std::max(tile.x, x2);
    const float minY = std::min(tile.y, y2), maxY = std::max(tile.y, y2);
    if (float(rect.right) < minX || float(rect.bottom) < minY || maxX < float(rect.left) || maxY < float(rect.top))
        return;
    background->DrawPart(float(tile.left), float(tile.top), float(tile.width), float(tile.height), tile.x, tile.y,
                         tile.xscale, tile.yscale, int32_t(tile.blend), tile.alpha);
}

// Tiles (kept deepest first), instances (from the tail) and the depths of automatically drawn
// particle systems merged by depth; at equal depth the instance goes first, then the particle
// systems, then the tile.
void Draw_LegacyDepthMerge(CRoom& room, const GR_IntRect& rect) {
    const std::vector<RoomTile>& tiles = room.tiles;
    // `t` and `particles` are the merge's two cursors and keep their place between calls of the
    // lambda. Tiles are reached by index, with the size read again each round, because draw events
    // run in between.
    size_t t = 0;
    float particles = ParticleSystem_MaxAutoDrawDepth();
    // The visible tiles and particle systems in order up to the first that is not deeper than
    // `depth` (all with none).
    auto drawDeeperThan = [&](const float* depth) {
        for (;;) {
            while (t < tiles.size() && !tiles[t].visible) ++t;
            const RoomTile* tile = t < tiles.size() ? &tiles[t] : nullptr;
            // The strict test against `depth` lets an instance go before a particle system of
            // equal depth, while >= lets particles go before an equal tile. With tiles at 100 and
            // 50, particles at 100 and an instance at 50, the order is particles, tile 100,
            // instance, tile 50.
            if (particles > -1e8f && (!depth || particles > *depth) && (!tile || particles >= tile->depth)) {
                SetLegacyDepth(particles);
                ParticleSystem_DrawAtDepth(particles);
                // Stepping to the next depth is what moves the loop on; a value at or below -1e8
                // means no system is left.
                particles = ParticleSystem_NextAutoDrawDepth(particles);
                continue;
            }
            if (!tile || (depth && tile->depth <= *depth)) return;
            SetLegacyDepth(tile->depth);
            DrawTile(*tile, rect);
            ++t;
        }
    };
    Instance_ForEach(
        room.active,
        [&](CInstance* instance) {
            if (!Drawable(instance)) return;
            drawDeeperThan(&instance->depth);
            SetLegacyDepth(instance->depth);
            Draw_Instance(instance);
        },
        kDeepestFirst);
    // Draws what lies level with or in front of the last instance, or everything when no instance
    // was drawable.
    drawDeeperThan(nullptr);
    GR_Batch_Flush();
}

// The drawing depth follows the instances only in 3D mode.
void Draw_LegacyInstances(CRoom& room) {
    Instance_ForEach(
        room.active,
        [](CInstance* instance) {
            if (!Drawable(instance)) return;
            if (g_GRProjection.mode3D) SetLegacyDepth(instance->depth);
            Draw_Instance(instance);
        },
        kDeepestFirst);
}

// ---- the frame's passes ----

// In the layer format a view draws through its camera, made active and applied after its begin
// script; false otherwise (and for a view without a camera, which then draws as a legacy view).
// Scripts may destroy the camera at any point, so it is looked up again after each.
bool BeginViewCamera(int32_t id) {
    if (!Layers_InUse) return false;
    // An id of -1 leaves no camera active, so the function returns false and DrawViews sets the
    // view from its own rectangle.
    CCameraManager::SetActiveCamera(id);
    if (CCamera* camera = CCameraManager::GetActiveCamera()) camera->BeginScript();
    CCamera* camera = CCameraManager::GetActiveCamera();
    if (camera) camera->Apply();
    return camera != nullptr;
}

// The end script is the view's camera's: a view drawn into a surface has made the default camera
// active again by resetting the target.
void EndViewCamera(int32_t id) {
    if (!Layers_InUse) return;
    // The script runs first and the active camera is cleared after it, so
    // Camera_PerspectiveDrawing is false once the view is done.
    if (CCamera* camera = CCameraManager::GetCamera(id)) camera->EndScript();
    CCameraManager::SetActiveCamera(-1);
}

// Draws the room through each visible view, or once over the whole room without views.
void DrawViews(CRoom& room) {
    const GR_AppSurfaceState& app = GR_AppSurface();
    if (!room.viewsEnabled) {
        g_view.currentView = 0;
        GR_Batch_Flush();
        // Without views the whole room is stretched over the application surface, whatever the
        // proportions of the two.
        GR_SetViewport(0, 0, app.width, app.height);
        GR_ApplyViewRect(0, 0, float(room.width), float(room.height), 0);
        DrawTheRoom(g_GRView.viewRect);
        return;
    }
    if (room.clearViewBackground) ClearWithWindowColour();
    for (int32_t v = 0; v < ROOM_SLOT_COUNT; ++v) {
        // Set before the visibility test so that events drawn for this view see its index. The
        // index moves through hidden views as well.
        g_view.currentView = v;
        const RoomView& view = room.views[v];
        if (!view.visible) continue;
        // Ports are scaled by this saved pair, and it is put back after the view, so changes made
        // while one view draws do not reach the next view's port. With a scale of 2, a port at x =
        // 320 that is 320 wide becomes a viewport at 640 that is 640 wide.
        const PortScales saved = SavePortScales();
        // A view whose surface no longer exists is drawn into its port instead.
        const bool toSurface = view.surfaceId != -1 && GR_Surface_Exists(view.surfaceId);
        if (toSurface) {
            // Batched drawing still belongs to the previous target and has to be sent before the
            // switch.
            GR_Batch_Flush();
            GR_Surface_SetTarget(0, view.surfaceId);
            g_view.viewSurfaceTexture = GR_Surface_GetTexture(view.surfaceId);
            GR_SetViewport(0, 0, GR_Surface_GetWidth(view.surfaceId), GR_Surface_GetHeight(view.surfaceId));
        } else {
            GR_SetViewport(int32_t(float(view.xport) * saved.x), int32_t(float(view.yport) * saved.y),
                           int32_t(float(view.wport) * saved.x), int32_t(float(view.hport) * saved.y));
        }
        // Copied because scripts and events run before EndViewCamera: the end script then belongs
        // to the camera that was begun, even if the view has been given another.
        const int32_t camera = view.camera;
        if (!BeginViewCamera(camera)) GR_View_Set(view.xview, view.yview, view.wview, view.hview, view.angle);
        DrawTheRoom(g_GRView.viewRect);
        if (toSurface) {
            // The target is reset before EndViewCamera, so the camera's end script no longer draws
            // into the view's surface.
            g_view.viewSurfaceTexture = -1;
            GR_Surface_ResetTarget();
        }
        SetPortScales(saved);
        EndViewCamera(camera);
    }
    GR_Batch_Flush();
}

void DrawCursor(const WindowSize& window) {
    CSprite* cursor = Sprite_Get(g_RunnerGlobals.cursorSprite);
    if (!cursor) return;
    GR_Matrix view;
    // Moves the origin from the window's centre to its top left corner, where mouse positions
    // count from. This relies on the projection GUI_Begin has set in the GUI pass just before.
    GR_Matrix_BuildTranslation(view, -float(window.width) * 0.5f, -float(window.height) * 0.5f, kCursorDepth);
    GR_D3D_SetMatrix(GR_MATRIX_VIEW, view);
    const bool savedSkip = GR_SkipViewCulling;
    // The visible area is still the one the GUI pass left, in GUI units, so culling is turned off
    // for a sprite placed in window pixels.
    GR_SkipViewCulling = true;
    const int32_t frame = g_services.frameCounter ? g_services.frameCounter() : 0;
    cursor->DrawExt(frame, float(IO_Frame().mouseX[0]), float(IO_Frame().mouseY[0]), 1, 1, 0, kWhite, 1);
    GR_SkipViewCulling = savedSkip;
}

void RunGUIPass() {
    // While this is set, GUI_SetSize and GUI_SetMaximise rebuild the GUI view at once; outside the
    // pass their values wait for the next GUI_Begin.
    g_gui.inGUIPass = true;
    GUI_Begin();
    const GR_IntRect rect = g_GRView.viewRect;
    for (int32_t subtype : {int32_t(DRAW_EVENT_GUI_BEGIN), int32_t(ev_gui), int32_t(DRAW_EVENT_GUI_END)})
        Draw_PerformDrawEvent(rect, ev_draw, subtype);
    g_gui.inGUIPass = false;
}

// ---- hooks ----

bool InstancePose(CInstance* self, DrawInstancePose& pose) {
    // An aggregate: the order of the values must match the order of the fields in
    // DrawInstancePose.
    pose = {self->sprite_index, self->image_index, self->x, self->y, self->image_xscale, self->image_yscale,
            self->image_angle, self->image_blend, self->image_alpha};
    return true;
}

void RoomSize(float& width, float& height) {
    const CRoom* room = Room_Current();
    width = room ? float(room->width) : 0;
    height = room ? float(room->height) : 0;
}

int32_t CurrentView() { return g_view.currentView; }

bool InGUIPass() { return g_gui.inGUIPass; }

}  // namespace

const GUIState& GUI_State() { return g_gui; }
const ViewDrawState& RoomDraw_ViewState() { return g_view; }

void RoomDraw_Install(const RoomDrawServices& services) {
    // The rendering and drawing code reaches the room through the function pointers installed
    // below. The services are kept by copy, and DrawCursor copes with a missing frame counter by
    // using frame 0.
    g_services = services;
    GR_RoomHooks hooks;
    hooks.applyViewRect = Camera_ApplyViewRect;
    hooks.perspectiveCameraDrawing = Camera_PerspectiveDrawing;
    hooks.inGUIPass = InGUIPass;
    hooks.restoreGUIProjection = GUI_Begin;
    GR_InstallRoomHooks(hooks);
    Draw_InstallHooks({InstancePose, RoomSize, CurrentView});
    Layer_InstallParticleHooks();
}

bool Draw_IsDrawable(const CInstance* instance) { return Drawable(instance); }

void Draw_Instance(CInstance* instance) {
    // A draw event, own or inherited, replaces the default drawing: the sprite then appears only
    // if the event draws it.
    if (instance->m_pObject->HasEventInherited(ev_draw, 0)) return Event_Perform(instance, instance, ev_draw, 0);
    CSprite* sprite = Sprite_Get(instance->sprite_index);
    if (!sprite) return;
    const SkeletonDrawnScope drawn(instance);  // a skeleton sprite draws with the instance's own state
    const CInstance& i = *instance;
    // An instance without scaling, turn, blend or transparency takes the plain draw; any one
    // difference sends it through DrawExt.
    if (i.image_xscale == 1 && i.image_yscale == 1 && i.image_angle == 0 && i.image_blend == kWhite &&
        i.image_alpha == 1)
        sprite->Draw(Value_RealToInt32(std::floor(i.image_index)), i.x, i.y);
    else
        sprite->DrawExt(Value_RealToInt32(i.image_index), i.x, i.y, i.image_xscale, i.image_yscale, i.image_angle,
                        i.image_blend, i.image_alpha);
}

void Draw_PerformDrawEvent(const GR_IntRect& rect, int32_t type, int32_t subtype) {
    // Set again for each event, so a change to the visible area made during an earlier event does
    // not carry over.
    SetVisibleArea(rect);
    ForEachDrawableWithEvent(type, subtype, [&](CInstance* i) { Event_Perform(i, i, type, subtype); });
}

bool Draw_PerformPreDraw(const GR_IntRect& rect, int32_t type, int32_t subtype, bool clearFirst) {
    SetVisibleArea(rect);
    bool cleared = false;
    ForEachDrawableWithEvent(type, subtype, [&](CInstance* i) {
        // The clear waits for the first instance that has the event and happens just before its
        // code runs. The return value tells the caller whether that took place or the clear is
        // still owed.
        if (clearFirst && !cleared) {
            ClearWithWindowColour();
            cleared = true;
        }
        Event_Perform(i, i, type, subtype);
    });
    return cleared;
}

void DrawRoom() {
    ProfileRegion region(PROFILE_KIND_RUNNER, PROFILE_DrawRoom);
    CRoom* room = Room_Current();
    if (!room) return;
    const WindowSize window = BackBuffer();
    GR_AppSurface_Prepare(window.width, window.height);
    const GR_AppSurfaceState& app = GR_AppSurface();
    const bool savedPerspective = g_GRState.perspective;

    // The pre-draw pass over the whole window; the layer format draws it without 3D.
    const bool mode3D = g_GRProjection.mode3D;
    // Cleared directly and put back after the pass, so the room itself is drawn in the mode the
    // game chose.
    if (Layers_InUse) g_GRProjection.mode3D = false;
    GR_IntRect rect{0, 0, window.width, window.height};
    GR_SetViewport(0, 0, window.width, window.height);
    GR_ApplyViewRect(0, 0, float(window.width), float(window.height), 0);
    SetPortScales({1, 1});
    const bool clearFirst = room->clearDisplay && app.inUse;
    const bool needClear = clearFirst && !Draw_PerformPreDraw(rect, ev_draw, DRAW_EVENT_PRE, clearFirst);
    g_GRProjection.mode3D = mode3D;

    if (app.inUse) GR_Surface_SetTarget(0, app.id);
    // Must come before DrawViews: it moves the views and cameras for this frame and works out the
    // port scales from the application surface's size.
    Room_FollowViews();
    // Draw_LegacyDepthMerge expects the tiles deepest first. A room with layers does not use that
    // merge, so its tiles are not sorted.
    if (room->layers.list.count == 0) room->SortTiles();
    g_view.viewSurfaceTexture = -1;
    DrawViews(*room);
    if (app.inUse) GR_Surface_ResetTarget();

    // The post-draw pass over the whole window, without 3D.
    const bool saved3D = g_GRProjection.mode3D;
    g_GRProjection.mode3D = false;
    rect = {0, 0, window.width, window.height};
    GR_SetViewport(0, 0, window.width, window.height);
    GR_View_Set(0, 0, float(window.width), float(window.height), 0);
    const PortScales scales = SavePortScales();
    SetPortScales({1, 1});
    // The clear that no pre-draw event carried out. It comes before the post-draw events so that
    // it cannot wipe what they draw.
    if (needClear) ClearWithWindowColour();
    Draw_PerformDrawEvent(rect, ev_draw, DRAW_EVENT_POST);
    // Any depth left here means a target was set without being reset. The frame ends at this
    // point, before the application surface is copied and the GUI drawn.
    if (GR_Surface_StackDepth() > 0) {
        Error_Show("Unbalanced surface stack. You MUST use surface_reset_target() for each set.", false);
        return;
    }
    SetPortScales(scales);
    if (app.inUse && app.drawEnabled)
        DrawRoom_AppSurfaceToScreen(app.id, 0, 0, float(window.width), float(window.height), g_GRDevice.keepAspect,
                                    true);

    g_GRProjection.mode3D = saved3D;
    // The GUI and the cursor are drawn without 3D; the mode and the perspective setting return
    // once both are done.
    GR_3D_SetMode(false);
    GR_3D_SetDepth(0);
    RunGUIPass();
    DrawCursor(window);
    GR_3D_SetMode(saved3D);
    GR_3D_SetPerspective(savedPerspective);
    g_view.currentView = 0;
}

void DrawTheRoom(const GR_IntRect& rect) {
    ProfileRegion region(PROFILE_KIND_RUNNER, PROFILE_DrawTheRoom);
    CRoom* room = Room_Current();
    if (!room) return;
    SetVisibleArea(rect);
    // A 2D room without layers that shows no colour is not cleared at all. If anything is to be
    // cleared, depth and stencil go with it, so showing the colour alone still sets all three
    // flags.
    uint32_t flags = g_GRProjection.mode3D || Layers_InUse ? GR_CLEAR_DEPTH | GR_CLEAR_STENCIL : 0;
    if (room->showColour) flags |= GR_CLEAR_COLOUR;
    if (flags) GR_Clear(kOpaque | room->colour, 1.0f, 0, flags | GR_CLEAR_DEPTH | GR_CLEAR_STENCIL);
    Draw_PerformDrawEvent(rect, ev_draw, DRAW_EVENT_BEGIN);

    if (room->layers.list.count > 0) {
        Draw_Layers(rect);
        return Draw_PerformDrawEvent(rect, ev_draw, DRAW_EVENT_END);
    }
    // Depths fall from pass to pass: backgrounds at 12000, the merge at 11000 or less, foregrounds
    // at -12000 and the end event at -13000. Reordering the calls or the constants would change
    // what covers what.
    GR_3D_SetDepth(kBackgroundDepth);
    DrawBackgroundSlots(*room, rect, false);
    // With no tiles and no automatically drawn particle system there is nothing to merge, so the
    // instance list's own order is enough.
    if (room->tiles.empty() && room->active.count > 0 && ParticleSystem_MaxAutoDrawDepth() <= PARTICLE_NO_DEPTH)
        Draw_LegacyInstances(*room);
    else
        Draw_LegacyDepthMerge(*room, rect);
    GR_3D_SetDepth(kForegroundDepth);
    DrawBackgroundSlots(*room, rect, true);
    GR_3D_SetDepth(kAfterForegroundDepth);

    Draw_PerformDrawEvent(rect, ev_draw, DRAW_EVENT_END);
}

void Room_FollowViews() {
    CRoom* room = Room_Current();
    if (!room) return;
    if (!room->viewsEnabled) {
        for (int32_t v = 0; v < ROOM_SLOT_COUNT; ++v) GR_Window_ClearViewMapping(v);
        return;
    }
    for (RoomView& view : room->views) {
        if (!view.visible) continue;
        // Outside the layer format, or when the view's camera is gone, the view follows by its own
        // settings.
        CCamera* camera = Layers_InUse ? CCameraManager::GetCamera(view.camera) : nullptr;
        if (camera) camera->Update();
        else Room_FollowInstance(*room, view);
    }
    // Starts inside out, so the first visible view sets all four sides and no visible view leaves
    // right below left. Two 320 x 240 ports side by side give 640 x 240; on a 1280 x 480 surface
    // both scales are then 2.
    GR_IntRect ports{999999, 999999, -999999, -999999};
    for (int32_t v = 0; v < ROOM_SLOT_COUNT; ++v) {
        GR_Window_ClearViewMapping(v);
        const RoomView& view = room->views[v];
        if (!view.visible) continue;
        GR_Window_SetViewMapping(v, float(view.xport), float(view.yport), float(view.wport), float(view.hport),
                                 view.xview, view.yview, view.wview, view.hview, view.angle, view.surfaceId,
                                 view.camera);
        ports = {std::min(ports.left, view.xport), std::min(ports.top, view.yport),
                 std::max(ports.right, view.xport + view.wport), std::max(ports.bottom, view.yport + view.hport)};
    }
    // Without a visible port the scales stay as they are: there is nothing to fit.
    if (ports.right <= ports.left || ports.bottom <= ports.top) return;
    const GR_AppSurfaceState& app = GR_AppSurface();
    SetPortScales({float(app.width) / float(ports.right - ports.left),
                   float(app.height) / float(ports.bottom - ports.top)});
}

CInstance* Room_FindFollowed(int32_t object) {
    if (object >= kInstanceIdMin) {
        // An instance marked for removal or deactivated is not followed. The caller gets null and
        // leaves its view where it is.
        CInstance* found = Instance_FindById(object);
        return found && !found->marked && !found->deactivated ? found : nullptr;
    }
    // For an object index the first live entry of its `m_ownInstances` is followed, so the order
    // of that list decides between several.
    if (CObject* resource = Object_FindByIndex(object))
        for (CInstance* candidate : resource->m_ownInstances)
            if (!candidate->marked && !candidate->deactivated) return candidate;
    return nullptr;
}

void Room_FollowInstance(const CRoom& room, RoomView& view) {
    CInstance* target = Room_FindFollowed(view.object);
    if (!target) return;
    if (target->bbox_dirty) target->ComputeBoundingBox(true);
    const float ix = std::floor(target->x), iy = std::floor(target->y);
    view.xview = RoomView_FollowAxis(view.xview, view.wview, ix, float(view.hborder), float(view.hspeed),
                                     float(room.width));
    view.yview = RoomView_FollowAxis(view.yview, view.hview, iy, float(view.vborder), float(view.vspeed),
                                     float(room.height));
}

float RoomView_FollowAxis(float position, float size, float target, float border, float speed, float roomSize) {
    float next;
    // With borders of at least half the view no free zone remains between them, and the target is
    // centred. Otherwise the view moves just far enough: at position 0, size 640, border 100, a
    // target at 700 gives 700 + 100 - 640 = 160.
    if (2 * border >= size)
        next = target - size * 0.5f;
    else if (position > target - border)
        next = target - border;
    else if (target + border > position + size)
        next = target + border - size;
    else
        next = position;
    // The far edge is checked last and wins when the room is smaller than the view: size 640 in a
    // room of 500 gives -140, not 0.
    if (next < 0) next = 0;
    if (next + size > roomSize) next = roomSize - size;
    // The limit applies to the final move, after the room's edges: from 0 towards 160 at speed 4
    // the result is 4. Speed 0 holds the view still, and a negative speed lets it jump the whole
    // way.
    if (speed >= 0) {
        if (position > next && position - next > speed) next = position - speed;
        if (next > position && next - position > speed) next = position + speed;
    }
    return next;
}

// ---- the GUI projection ----

void GUI_Begin() {
    const WindowSize window = BackBuffer();
    GR_SetViewport(0, 0, window.width, window.height);
    GR_Matrix projection;
    // The negative height makes y grow downwards, as GUI coordinates do. Its depth range starts at
    // 1, which the GUI view's shift in z answers.
    GR_Matrix_BuildOrtho(projection, float(window.width), -float(window.height), 1.0f, 32000.0f);
    GR_D3D_SetMatrix(GR_MATRIX_PROJECTION, projection);
    GUI_SetProjection();
}

void GUI_BuildMatrices(GR_Matrix& view, GR_Matrix& inverse, float& tx, float& ty, float& sx, float& sy) {
    const WindowSize window = BackBuffer();
    const float w = float(window.width), h = float(window.height);
    const float gw = g_gui.width < 0 ? w : float(g_gui.width), gh = g_gui.height < 0 ? h : float(g_gui.height);
    const GR_DisplayRect display = GR_Window_GetDisplayRect();
    const float dw = float(display.right - display.left), dh = float(display.bottom - display.top);
    if (g_gui.maximise) {
        // A maximised GUI starts at the window's top left corner, moved by the script's offsets;
        // an unset offset counts as 0.
        tx = -std::floor(w * 0.5f) + (g_gui.xOffset != GUI_OFFSET_UNSET ? g_gui.xOffset : 0);
        ty = -std::floor(h * 0.5f) + (g_gui.yOffset != GUI_OFFSET_UNSET ? g_gui.yOffset : 0);
        sx = g_gui.xScale;
        sy = g_gui.yScale;
    } else {
        // A size of -1 means one GUI unit per pixel. Otherwise the GUI is fitted to the display
        // rectangle: 320 units on 1280 pixels give sx = 4 and tx = -640, so x = 320 lands on 640,
        // the right edge.
        sx = g_gui.width < 0 ? 1 : dw / gw;
        sy = g_gui.height < 0 ? 1 : dh / gh;
        tx = -std::floor(dw * 0.5f);
        ty = -std::floor(dh * 0.5f);
    }
    GR_Matrix_BuildIdentity(view);
    view.at(0, 0) = sx;
    view.at(1, 1) = sy;
    view.at(3, 0) += tx;
    view.at(3, 1) += ty;
    // Moves z = 0 to distance 1, right onto the near plane of GUI_Begin's projection.
    view.at(3, 2) += 1;
    GR_Matrix_BuildIdentity(inverse);
    // Maps window pixels counted from the top left corner to GUI units, so it is not the plain
    // inverse of `view`, which works from the centre. With w = 1280, tx = -640 and sx = 4, pixel
    // 640 gives 160.
    inverse.at(0, 0) = 1 / sx;
    inverse.at(1, 1) = 1 / sy;
    inverse.at(3, 0) += -(w * 0.5f + tx) / sx;
    inverse.at(3, 1) += -(h * 0.5f + ty) / sy;
    inverse.at(3, 2) += -1;
}

void GUI_SetProjection() {
    GR_Matrix view;
    float tx, ty, sx, sy;
    // Sets the view matrix and keeps the inverse in the GUI state; the projection matrix is
    // GUI_Begin's work. The visible area is the window's edges taken back to GUI units: with w =
    // 1280, tx = -640 and sx = 4 it runs from 0 to 320.
    GUI_BuildMatrices(view, g_gui.inverse, tx, ty, sx, sy);
    GR_D3D_SetMatrix(GR_MATRIX_VIEW, view);
    const WindowSize window = BackBuffer();
    const float w = float(window.width), h = float(window.height);
    // The scales are the script's: at 0 the edges are infinite or not a number.
    SetVisibleArea({Value_RealToInt32(std::floor((-w * 0.5f - tx) / sx)),
                    Value_RealToInt32(std::floor((-h * 0.5f - ty) / sy)),
                    Value_RealToInt32(std::ceil((w * 0.5f - tx) / sx)),
                    Value_RealToInt32(std::ceil((h * 0.5f - ty) / sy))});
}

void GUI_SetSize(int32_t width, int32_t height) {
    g_gui.width = width;
    g_gui.height = height;
    // A size and a maximised GUI exclude each other: setting one puts the values of the other back
    // to their defaults.
    g_gui.maximise = false;
    g_gui.xOffset = g_gui.yOffset = GUI_OFFSET_UNSET;
    g_gui.xScale = g_gui.yScale = 1;
    if (g_gui.inGUIPass) GUI_SetProjection();
}

void GUI_SetMaximise(float xScale, float yScale, float xOffset, float yOffset) {
    g_gui.maximise = true;
    g_gui.xScale = xScale;
    g_gui.yScale = yScale;
    g_gui.xOffset = xOffset;
    g_gui.yOffset = yOffset;
    // -1 marks the size as unset, so the scales given here are the ones in force.
    g_gui.width = g_gui.height = -1;
    if (g_gui.inGUIPass) GUI_SetProjection();
}

void RoomDraw_ResetState() {
    g_view = ViewDrawState{};
    // Goes through SetPortScales because the application surface layout holds a second copy that
    // resetting the view state does not reach. The installed services and hooks stay.
    SetPortScales({1, 1});
    g_gui = GUIState{};
}

