// Shared by the HTTP tests: a fixture whose requests are kept by the test instead of the runner's
// list, so that a test polls and delivers them itself and reads each event's map before it goes;
// the loopback server lives in tests/common. Nothing leaves 127.0.0.1: proxies are switched off.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/Test_BuiltinCall.h"
#include "common/Test_DataImageSupport.h"
#include "common/Test_HttpServer.h"
#include "core/Error_Runtime.h"
#include "data/DS_Map.h"
#include "net/Function_Http.h"
#include "net/Http_Engine.h"
#include "os/OS_Http.h"
#include "runner/Async_Http.h"
#include "runner/Runner_Startup.h"

namespace httptest {

using calltest::Num;
using calltest::Str;

// An event's map: its reals and texts by key, and its keys in order.
struct EventMap {
    std::map<std::string, double> reals;
    std::map<std::string, std::string> texts;
    std::vector<std::string> keys;
    double Real(const std::string& key) const {
        auto it = reals.find(key);
        return it == reals.end() ? -999 : it->second;
    }
    std::string Text(const std::string& key) const {
        auto it = texts.find(key);
        return it == texts.end() ? "<none>" : it->second;
    }
};

inline EventMap ReadMap(int32_t index) {
    EventMap e;
    const CDS_Map* map = DS_GetMap(index);
    if (!map) return e;
    for (const DS_MapNode* node = map->First(); node; node = map->Next(node)) {
        const std::string key = node->value.key.GetText() ? node->value.key.GetText() : "";
        e.keys.push_back(key);
        if (node->value.value.Kind() == VALUE_STRING)
            e.texts[key] = node->value.value.GetText() ? node->value.value.GetText() : "";
        else
            e.reals[key] = node->value.value.real;
    }
    return e;
}

// One finished request's event: its subtype, its map, and its response headers.
struct Delivered {
    int32_t subtype = -1;
    EventMap map;
    EventMap headers;
};

inline void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("no_proxy", "*", 1);
        Runner_ResetModules();
        Runtime_Error_SetCapture(true);
        HTTP_RegisterFunctions();
        kept_ = &requests_;
        HTTP_SetListAdder(&Keep);
    }
    void TearDown() override {
        requests_.clear();
        HTTP_SetListAdder(&Async_AddHttpRequest);
        OS_Http_Reset();
        Runner_ResetModules();
    }

    double Call(const char* name, std::vector<ScriptValue> args) {
        calltest::Call call(name, std::move(args));
        return call.Real();
    }

    // The kept request of that id; null when none was made.
    HttpRequest* Find(int32_t id) {
        for (auto& [kept, request] : requests_)
            if (kept == id) return request.get();
        return nullptr;
    }
    // Polls the request as the list does each frame until it completes (or about five seconds).
    bool WaitDone(int32_t id) {
        HttpRequest* request = Find(id);
        for (int i = 0; request && i < 5000; ++i) {
            if (request->Poll().state == 7) return true;
            SleepMs(1);
        }
        return false;
    }
    // Waits for the request, then delivers it with a headers map filled as the list fills it.
    Delivered Finish(int32_t id) {
        Delivered d;
        HttpRequest* request = Find(id);
        EXPECT_TRUE(request && WaitDone(id)) << "request " << id;
        if (!request) return d;
        const int32_t headers = DS_CreateMap();
        for (const std::string& line : SplitLines(request->ResponseHeaders())) {
            const size_t colon = line.find(": ");
            if (colon != std::string::npos)
                DS_GetMap(headers)->AddPair(line.substr(0, colon).c_str(), 0, line.substr(colon + 2).c_str());
        }
        int32_t map = -1;
        d.subtype = request->Deliver(id, headers, &map);
        d.map = ReadMap(map);
        d.headers = ReadMap(headers);
        DS_MapDestroy(map);
        DS_MapDestroy(headers);
        return d;
    }
    std::string Console() const { return console_.Text(); }

    qxtest::ConsoleCapture console_;

private:
    static std::vector<std::string> SplitLines(const std::string& block) {
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = block.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(block.substr(start, end - start));
        return lines;
    }
    static int32_t Keep(std::unique_ptr<HttpRequest> request) {
        const int32_t id = 1000 + int32_t(kept_->size());
        kept_->emplace_back(id, std::move(request));
        return id;
    }

    static inline std::vector<std::pair<int32_t, std::unique_ptr<HttpRequest>>>* kept_ = nullptr;
    std::vector<std::pair<int32_t, std::unique_ptr<HttpRequest>>> requests_;
};

}  // namespace httptest
