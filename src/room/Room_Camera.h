// Cameras: a view and a projection matrix with the 2D rectangle, follow settings and scripts they
// are built from, and the table that hands out their ids. In the layer format every view draws
// through a camera: rooms give each view one when they are read and clone it into each run-time
// copy; scripts make more. Outside the layer format rooms make none, but scripts may still create
// and apply cameras. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "render/GR_Matrix.h"

class CInstance;
struct RoomView;

class CCamera {
public:
    // Every matrix but the two view-projections starts as the identity; those start at zero.
    CCamera();

    int32_t GetID() const { return id; }
    // 64-byte copies, row-major.
    void GetViewProjMat(float out[16]) const;
    void GetInvViewProjMat(float out[16]) const;
    bool IsOrthographic() const { return orthographic; }

    // Each keeps the inverse and the combined matrices in step and tests for a 2D view again.
    void SetViewMat(const GR_Matrix& matrix);
    void SetProjMat(const GR_Matrix& matrix);
    const GR_Matrix& GetViewMat() const { return view; }
    const GR_Matrix& GetProjMat() const { return projection; }
    // The orthographic (respectively perspective) view of the rectangle centred on (cx, cy).
    void Build2DView(float cx, float cy);
    void Build3DView(float cx, float cy);
    // Build2DView or Build3DView, by the projection's kind, centred on the rectangle.
    void Rebuild();
    // Makes the matrices the device's, deriving the view rectangle culling uses from a 2D camera.
    void Apply();
    // Follows the target (or runs the update script) once per frame.
    void Update();
    void RunScript(int32_t script);
    void BeginScript() { RunScript(beginScript); }
    void EndScript() { RunScript(endScript); }

    int32_t id = -1;
    float viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
    float speedX = 0, speedY = 0;  // largest move per frame; negative: unlimited
    float borderX = 0, borderY = 0;
    float angle = 0;  // degrees
    int32_t target = -1;  // object index, or an instance id above 99999; -1 none
    int32_t beginScript = -1, endScript = -1, updateScript = -1;
    // Set by the builtins that move, size or turn the rectangle; the camera is then rebuilt every
    // frame it has no target, since the flag is never cleared.
    bool rectangleChanged = false;

private:
    void Combine();
    void Rebuild(float cx, float cy);

    GR_Matrix projection, view, viewProjection;
    GR_Matrix inverseProjection, inverseView, inverseViewProjection;
    bool orthographic = true;
};

// The camera table, in creation order (ids grow along it), with the active camera and the
// instance camera scripts run as.
class CCameraManager {
public:
    static CCamera* CreateCamera();
    // A camera following the view's object with its rectangle, speeds and borders.
    static CCamera* CreateFromView(const RoomView& view);
    // A copy of the rectangle, follow settings, scripts and matrices; null without the source.
    static CCamera* CloneCamera(int32_t id);
    static int32_t FindIndex(int32_t id);  // -1 when none
    static CCamera* GetCamera(int32_t id);
    static void DestroyCamera(int32_t id);
    // -1 sets none; an id naming no camera leaves the active camera as it is.
    static void SetActiveCamera(int32_t id);
    static CCamera* GetActiveCamera();
    // Frees every camera and the script instance; the ids start again at 0.
    static void FreeAll();
    static void CreateScriptInstance();
    static void FreeScriptInstance();
    static CInstance* ScriptInstance();
};

// The camera camera_get_default names and Camera_ApplyViewRect points; -1 none.
int32_t Camera_GetDefault();
void Camera_SetDefault(int32_t id);
// Before a data image's rooms are read: every camera freed, and in the layer format a new default
// camera for the views to fall back on.
void Camera_PrepareForImage(bool layers);
// Points the default camera at a rectangle and applies it (the layer format's whole-window passes
// and surface targets); nothing without a default camera.
void Camera_ApplyViewRect(float x, float y, float width, float height, float angle);
// True while an active camera that is not orthographic draws.
bool Camera_PerspectiveDrawing();
// A camera's view-projection matrix and its inverse, row-major; false without the camera.
bool Camera_GetViewProjMat(int32_t camera, float matrix[16]);
bool Camera_GetInvViewProjMat(int32_t camera, float matrix[16]);
// Every camera and the script instance deleted, the default camera none (tests, restart).
void Camera_ResetState();
