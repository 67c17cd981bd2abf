// The layout of a runtime error report: a rule of '#', the location header and the message, a
// second rule, then the compiled call stack under a rule of '-', innermost routine first.
#include <string>

#include "core/Code_Support.h"
#include "core/Error_Runtime.h"
#include "core/Event_Context.h"

namespace {
constexpr size_t kRuleLength = 92;
constexpr size_t kMaxLocation = 32767;

std::string Rule(char c) { return std::string(kRuleLength, c) + "\n"; }

const char* OrEmpty(const char* text) { return text ? text : ""; }

// Only the frames of compiled routines: the memory trace's call-name stack never shows here.
std::string StackText() {
    std::string text = Rule('-');
    for (const StackTraceFrame* frame = Code_StackTraceHead(); frame; frame = frame->previous) {
        text += "called from - ";
        text += OrEmpty(frame->name);
        if (frame->line >= 0) text += " (line " + std::to_string(frame->line) + ")";
        text += "\n";
    }
    return text;
}

std::string LocationHeader(const char* message, bool fatal) {
    const EventContext& event = g_EventContext;
    const ErrorServices& services = ErrorServices_Get();
    const std::string start = fatal ? "FATAL " : "";
    const std::string action = std::to_string(int64_t(event.action) + 1);
    std::string header;
    switch (event.type) {
        case EVENT_TYPE_SHADER:
            header = event.fragmentShader ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                                          : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ";
            header += OrEmpty(event.shaderName) + std::string("\n\n\n") + message + "\n";
            break;
        case EVENT_TYPE_TIMELINE:
            header = start + "ERROR in\naction number " + action + "\nat time step" + std::to_string(event.number) +
                     "\nof time line " + OrEmpty(services.timelineName(event.objectIndex)) + ":\n\n\n" + message;
            break;
        default:
            header = start + "ERROR in\naction number " + action + "\nof " +
                     OrEmpty(services.describeEvent(event.type, event.number)) + "\nfor object " +
                     OrEmpty(services.objectName(event.objectIndex)) + ":\n\n\n" + message;
            break;
    }
    if (header.size() > kMaxLocation) header.resize(kMaxLocation);
    return header;
}
}  // namespace

void Error_ReportRuntime(const char* text, bool fatal) {
    if (Error_Aborted()) return;
    const char* message = OrEmpty(text);
    // A captured error keeps the builtin's own words: the frame is for people reading a report.
    if (Runtime_Error_CaptureReport(message, fatal)) return;
    const std::string report = Rule('#') + LocationHeader(message, fatal) + "\n" + Rule('#') + StackText();
    Error_Show(report.c_str(), fatal);
}
