// The host object's tag library factory for tests: every library the host object loads is
// the test's FakeTags behind a forwarder, and the paths it was asked for are kept.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/clstess.h"
#include "tests/fakes/fakes.h"

namespace velmora::test {

class FakeTagLibraryFactory final : public TagLibraryFactory {
  public:
    explicit FakeTagLibraryFactory(TagLibrary& target) : target_(target), guard_(Seam<TagLibraryFactory>::Install(this)) {}
    std::unique_ptr<TagLibrary> Make(const std::string& path) override {
        paths.push_back(path);
        return std::make_unique<ForwardingTags>(target_);
    }
    std::vector<std::string> paths;

  private:
    TagLibrary& target_;
    Seam<TagLibraryFactory>::Guard guard_;
};

} // namespace velmora::test
