// The layout of a runtime error report: a rule of '#', the location header and the message,
// where running bytecode stands, a second rule, then the compiled call stack under a rule of '-',
// innermost routine first.
#include <string>

#include "core/Code_Support.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/Event_Context.h"
#include "core/Text_Support.h"

namespace {
constexpr size_t kRuleLength = 92;
constexpr size_t kMaxLocation = 32767;

std::string Rule(char c) { return std::string(kRuleLength, c) + "\n"; }

// Each message of a stream console is cut to 16383 bytes, so a longer text goes in piece by piece.
void Put(TErrStreamConsole& out, const std::string& text) {
    constexpr size_t kPiece = 16383;
    for (size_t at = 0; at < text.size(); at += kPiece) out.Output("%s", text.substr(at, kPiece).c_str());
}

// Only the frames of compiled routines: the memory trace's call-name stack never shows here.
void WriteStack(TErrStreamConsole& stack) {
    Put(stack, Rule('-'));
    for (const StackTraceFrame* frame = Code_StackTraceHead(); frame; frame = frame->previous) {
        if (frame->line >= 0)
            stack.Output("called from - %s (line %d)\n", Text_OrEmpty(frame->name), int(frame->line));
        else
            stack.Output("called from - %s\n", Text_OrEmpty(frame->name));
    }
}

std::string LocationHeader(const char* message, bool fatal, int32_t actionNumber) {
    const EventContext& event = g_EventContext;
    const ErrorServices& services = ErrorServices_Get();
    const std::string start = fatal ? "FATAL " : "";
    const std::string action = std::to_string(actionNumber);
    std::string header;
    switch (event.type) {
        case EVENT_TYPE_SHADER:
            header = event.fragmentShader ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                                          : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ";
            header += Text_OrEmpty(event.shaderName) + std::string("\n\n\n") + message + "\n";
            break;
        case EVENT_TYPE_NONE:
            header = start + "ERROR in\nglobal initialisation code:\n\n\n" + message;
            break;
        case EVENT_TYPE_TIMELINE:
            header = start + "ERROR in\naction number " + action + "\nat time step" + std::to_string(event.number) +
                     "\nof time line " + Text_OrEmpty(services.timelineName(event.objectIndex)) + ":\n\n\n" + message;
            break;
        default:
            header = start + "ERROR in\naction number " + action + "\nof " +
                     Text_OrEmpty(services.describeEvent(event.type, event.number)) + "\nfor object " +
                     Text_OrEmpty(services.objectName(event.objectIndex)) + ":\n\n\n" + message;
            break;
    }
    if (header.size() > kMaxLocation) header.resize(kMaxLocation);
    return header;
}
}  // namespace

void Error_ReportRuntime(const char* text, bool fatal) {
    if (Error_Aborted()) return;
    const char* message = Text_OrEmpty(text);
    // A captured error keeps the builtin's own words: the frame is for people reading a report.
    if (Runtime_Error_CaptureReport(message, fatal)) return;
    // Where running bytecode stands, and the action its unit names, come first: the header
    // numbers that action.
    std::string interpreted;
    int32_t action = int32_t(int64_t(g_EventContext.action) + 1);
    ErrorServices_Get().interpreterLocation(interpreted, action);
    // The stack text and the report are collected in two stream consoles.
    TErrStreamConsole stack;
    WriteStack(stack);
    TErrStreamConsole report;
    Put(report, Rule('#') + LocationHeader(message, fatal, action) + "\n" + interpreted + Rule('#'));
    Put(report, stack.Text());
    Error_Show(report.Text(), fatal);
}
