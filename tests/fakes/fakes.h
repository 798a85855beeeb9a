// Test doubles for the core's seams. Each installs itself on construction and restores
// the default on destruction, so a test only declares the ones it needs.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/runcontrol.h"
#include "engine/taglib.h"
#include "engine/ui_seam.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"

namespace velmora::test {

// A clock set and advanced by hand. It holds the real instant and shows it in local time
// under the process's time zone, as the system clock does: a local time set by hand is
// taken as its first real instant, and advancing moves the real instant on, so a test can
// run through the hour the clocks go back under a zone it sets (TZ and tzset).
class FakeClock final : public Clock {
  public:
    explicit FakeClock(double now = MakeDate(2004, 3, 5, 7, 0, 0));
    double Now() const override { return now_; }
    ClockReading Read() const override { return {utc_, now_}; }
    void Set(double date) {
        now_ = date;
        utc_ = UtcOfLocal(date);
    }
    void Set(int y, int mo, int d, int h, int mi, int s = 0) { Set(MakeDate(y, mo, d, h, mi, s)); }
    // A real instant (seconds since 1970-01-01 00:00 UTC) and the local time it shows.
    void SetUtc(int64_t utc) {
        utc_ = utc;
        now_ = LocalDateAt(utc);
    }
    int64_t Utc() const { return utc_; }
    // Advances by whole seconds of real time, counted exactly (no drift from adding fractions).
    void AdvanceSeconds(int64_t seconds) { SetUtc(utc_ + seconds); }
    void AdvanceMinutes(int64_t minutes) { AdvanceSeconds(minutes * 60); }

  private:
    double now_;
    int64_t utc_;
    Seam<Clock>::Guard guard_;
};

// Records every report.
class RecordingReporter final : public ErrorReporter {
  public:
    RecordingReporter();
    void Report(const std::string& text) override { texts.push_back(text); }
    bool Contains(const std::string& part) const;
    std::vector<std::string> texts;

  private:
    Seam<ErrorReporter>::Guard guard_;
};

// A tag table in memory; every call is counted, any function can be made to fail.
class FakeTags final : public TagLibrary {
  public:
    FakeTags();
    float GetTagReading(int32_t inputIndex) override;
    bool TryGetTagReading(int32_t inputIndex, float& value) override;
    int32_t SetTagReading(int32_t inputIndex, float value) override;
    int32_t SetTagOutputValue(int32_t outputIndex, float value, int32_t, int32_t) override;
    int32_t ReadInputModule() override;
    int32_t IsAutoloaderRunning() override;
    // Records the call; answers dialogChoice, or the current number while that is -1 (Cancel).
    int32_t DisplayTagNumberDlg(intptr_t owner, int32_t kind, int32_t currentNumber,
                                const char* title) override;
    int32_t GetTagName(int32_t kind, int32_t index, char* buffer, int32_t bufferSize) override;

    std::map<int32_t, float> input;                     // by input index
    std::set<int32_t> noReading;                        // input indexes the host has no reading for
    std::map<int32_t, float> output;                    // by output index
    std::vector<std::pair<int32_t, float>> inputWrites; // SetTagReading calls in order
    int readInputModuleCalls = 0;
    int getTagReadingCalls = 0;
    int32_t autoloader = 1;
    bool fail = false; // every call raises error 453
    struct DialogCall {
        intptr_t owner;
        int32_t kind, current;
        std::string title;
    };
    std::vector<DialogCall> dialogCalls;
    int32_t dialogChoice = -1;
    int getTagNameCalls = 0;

  private:
    Seam<TagLibrary>::Guard guard_;
};

// Hands every call on to another tag library, so that code which owns its tag library
// object can be given a FakeTags that the test keeps.
class ForwardingTags final : public TagLibrary {
  public:
    explicit ForwardingTags(TagLibrary& target) : target_(target) {}
    float GetTagReading(int32_t i) override { return target_.GetTagReading(i); }
    bool TryGetTagReading(int32_t i, float& v) override { return target_.TryGetTagReading(i, v); }
    int32_t SetTagReading(int32_t i, float v) override { return target_.SetTagReading(i, v); }
    int32_t SetTagOutputValue(int32_t i, float v, int32_t a, int32_t b) override {
        return target_.SetTagOutputValue(i, v, a, b);
    }
    int32_t ReadInputModule() override { return target_.ReadInputModule(); }
    int32_t IsAutoloaderRunning() override { return target_.IsAutoloaderRunning(); }
    int32_t DisplayTagNumberDlg(intptr_t owner, int32_t kind, int32_t current, const char* title) override {
        return target_.DisplayTagNumberDlg(owner, kind, current, title);
    }
    int32_t GetTagName(int32_t kind, int32_t index, char* buffer, int32_t size) override {
        return target_.GetTagName(kind, index, buffer, size);
    }

  private:
    TagLibrary& target_;
};

// Message boxes answered from a script; records what was shown.
class ScriptedUi final : public UiSeam {
  public:
    struct Shown {
        std::string text, title;
        MsgButtons buttons;
        MsgIcon icon;
    };
    ScriptedUi();
    MsgAnswer MessageBox(const std::string& text, const std::string& title, MsgButtons buttons,
                         MsgIcon icon) override;
    void SetBusy(bool busy) override;
    void RequestClose() override { ++closeRequests; }

    std::deque<MsgAnswer> answers; // next answers; when empty: OK / Yes
    std::vector<Shown> shown;
    int closeRequests = 0;
    int busyDepth = 0;
    int busyCalls = 0;
    std::vector<int> busyDepthAtShow; // the hourglass depth when each message box was shown

  private:
    Seam<UiSeam>::Guard guard_;
};

// Counts what the core asks the windows to re-render.
class CountingDisplay final : public DisplaySeam {
  public:
    CountingDisplay();
    void Changed() override { ++changed; }
    void UpdateSensorFrame() override;
    int changed = 0;
    int sensorFrameUpdates = 0;
    bool failSensorFrame = false; // UpdateSensorFrame raises error 5

  private:
    Seam<DisplaySeam>::Guard guard_;
};

// Records the automatic prints the run control asks for, oldest first.
class RecordingPrinter final : public ShiftReportPrinter {
  public:
    struct Request {
        int16_t shift = 0;
        double reportDay = 0; // date at 00:00
        bool operator==(const Request&) const = default;
    };
    RecordingPrinter();
    void PrintShiftReport(int16_t shift, double reportDay) override {
        requests.push_back({shift, reportDay});
    }
    std::vector<Request> requests;

  private:
    Seam<ShiftReportPrinter>::Guard guard_;
};

} // namespace velmora::test
