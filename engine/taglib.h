// The host's tag library as the engine sees it. Input tags 1..1024 are addressed by the
// zero-based index tag - 1, output tags 2001..4048 by tag - 2001. The application
// installs the library loaded from the host folder; tests install a fake.
#pragma once

#include <cstdint>

#include "runtime/seam.h"

namespace velmora {

class TagLibrary {
  public:
    virtual ~TagLibrary() = default;
    virtual float GetTagReading(int32_t inputIndex) = 0;
    // The tag's reading into `value`; false when the host has none to give (its tag table
    // is missing, damaged or cut short), so the caller never takes a made-up 0 for a
    // measurement. A library that cannot tell answers every read as a reading.
    virtual bool TryGetTagReading(int32_t inputIndex, float& value) {
        value = GetTagReading(inputIndex);
        return true;
    }
    virtual int32_t SetTagReading(int32_t inputIndex, float value) = 0;
    virtual int32_t SetTagOutputValue(int32_t outputIndex, float value, int32_t reserved1,
                                      int32_t reserved2) = 0;
    virtual int32_t ReadInputModule() = 0;
    virtual int32_t IsAutoloaderRunning() = 0;
    // kind 0 = input (number 1..1024), 1 = output (number 1..2048); 0 = none.
    virtual int32_t DisplayTagNumberDlg(intptr_t ownerWindow, int32_t kind, int32_t currentNumber,
                                        const char* title) = 0;
    // Fills buffer (bufferSize bytes, never more) with the tag name padded with NUL characters.
    virtual int32_t GetTagName(int32_t kind, int32_t index, char* buffer, int32_t bufferSize) = 0;
};

// The default stands for a library that is not there: every call raises the error of a
// missing library file.
template <> TagLibrary& Seam<TagLibrary>::Default();
inline TagLibrary& Tags() {
    return Seam<TagLibrary>::Get();
}

} // namespace velmora
