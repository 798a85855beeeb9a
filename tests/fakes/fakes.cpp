/*
 * Test doubles that install themselves on their seam through a guard made in the constructor,
 * record what the core asks of them and can be made to fail on demand. FakeTags keeps input and
 * output tables and counts calls. ScriptedUi answers message boxes from a queue and tracks the
 * busy depth. kZonePinned puts the process under UTC before any test runs.
 */
#include "tests/fakes/fakes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace velmora::test {

namespace {
// Minutes are filed by their real instant and shown in local time: the tests' dates are
// worked out under UTC, whatever zone the machine running them is set to. A test about
// the clocks changing sets its zone itself (TZ and tzset) and puts this one back.
const bool kZonePinned = [] {
    setenv("TZ", "UTC", 1);
    tzset();
    return true;
}();
} // namespace

// now_ and utc_ are set before guard_, in declaration order, so the clock is complete when
// installed.
FakeClock::FakeClock(double now) : now_(now), utc_(UtcOfLocal(now)), guard_(Seam<Clock>::Install(this)) {}

RecordingReporter::RecordingReporter() : guard_(Seam<ErrorReporter>::Install(this)) {}
bool RecordingReporter::Contains(const std::string& part) const {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

FakeTags::FakeTags() : guard_(Seam<TagLibrary>::Install(this)) {}

namespace {
void FailIf(bool fail) {
    // Each caller checks this before changing any counter or table, so a failed call is never
    // counted.
    if (fail) throw VbError(kErrDllEntryNotFound);
}
} // namespace

float FakeTags::GetTagReading(int32_t i) {
    FailIf(fail);
    ++getTagReadingCalls;
    auto it = input.find(i);
    return it == input.end() ? 0.0f : it->second;
}
bool FakeTags::TryGetTagReading(int32_t i, float& value) {
    // value is zeroed first so a false result reads 0. An index in noReading counts as one call,
    // and other indexes are counted once, inside GetTagReading.
    value = 0;
    if (noReading.count(i)) {
        FailIf(fail);
        ++getTagReadingCalls;
        return false;
    }
    value = GetTagReading(i);
    return true;
}
int32_t FakeTags::SetTagReading(int32_t i, float v) {
    FailIf(fail);
    input[i] = v;
    inputWrites.emplace_back(i, v);
    return 0;
}
int32_t FakeTags::SetTagOutputValue(int32_t i, float v, int32_t, int32_t) {
    FailIf(fail);
    output[i] = v;
    return 0;
}
int32_t FakeTags::ReadInputModule() {
    FailIf(fail);
    ++readInputModuleCalls;
    return 0;
}
int32_t FakeTags::IsAutoloaderRunning() {
    FailIf(fail);
    return autoloader;
}
int32_t FakeTags::DisplayTagNumberDlg(intptr_t owner, int32_t kind, int32_t currentNumber,
                                      const char* title) {
    FailIf(fail);
    dialogCalls.push_back({owner, kind, currentNumber, title ? title : ""});
    // -1 stands for Cancel and gives back currentNumber. A null title is recorded as "".
    return dialogChoice < 0 ? currentNumber : dialogChoice;
}
int32_t FakeTags::GetTagName(int32_t kind, int32_t index, char* buffer, int32_t bufferSize) {
    FailIf(fail);
    ++getTagNameCalls;
    if (bufferSize <= 0) return 0;
    // The buffer is zeroed and at most bufferSize bytes are copied, so kind 0 with index 3 writes
    // "IN3" and any other kind writes "OUT3".
    std::memset(buffer, 0, static_cast<size_t>(bufferSize));
    const std::string name = (kind == 0 ? "IN" : "OUT") + std::to_string(index);
    std::memcpy(buffer, name.data(), std::min<size_t>(name.size(), static_cast<size_t>(bufferSize)));
    return 1;
}

ScriptedUi::ScriptedUi() : guard_(Seam<UiSeam>::Install(this)) {}
MsgAnswer ScriptedUi::MessageBox(const std::string& text, const std::string& title, MsgButtons buttons,
                                 MsgIcon icon) {
    shown.push_back({text, title, buttons, icon});
    // The depth is kept per box, so a test can see whether the hourglass showed when the box
    // appeared.
    busyDepthAtShow.push_back(busyDepth);
    if (!answers.empty()) {
        const MsgAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    // With the queue empty, Yes/No boxes answer Yes and the rest answer OK.
    return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel ? MsgAnswer::Yes
                                                                              : MsgAnswer::OK;
}
void ScriptedUi::SetBusy(bool busy) {
    ++busyCalls;
    // There is no floor, so unmatched calls leave a nonzero or negative depth.
    busyDepth += busy ? 1 : -1;
}

CountingDisplay::CountingDisplay() : guard_(Seam<DisplaySeam>::Install(this)) {}
void CountingDisplay::UpdateSensorFrame() {
    // The update is counted even when it then fails.
    ++sensorFrameUpdates;
    if (failSensorFrame) throw VbError(kErrInvalidCall);
}

RecordingPrinter::RecordingPrinter() : guard_(Seam<ShiftReportPrinter>::Install(this)) {}

} // namespace velmora::test
