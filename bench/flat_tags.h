// A host tag table in two flat arrays: nothing allocated, nothing looked up, so a benchmark
// measures the engine and not its test double. Readings wobble a little around the stored
// value on every read, as a live host's do.
#pragma once

#include <cstdint>

#include "engine/taglib.h"

namespace velmora::bench {

class FlatTags final : public TagLibrary {
  public:
    FlatTags() { SetTagLibrary(this); }
    ~FlatTags() override { SetTagLibrary(nullptr); }

    float GetTagReading(int32_t i) override {
        if (i < 0 || i >= 1024) return 0;
        noise_ = noise_ * 1664525u + 1013904223u;
        return input[i] + static_cast<float>(noise_ >> 8) * (1.0f / 16777216.0f) - 0.5f;
    }
    int32_t SetTagReading(int32_t i, float v) override {
        if (i < 0 || i >= 1024) return 0;
        input[i] = v;
        return 1;
    }
    int32_t SetTagOutputValue(int32_t i, float v, int32_t, int32_t) override {
        if (i < 0 || i >= 2048) return 0;
        output[i] = v;
        return 1;
    }
    int32_t ReadInputModule() override { return 1; }
    int32_t IsAutoloaderRunning() override { return 1; }
    int32_t DisplayTagNumberDlg(intptr_t, int32_t, int32_t current, const char*) override { return current; }
    int32_t GetTagName(int32_t, int32_t, char* buffer, int32_t size) override {
        for (int32_t k = 0; k < size; ++k)
            buffer[k] = 0;
        return 1;
    }

    float input[1024]{};
    float output[2048]{};

  private:
    uint32_t noise_ = 2463534242u;
};

} // namespace velmora::bench
