// Writes the starting configuration of the demo site into a program folder, through the
// program's own configuration code, so the file is exactly what the program would write.
// An existing configuration is left alone: running the demo again never loses settings.
//
//   velmora_demo_config PROGRAM_FOLDER [--tag-names]
//
// With --tag-names it then prints, one "TAG<tab>NAME" line each, a name for every host tag
// the configuration (new or kept) uses, saying what the tag is: a sensor's reading, the
// 8-hour average or STEL of a sensor and shift, a sensor's demo value. The run script
// gives the host's tags these names with tessctl, so the tag monitor and the tag dialog
// read like a site. Messages go to stderr.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "db/config_db.h"
#include "engine/limits.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "engine/tag_numbers.h"
#include "engine/texts.h"
#include "runtime/convert.h"

using namespace velmora;

namespace {
struct DemoSensor {
    const char* name;
    int32_t valueTag;
};
// Input tags 1..6 are fed by the host's data collector (harvex.profile of the demo site).
constexpr DemoSensor kSensors[] = {{"O2 Control Room", 1}, {"CO Boiler House", 2}, {"H2S Digester", 3},
                                   {"NH3 Chiller", 4},     {"CH4 Gas Holder", 5},  {"NO2 Loading Bay", 6}};

// The program shows an input tag's name in so many characters, an output tag's in more.
constexpr size_t kInputNameMax = kInputTagNameMax, kOutputNameMax = kOutputTagNameMax;

void WriteDemoConfiguration() {
    CheckTableGeneralInformation();
    CheckTableShiftSetup();
    OnStart2_GetGenSetup();
    OnStart3_GetSensorSetup();

    GeneralSetup.ClientName = "Demo Site";
    GeneralSetup.ScanRate = 5;
    GeneralSetup.Units = "ppm";
    // Three shifts that cover the day; the stop minute belongs to its shift.
    const char* times[][2] = {{"06:00", "13:59"}, {"14:00", "21:59"}, {"22:00", "05:59"}};
    for (long s = 1; s <= 3; ++s) {
        Shifts[s].Start = ConvertTextToTime(times[s - 1][0]);
        Shifts[s].Stop = ConvertTextToTime(times[s - 1][1]);
    }
    SaveGenSetup();

    MaxSensorNumber = static_cast<int16_t>(std::size(kSensors));
    RedimSensors();
    for (long n = 1; n <= MaxSensorNumber; ++n) {
        SensorRec& r = Sensors[n];
        r.Name = kSensors[n - 1].name;
        r.Enabled = 1;
        r.ValueTag = kSensors[n - 1].valueTag;
        r.DemoTag = kFirstOutputTag + static_cast<int32_t>(n - 1); // the demo walk shows on the first outputs
        for (long s = 1; s <= 3; ++s) {
            // Averages on input tags 101.., STELs on 201.., ten per shift.
            r.AvTag[s] = static_cast<int32_t>(100 + (s - 1) * 10 + n);
            r.StelTag[s] = static_cast<int32_t>(200 + (s - 1) * 10 + n);
        }
    }
    // Oxygen (sensor 1) is watched for too little: the usual low alarm at 19.5 % by volume,
    // the early warning from 20.0 % (its collector reads it in percent beside the others' ppm).
    SizeLimits();
    SensorLimits[1].LowLimit = 19.5f;
    SensorLimits[1].LowActionLevel = 20.0f;
    SaveSensorSetup(); // with the limits
}

std::string Cut(std::string_view text, size_t length) {
    text = text.substr(0, length);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return std::string(text);
}

// What a sensor's averages and STELs are called: the first word of its name (the gas, on
// the demo site), short enough to leave room for the shift in an input tag's 20 places.
std::string ShortName(const SensorRec& sensor, long number) {
    const std::string_view name = sensor.Name;
    const auto begin = std::min(name.find_first_not_of(' '), name.size());
    const std::string word = Cut(name.substr(begin, name.find(' ', begin) - begin), 5);
    return word.empty() ? "S" + std::to_string(number) : word;
}

void PrintTagName(int32_t tag, const std::string& name) {
    const bool input = IsInputTag(tag);
    if (!input && !IsOutputTag(tag)) return; // no tag
    // Printable text only: a name is one line of the list.
    std::string clean;
    for (const unsigned char c : Cut(name, input ? kInputNameMax : kOutputNameMax))
        clean += c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
    std::printf("%d\t%s\n", tag, clean.c_str());
}

void PrintTagNames() {
    for (long n = 1; n <= MaxSensorNumber; ++n) {
        const SensorRec& r = Sensors[n];
        const std::string name = r.Name.empty() ? "Sensor " + std::to_string(n) : r.Name;
        const std::string gas = ShortName(r, n);
        PrintTagName(r.ValueTag, name);
        for (long s = 1; s <= 4; ++s) {
            PrintTagName(r.AvTag[s], gas + " 8h avg shift " + std::to_string(s));
            PrintTagName(r.StelTag[s], gas + " STEL shift " + std::to_string(s));
        }
        PrintTagName(r.DemoTag, Cut(name, kOutputNameMax - 5) + " demo");
    }
}

} // namespace

int main(int argc, char** argv) {
    const bool tagNames = argc == 3 && std::string_view(argv[2]) == "--tag-names";
    if (argc != 2 && !tagNames) {
        std::fprintf(stderr, "usage: velmora_demo_config PROGRAM_FOLDER [--tag-names]\n");
        return 2;
    }
    SetProgramFolder(argv[1]);
    SetProgramPaths();
    if (std::filesystem::exists(ConfigDbPath)) {
        std::fprintf(stderr, "Keeping the existing configuration %s\n", ConfigDbPath.c_str());
        if (tagNames) {
            OnStart2_GetGenSetup();
            OnStart3_GetSensorSetup();
        }
    } else {
        WriteDemoConfiguration();
        std::fprintf(stderr, "Wrote the demo configuration %s\n", ConfigDbPath.c_str());
    }
    if (tagNames) PrintTagNames();
    return 0;
}
