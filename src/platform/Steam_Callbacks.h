// The objects the store's client library calls back through, and the two kinds the layer makes of
// them: callbacks, registered for an id while their module runs, and call results, bound to the
// handle of one asynchronous call.
//
// The library is handed a Steam_CallbackBase and knows it only as this: three virtual entries in
// this order, then a flags byte and the callback id, which the library may set when it registers
// the object. Everything a handler needs lives in the derived classes, after these fields. The
// test double includes this header for the first class alone.
#pragma once
#include <cstdint>
#include <functional>

class Steam_CallbackBase {
public:
    // A callback's delivery: the result structure.
    virtual void Run(void* result) = 0;
    // A call result's delivery: the result structure, the I/O-failure flag and the call's handle.
    virtual void Run(void* result, bool ioFailure, uint64_t call) = 0;
    // The size of the result structure the object expects.
    virtual int32_t GetCallbackSizeBytes() = 0;

    uint8_t m_callbackFlags = 0;
    int32_t m_callbackId = 0;

protected:
    explicit Steam_CallbackBase(int32_t id) : m_callbackId(id) {}
    // Objects are destroyed as their own class: the library never deletes them.
    ~Steam_CallbackBase() = default;
};


// Registered with the library for its id from construction to destruction. Callbacks run inside
// the per-frame update, on the main thread.
class Steam_Callback final : public Steam_CallbackBase {
public:
    using Handler = std::function<void(const void* result)>;
    Steam_Callback(int32_t id, int32_t resultSize, Handler handler);
    ~Steam_Callback();
    Steam_Callback(const Steam_Callback&) = delete;
    Steam_Callback& operator=(const Steam_Callback&) = delete;

    void Run(void* result) override;
    void Run(void* result, bool ioFailure, uint64_t call) override;
    int32_t GetCallbackSizeBytes() override { return m_resultSize; }

private:
    int32_t m_resultSize;
    Handler m_handler;
};

// Bound to one call handle at a time. A delivery for another handle than the bound one is
// ignored; a matching delivery unbinds the object and then runs the handler, which may bind it
// again (a retry) or destroy its owner. Binding again, or destroying the object while bound,
// first unbinds it from the library.
class Steam_CallResult final : public Steam_CallbackBase {
public:
    using Handler = std::function<void(const void* result, bool ioFailure)>;
    Steam_CallResult(int32_t id, int32_t resultSize, Handler handler);
    ~Steam_CallResult();
    Steam_CallResult(const Steam_CallResult&) = delete;
    Steam_CallResult& operator=(const Steam_CallResult&) = delete;

    // Binds to the call's handle; a zero handle (a call the library refused) binds nothing.
    void Bind(uint64_t call);
    void Unbind();
    bool IsBound() const { return m_call != 0; }

    void Run(void* result) override;
    void Run(void* result, bool ioFailure, uint64_t call) override;
    int32_t GetCallbackSizeBytes() override { return m_resultSize; }

private:
    int32_t m_resultSize;
    uint64_t m_call = 0;
    Handler m_handler;
};

// Call results made for one call each, kept here from their call until their delivery. The
// handler gives the handle of a new call to wait for instead (a retry), or 0 when it is done, and
// the object then goes. A call the library refused (handle 0) makes no object.
using Steam_OnceHandler = std::function<uint64_t(const void* result, bool ioFailure)>;
void Steam_BindOnce(int32_t id, int32_t resultSize, uint64_t call, Steam_OnceHandler handler);
// Calls still waiting for their result.
int32_t Steam_PendingCallCount();
// Drops every waiting call result, unbinding each: at shut-down, while the library is open.
void Steam_DropPendingCalls();
