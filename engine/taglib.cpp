#include "engine/taglib.h"

#include "runtime/errors.h"

namespace velmora {

namespace {
class MissingTagLibrary final : public TagLibrary {
  public:
    float GetTagReading(int32_t) override { Missing(); }
    bool TryGetTagReading(int32_t, float&) override { Missing(); }
    int32_t SetTagReading(int32_t, float) override { Missing(); }
    int32_t SetTagOutputValue(int32_t, float, int32_t, int32_t) override { Missing(); }
    int32_t ReadInputModule() override { Missing(); }
    int32_t IsAutoloaderRunning() override { Missing(); }
    int32_t DisplayTagNumberDlg(intptr_t, int32_t, int32_t, const char*) override { Missing(); }
    int32_t GetTagName(int32_t, int32_t, char*, int32_t) override { Missing(); }

  private:
    // The same number as a library file that is not at its path: a missing library
    // reads as one cause in the log, whichever object noticed it.
    [[noreturn]] static void Missing() { throw VbError(kErrFileNotFound, "File not found: pvlink.so"); }
};
} // namespace

template <> TagLibrary& Seam<TagLibrary>::Default() {
    static MissingTagLibrary library;
    return library;
}

} // namespace velmora
