// The host's tag library, loaded at run time from a file.
//
// Loading never fails loudly: a library that is missing, or lacks one of the functions,
// is reported as a run-time error by each call that needs it, in the caller's own
// procedure:
//   - no file at the path:             53 "File not found: PATH"
//   - a file that does not load:       48 "Error in loading DLL"
//   - a function the library lacks:    453 "Specified DLL function not found"
// The functions the library does have keep working. GetTagReadingStatus, which tells a
// reading from "no reading", is optional: without it every read counts as a reading.
#pragma once

#include <cstdint>
#include <string>

#include "engine/taglib.h"

namespace velmora {

class PvLink final : public TagLibrary {
  public:
    static constexpr const char* kFileName = "pvlink.so";
    // The library of a host folder: folder + "/pvlink.so", without doubling the separator.
    static std::string LibraryPath(const std::string& hostFolder);

    explicit PvLink(std::string path);
    ~PvLink() override;
    PvLink(const PvLink&) = delete;
    PvLink& operator=(const PvLink&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    const std::string& Path() const { return path_; }

    float GetTagReading(int32_t inputIndex) override;
    bool TryGetTagReading(int32_t inputIndex, float& value) override;
    int32_t SetTagReading(int32_t inputIndex, float value) override;
    int32_t SetTagOutputValue(int32_t outputIndex, float value, int32_t reserved1,
                              int32_t reserved2) override;
    int32_t ReadInputModule() override;
    int32_t IsAutoloaderRunning() override;
    int32_t DisplayTagNumberDlg(intptr_t ownerWindow, int32_t kind, int32_t currentNumber,
                                const char* title) override;
    int32_t GetTagName(int32_t kind, int32_t index, char* buffer, int32_t bufferSize) override;

  private:
    template <class Fn> Fn Need(Fn fn) const;

    std::string path_;
    void* handle_ = nullptr;
    bool fileMissing_ = false;
    float (*getTagReading_)(int32_t) = nullptr;
    int32_t (*getTagReadingStatus_)(int32_t, float*) = nullptr;
    int32_t (*setTagReading_)(int32_t, float) = nullptr;
    int32_t (*setTagOutputValue_)(int32_t, float, int32_t, int32_t) = nullptr;
    int32_t (*readInputModule_)() = nullptr;
    int32_t (*isAutoloaderRunning_)() = nullptr;
    int32_t (*displayTagNumberDlg_)(intptr_t, int32_t, int32_t, const char*) = nullptr;
    int32_t (*getTagName_)(int32_t, int32_t, char*, int32_t) = nullptr;
};

} // namespace velmora
