// Cameras and their table: the matrix builds, the follow rules, the scripts and the default
// camera the layer format sets whole-window views through.
#include "room/Room_Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Event_Context.h"
#include "core/Script_Table.h"
#include "core/Value_Script.h"
#include "instance/Instance_Core.h"
#include "render/GR_View.h"
#include "room/Room_Draw.h"
#include "room/Room_Run.h"

namespace {

// With the eye at z = -16000 looking towards z = 0 and the planes at 1 and 32000, a 2D view shows
// z from -15999 to 16000. Moving the eye or a plane shifts the range of depths that can be drawn.
constexpr float kEyeDistance2D = -16000.0f;
constexpr float kNearPlane = 1.0f, kFarPlane = 32000.0f;
// Minus pi / 180. The sign gives LookAt the turning direction: at 0 degrees the up vector is (0,
// 1, 0), at 90 degrees it is (-1, 0, 0).
constexpr float kRadiansNegated = -0.017453292f;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr float kLargestCoordinate = 5e8f;

// The table owns its cameras and, through a plain pointer, the script instance. `active` points
// into the table and must be cleared when its camera goes. `lastFound` is a mere hint, checked
// against the id before use. `defaultCamera` is an id, so it may outlive its camera, and lookups
// then find nothing.
struct CameraState {
    std::vector<std::unique_ptr<CCamera>> cameras;
    int32_t nextId = 0;
    CCamera* active = nullptr;
    CInstance* scriptInstance = nullptr;
    size_t lastFound = 0;
    int32_t defaultCamera = -1;
};
CameraState g_cameras;

GR_Matrix Zeroed() {
    GR_Matrix m;
    std::memset(m.m, 0, sizeof m.m);
    return m;
}

GR_Matrix Identity() {
    GR_Matrix m;
    return GR_Matrix_BuildIdentity(m);
}

// The look-at of a 2D or 3D view of a point of the plane z = 0, turned by `degrees`.
GR_Matrix LookAt(float cx, float cy, float eyeZ, float degrees) {
    const float a = degrees * kRadiansNegated;
    GR_Matrix view;
    return GR_Matrix_BuildLookAt(view, {cx, cy, eyeZ}, {cx, cy, 0.0f}, {std::sin(a), std::cos(a), 0.0f});
}

// Only the ratio of the sides enters the matrix: 640 x 480 and 1280 x 960 both pass 1 and -0.75.
GR_Matrix Perspective(float width, float height) {
    GR_Matrix projection;
    return GR_Matrix_BuildPerspective(projection, 1.0f, -height / width, kNearPlane, kFarPlane);
}

// A point of clip space taken back through an inverse matrix, translation applied.
GR_Vec3 Unproject(const GR_Matrix& m, float x, float y) {
    // Treats the point as the row vector (x, y, 0, 1) and does not divide by w. That fits a
    // projection without perspective, the case Apply restricts its calls to.
    return {x * m.at(0, 0) + y * m.at(1, 0) + m.at(3, 0), x * m.at(0, 1) + y * m.at(1, 1) + m.at(3, 1),
            x * m.at(0, 2) + y * m.at(1, 2) + m.at(3, 2)};
}

// Includes z, so the sides of a tilted view are measured along the view's own axes and not by
// their shadow on the room plane.
float Distance(const GR_Vec3& a, const GR_Vec3& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Matrices come from scripts: a rectangle derived from a singular, endless or enormous one is not
// one the visible area can hold in whole pixels, and the previous one stays.
bool Usable(float value) { return std::fabs(value) < kLargestCoordinate; }

// Ids rise by one and cameras join at the end, which keeps the table sorted by id, as FindIndex
// requires. The returned pointer belongs to the table and survives its growth, because the vector
// holds pointers and not cameras.
CCamera* Append(std::unique_ptr<CCamera> camera) {
    camera->id = g_cameras.nextId++;
    g_cameras.cameras.push_back(std::move(camera));
    return g_cameras.cameras.back().get();
}

}  // namespace

// ---- the camera ----

CCamera::CCamera()
    : projection(Identity()),
      view(Identity()),
      viewProjection(Zeroed()),
      inverseProjection(Identity()),
      inverseView(Identity()),
      inverseViewProjection(Zeroed()) {}

void CCamera::GetViewProjMat(float out[16]) const { std::memcpy(out, viewProjection.m, sizeof viewProjection.m); }

void CCamera::GetInvViewProjMat(float out[16]) const {
    std::memcpy(out, inverseViewProjection.m, sizeof inverseViewProjection.m);
}

// A singular matrix keeps the inverse it had: there is nothing better to map points through.
void CCamera::Combine() {
    GR_Matrix_Multiply(viewProjection, view, projection);
    GR_Matrix_Inverse(inverseViewProjection, viewProjection);
    const GR_Matrix& p = projection;
    // Orthographic here means a flat view straight along z: no perspective term, no shear in the
    // projection, and neither x nor y feeding the view's z. A turn about z passes, since the
    // view's (0, 1) and (1, 0) entries are not tested.
    orthographic = p.at(2, 3) == 0 && p.at(1, 0) == 0 && p.at(2, 0) == 0 && p.at(0, 1) == 0 && p.at(2, 1) == 0 &&
                   p.at(0, 2) == 0 && p.at(1, 2) == 0 && view.at(0, 2) == 0 && view.at(1, 2) == 0;
}

void CCamera::SetViewMat(const GR_Matrix& matrix) {
    view = matrix;
    GR_Matrix_Inverse(inverseView, view);
    Combine();
}

void CCamera::SetProjMat(const GR_Matrix& matrix) {
    projection = matrix;
    GR_Matrix_Inverse(inverseProjection, projection);
    Combine();
}

// Takes the size and the angle from the members, so these must be set before the call; only the
// centre is passed in. The position members are neither read nor changed.
void CCamera::Build2DView(float cx, float cy) {
    GR_Matrix ortho;
    GR_Matrix_BuildOrtho(ortho, viewWidth, viewHeight, kNearPlane, kFarPlane);
    SetViewMat(LookAt(cx, cy, kEyeDistance2D, angle));
    SetProjMat(ortho);
}

void CCamera::Build3DView(float cx, float cy) {
    SetViewMat(LookAt(cx, cy, -viewWidth, angle));
    SetProjMat(Perspective(viewWidth, viewHeight));
}

// The (2, 3) entry carries the perspective divide, so the kind of projection last set decides
// which view is built. Matrices a script supplied are replaced by ones made from the rectangle.
void CCamera::Rebuild(float cx, float cy) {
    if (projection.at(2, 3) != 0) Build3DView(cx, cy);
    else Build2DView(cx, cy);
}

// A rectangle at x = 100 that is 640 wide gives the centre x = 420.
void CCamera::Rebuild() { Rebuild(viewX + viewWidth * 0.5f, viewY + viewHeight * 0.5f); }

void CCamera::Apply() {
    if (projection.at(2, 3) == 0) {
        // The midpoints of the four clip-space edges, taken back to the room. For an unturned 640
        // x 480 view at (100, 50), left lands on (100, 290) and right on (740, 290), giving a
        // width of 640. A perspective camera skips this and leaves the view rectangle as it was.
        const GR_Vec3 left = Unproject(inverseViewProjection, -1, 0), right = Unproject(inverseViewProjection, 1, 0);
        const GR_Vec3 up = Unproject(inverseViewProjection, 0, 1), down = Unproject(inverseViewProjection, 0, -1);
        const float width = Distance(left, right), height = Distance(up, down);
        // The centre is where the clip-space origin lands: the view matrix's translation is the
        // centre only while the view is not turned.
        const float cx = (left.x + right.x) * 0.5f, cy = (left.y + right.y) * 0.5f;
        // A comparison with a value that is not a number is false, so such results are turned away
        // here too. The test for a positive height also guards the divisions below.
        if (height > 0 && Usable(cx) && Usable(cy) && Usable(width) && Usable(height)) {
            // Rounding can push the ratio slightly past 1, where acos has no result, hence the
            // clamp.
            const float ux = (up.x - down.x) / height, uy = std::clamp((up.y - down.y) / height, -1.0f, 1.0f);
            float degrees = float(std::acos(double(uy)) * kDegreesPerRadian);
            // acos covers 0 to 180 degrees only; the sign of ux picks the other half of the
            // circle. An up direction of (-1, 0) gives 90 and becomes 270.
            if (ux < 0) degrees = 360.0f - degrees;
            GR_View_SetRectangle(cx - width * 0.5f, cy - height * 0.5f, width, height, degrees);
        }
    }
    // The camera's y grows upwards in clip space; rooms grow downwards on the screen.
    GR_Matrix flip, deviceProjection;
    GR_Matrix_BuildScaling(flip, 1, -1, 1);
    // The flip goes into the device's copy alone. The stored projection, and with it the inverse
    // used above and the matrices handed to callers, keeps y growing upwards.
    GR_Matrix_Multiply(deviceProjection, projection, flip);
    GR_D3D_SetMatrix(GR_MATRIX_VIEW, view);
    GR_D3D_SetMatrix(GR_MATRIX_PROJECTION, deviceProjection);
}

void CCamera::Update() {
    // An update script replaces the following entirely: neither the target nor the rectangle flag
    // is looked at.
    if (updateScript != -1) return RunScript(updateScript);
    if (target == -1) {
        if (rectangleChanged) Rebuild();
        return;
    }
    CInstance* followed = Room_FindFollowed(target);
    if (!followed) return;
    if (followed->bbox_dirty) followed->ComputeBoundingBox(true);
    const CRoom* room = Room_Current();
    const float roomWidth = room ? float(room->width) : 0, roomHeight = room ? float(room->height) : 0;
    const float halfWidth = viewWidth * 0.5f, halfHeight = viewHeight * 0.5f;
    // The target is rounded down to whole units before the borders are applied. The limits are
    // those of a legacy view, since Room_FollowInstance uses the same function.
    viewX = RoomView_FollowAxis(viewX, viewWidth, std::floor(followed->x), borderX, speedX, roomWidth);
    viewY = RoomView_FollowAxis(viewY, viewHeight, std::floor(followed->y), borderY, speedY, roomHeight);
    Rebuild(viewX + halfWidth, viewY + halfHeight);
}

void CCamera::RunScript(int32_t script) {
    if (script == -1) return;
    // Without a script instance no camera script runs, so CreateScriptInstance must have been
    // called first.
    CInstance* self = g_cameras.scriptInstance;
    if (!self) return;
    const int32_t savedObject = g_EventContext.objectIndex;
    // While the script runs, the event context's object index holds the camera's id. The id is
    // read before the call, and no member is touched after it, because the script may destroy this
    // very camera.
    g_EventContext.objectIndex = id;
    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    Script_Perform(script, self, self, 0, result, nullptr);
    result.FreePayload();
    g_EventContext.objectIndex = savedObject;
}

// ---- the table ----

CCamera* CCameraManager::CreateCamera() { return Append(std::make_unique<CCamera>()); }

CCamera* CCameraManager::CreateFromView(const RoomView& view) {
    auto camera = std::make_unique<CCamera>();
    // The rectangle has to be in place before Build2DView, which reads the size from the camera.
    // The three scripts keep their default of -1.
    camera->viewX = view.xview;
    camera->viewY = view.yview;
    camera->viewWidth = view.wview;
    camera->viewHeight = view.hview;
    camera->speedX = float(view.hspeed);
    camera->speedY = float(view.vspeed);
    camera->borderX = float(view.hborder);
    camera->borderY = float(view.vborder);
    camera->target = view.object;
    camera->Build2DView(view.xview + view.wview * 0.5f, view.yview + view.hview * 0.5f);
    return Append(std::move(camera));
}

CCamera* CCameraManager::CloneCamera(int32_t id) {
    const CCamera* source = GetCamera(id);
    if (!source) return nullptr;
    auto camera = std::make_unique<CCamera>();
    CCamera& c = *camera;
    c.viewX = source->viewX;
    c.viewY = source->viewY;
    c.viewWidth = source->viewWidth;
    c.viewHeight = source->viewHeight;
    c.speedX = source->speedX;
    c.speedY = source->speedY;
    c.borderX = source->borderX;
    c.borderY = source->borderY;
    c.angle = source->angle;
    c.target = source->target;
    c.beginScript = source->beginScript;
    c.endScript = source->endScript;
    c.updateScript = source->updateScript;
    // The matrices are copied, not rebuilt from the rectangle, so ones set by a script carry over.
    // `rectangleChanged` starts false in the copy, and Update therefore does not rebuild them at
    // once.
    c.SetViewMat(source->GetViewMat());
    c.SetProjMat(source->GetProjMat());
    return Append(std::move(camera));
}

// The last camera found first; then a scan that stops at the first larger id, since ids grow
// along the table.
int32_t CCameraManager::FindIndex(int32_t id) {
    const auto& cameras = g_cameras.cameras;
    // The id check makes a stale hint harmless: after an erase the slot may hold another camera or
    // lie past the end, and the scan below takes over.
    if (g_cameras.lastFound < cameras.size() && cameras[g_cameras.lastFound]->id == id)
        return int32_t(g_cameras.lastFound);
    for (size_t i = 0; i < cameras.size(); ++i) {
        if (cameras[i]->id == id) {
            g_cameras.lastFound = i;
            return int32_t(i);
        }
        if (cameras[i]->id > id) break;
    }
    return -1;
}

CCamera* CCameraManager::GetCamera(int32_t id) {
    const int32_t index = FindIndex(id);
    return index < 0 ? nullptr : g_cameras.cameras[size_t(index)].get();
}

void CCameraManager::DestroyCamera(int32_t id) {
    const int32_t index = FindIndex(id);
    if (index < 0) return;
    // The active pointer is dropped before the erase frees the camera. Later cameras move down one
    // slot but keep their ids.
    if (g_cameras.active == g_cameras.cameras[size_t(index)].get()) g_cameras.active = nullptr;
    g_cameras.cameras.erase(g_cameras.cameras.begin() + index);
}

void CCameraManager::SetActiveCamera(int32_t id) {
    if (id == -1) g_cameras.active = nullptr;
    else if (CCamera* camera = GetCamera(id)) g_cameras.active = camera;
}

CCamera* CCameraManager::GetActiveCamera() { return g_cameras.active; }

// The script instance is deleted rather than forgotten: nothing else holds it.
void CCameraManager::FreeAll() {
    // The default camera's id is left alone here; Camera_PrepareForImage and Camera_ResetState set
    // it straight afterwards. As ids restart at 0, an id kept from before could name a new camera.
    g_cameras.cameras.clear();
    g_cameras.nextId = 0;
    g_cameras.active = nullptr;
    FreeScriptInstance();
    g_cameras.lastFound = 0;
}

void CCameraManager::CreateScriptInstance() {
    if (!g_cameras.scriptInstance) g_cameras.scriptInstance = new CInstance(0, 0, 0, -1, false);
}

void CCameraManager::FreeScriptInstance() {
    delete g_cameras.scriptInstance;
    g_cameras.scriptInstance = nullptr;
}

CInstance* CCameraManager::ScriptInstance() { return g_cameras.scriptInstance; }

// ---- the default camera and the hooks of rendering ----

int32_t Camera_GetDefault() { return g_cameras.defaultCamera; }

void Camera_SetDefault(int32_t id) { g_cameras.defaultCamera = id; }

void Camera_PrepareForImage(bool layers) {
    CCameraManager::FreeAll();
    // FreeAll has just reset the ids, so the default camera gets id 0 and cameras made later
    // follow from 1.
    g_cameras.defaultCamera = layers ? CCameraManager::CreateCamera()->id : -1;
}

void Camera_ApplyViewRect(float x, float y, float width, float height, float angle) {
    CCamera* camera = CCameraManager::GetCamera(g_cameras.defaultCamera);
    if (!camera) return;
    if (camera->IsOrthographic()) {
        // The rectangle is stored in the camera as well, because Build2DView reads the size and
        // angle from it. The perspective branch below passes the values directly and leaves these
        // members unchanged.
        camera->viewX = x;
        camera->viewY = y;
        camera->viewWidth = width;
        camera->viewHeight = height;
        camera->angle = angle;
        camera->Build2DView(x + width * 0.5f, y + height * 0.5f);
        camera->Apply();
    } else {
        camera->SetViewMat(LookAt(x + width * 0.5f, y + height * 0.5f, -width, angle));
        camera->SetProjMat(Perspective(width, height));
        camera->Apply();
        // Apply derives no rectangle from a perspective projection, so the visible area is set by
        // hand.
        GR_View_SetRectangle(x, y, width, height, angle);
    }
    CCameraManager::SetActiveCamera(camera->id);
    camera->Apply();
}

bool Camera_PerspectiveDrawing() {
    const CCamera* active = CCameraManager::GetActiveCamera();
    return active && !active->IsOrthographic();
}

// When the camera does not exist, the caller's matrix is left untouched.
bool Camera_GetViewProjMat(int32_t camera, float matrix[16]) {
    const CCamera* found = CCameraManager::GetCamera(camera);
    if (found) found->GetViewProjMat(matrix);
    return found != nullptr;
}

bool Camera_GetInvViewProjMat(int32_t camera, float matrix[16]) {
    const CCamera* found = CCameraManager::GetCamera(camera);
    if (found) found->GetInvViewProjMat(matrix);
    return found != nullptr;
}

void Camera_ResetState() {
    CCameraManager::FreeAll();
    g_cameras.defaultCamera = -1;
}
